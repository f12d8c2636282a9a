// The style blocks of the three tool windows (script editor, property window, variable
// window): a host hands a block, the engine keeps its own copy with its own texts, fills
// what the host left empty or did not reach with the defaults below, and makes one font
// per entry through the instance's font cache. The copy is what the tool windows are
// created from; the caption, style words and place can be changed later by window id.
#include <cstddef>
#include <cstring>
#include "Engine.h"
#include "Fonts.h"
#include "ToolWindows.h"

namespace {

// One row of fallback for a font entry. CopyFont takes the row as a whole when the host gives no
// font name, so size, style and colour here never mix with a host's own values.
struct FontDefault {
    const char* name;
    WORD size, style;
    COLORREF colour;  // kWindowText: the system's window-text colour
};
// A marker rather than a colour to draw with: RGB() leaves the top byte zero, so no RGB value
// equals it. CopyFont turns it into the system colour while copying, so a stored block holds the
// colour as it was at that moment.
constexpr COLORREF kWindowText = 0xFFFFFFFF;

// The fallbacks of one window kind. The fonts match the block's font array by position, and
// entries a table does not list are zero with a null name, so a block must not have more fonts
// than its table lists.
struct Defaults {
    const char* caption;
    int left, top, width, height;
    FontDefault fonts[4];
};

const Defaults kScriptDefaults = {"Script Window", 0, 0, 400, 600,
                                  {{"Courier", 10, 0, kWindowText},
                                   {"MS Sans Serif", 9, 0, kWindowText},
                                   {"MS Sans Serif", 9, 1, kWindowText},
                                   {"MS Sans Serif", 9, 0, kWindowText}}};
const Defaults kInfoDefaults = {"Info Window", 0, 0, 320, 400,
                                {{"MS Sans Serif", 9, 0, kWindowText},
                                 {"MS Sans Serif", 9, 0, kWindowText},
                                 {"MS Sans Serif", 9, 0, kWindowText}}};
const Defaults kVarDefaults = {"Variable Window", 0, 0, 300, 250,
                               {{"MS Sans Serif", 9, 1, kWindowText},
                                {"MS Sans Serif", 9, 0, kWindowText},
                                {"MS Sans Serif", 9, 1, RGB(255, 0, 0)}}};
// Used entry by entry for negative or unreached numbers; zero counts as a real value and is kept.
const int kInfoNumberDefaults[3] = {25, 8, 4};

// Whether the host's block reaches a field that ends `end` bytes into the block.
bool Reaches(const TRTOOLSTYLE* host, size_t end) { return host && host->size >= end; }

// The copy belongs to the stored block and is given back through FreeText. The text must not be
// null; the result is null when memory runs out.
char* Duplicate(const char* text) {
    size_t length = strlen(text);
    auto* copy = static_cast<char*>(MEMAlloc(EngineHeap(), UINT(length + 1)));
    if (copy) memcpy(copy, text, length + 1);
    return copy;
}

void FreeText(const char* text) {
    if (text) MEMFree(const_cast<char*>(text));
}

// The old caption is freed first, so head.caption must be null or a text made by Duplicate.
void SetCaption(TRTOOLSTYLE& head, const char* caption, const Defaults& defaults) {
    FreeText(head.caption);
    head.caption = Duplicate(caption ? caption : defaults.caption);
}

void CopyHead(TRTOOLSTYLE& head, const TRTOOLSTYLE* host, size_t blockSize, const Defaults& defaults) {
    // The copy records its own full size, not the host's, because every field of it is filled
    // whatever the host reached.
    head.size = WORD(blockSize);
    bool hasCaption = Reaches(host, offsetof(TRTOOLSTYLE, caption) + sizeof host->caption);
    SetCaption(head, hasCaption ? host->caption : nullptr, defaults);
    if (Reaches(host, offsetof(TRTOOLSTYLE, options) + sizeof host->options)) {
        head.windowStyle = host->windowStyle;
        head.parent = host->parent;
        head.options = host->options;
    }
    // A left of -1 asks for the default place, an empty width or height for the default size.
    if (Reaches(host, sizeof(TRTOOLSTYLE)) && host->left != -1) {
        head.left = host->left, head.top = host->top;
        head.width = host->width > 0 ? host->width : defaults.width;
        head.height = host->height > 0 ? host->height : defaults.height;
    } else {
        head.left = defaults.left, head.top = defaults.top, head.width = defaults.width, head.height = defaults.height;
    }
}

// `given` is the host's entry, or null when the host's block does not reach it.
void CopyFont(TRInstance* instance, TRTOOLFONT& font, const TRTOOLFONT* given, const FontDefault& fallback) {
    // An empty name rejects the whole entry, even if its size, style or colour is set.
    if (given && given->name[0]) {
        font = *given;
        // A host's name may fill the array without a terminator, and the font call below reads it
        // as a string.
        font.name[sizeof font.name - 1] = 0;
    } else {
        font = {};
        MEMCopyStringN(font.name, fallback.name, sizeof font.name);
        font.size = fallback.size;
        font.style = fallback.style;
        font.colour = fallback.colour == kWindowText ? GetSysColor(COLOR_WINDOWTEXT) : fallback.colour;
    }
    // This overwrites any font handle copied from the host's entry, so ReleaseBlock gives back
    // only fonts obtained here.
    font.font = IFONTCreateFont(instance->paint.fontCache, font.name, font.size, font.style);
}

// The member pointer lets one loop serve all three block types, with N taken from the block's own
// font array. N must stay within the four entries of Defaults::fonts.
template <class Block, size_t N>
void CopyFonts(TRInstance* instance, Block* copy, const Block* host, TRTOOLFONT (Block::*fonts)[N],
               const Defaults& defaults) {
    for (size_t i = 0; i < N; ++i) {
        const TRTOOLFONT* given = nullptr;
        if (host) {
            const TRTOOLFONT* entry = &(host->*fonts)[i];
            // The end is measured from the start of the whole block, since head.size counts from
            // there. A block that stops in the middle of its second font gives its first one and
            // gets defaults from the second on.
            size_t end = size_t(reinterpret_cast<const char*>(entry + 1) - reinterpret_cast<const char*>(host));
            if (Reaches(&host->head, end)) given = entry;
        }
        CopyFont(instance, (copy->*fonts)[i], given, defaults.fonts[i]);
    }
}

// Frees what the three block types share, then the block itself. Fonts go back to the same cache
// CopyFont took them from, so that cache must still exist.
template <class Block, size_t N>
void ReleaseBlock(TRInstance* instance, Block* block, TRTOOLFONT (Block::*fonts)[N]) {
    if (!block) return;
    FreeText(block->head.caption);
    for (TRTOOLFONT& font : block->*fonts)
        if (font.font) GUIDeleteFont(font.font, instance->paint.fontCache);
    MEMFree(block);
}

void Release(TRInstance* instance, TRSCRIPTSTYLE* block) {
    // The labels exist only in this block type and must go first, because ReleaseBlock frees the
    // memory that holds their pointers.
    if (block) FreeText(block->controlLabel), FreeText(block->eventLabel);
    ReleaseBlock(instance, block, &TRSCRIPTSTYLE::fonts);
}
void Release(TRInstance* instance, TRINFOSTYLE* block) { ReleaseBlock(instance, block, &TRINFOSTYLE::fonts); }
void Release(TRInstance* instance, TRVARSTYLE* block) { ReleaseBlock(instance, block, &TRVARSTYLE::fonts); }

template <class Block>
Block* NewBlock() {
    return static_cast<Block*>(MEMAlloc(EngineHeap(), sizeof(Block)));
}

TRSCRIPTSTYLE* CopyScriptStyle(TRInstance* instance, const TRSCRIPTSTYLE* host) {
    auto* copy = NewBlock<TRSCRIPTSTYLE>();
    if (!copy) return nullptr;
    CopyHead(copy->head, host ? &host->head : nullptr, sizeof *copy, kScriptDefaults);
    CopyFonts(instance, copy, host, &TRSCRIPTSTYLE::fonts, kScriptDefaults);
    const TRTOOLSTYLE* head = host ? &host->head : nullptr;
    // Both labels hang on the end of eventLabel, so a block that stops before it gets both default
    // labels. Within reach, a null label still falls back on its own.
    bool hasLabels = Reaches(head, offsetof(TRSCRIPTSTYLE, eventLabel) + sizeof host->eventLabel);
    copy->controlLabel = Duplicate(hasLabels && host->controlLabel ? host->controlLabel : "Control:");
    copy->eventLabel = Duplicate(hasLabels && host->eventLabel ? host->eventLabel : "Event:");
    copy->words[0] = 0;
    // The host's words are not copied: its size alone decides, and reaching past the start of the
    // array gives -1.
    copy->words[1] = head && head->size > offsetof(TRSCRIPTSTYLE, words) ? -1 : 0;
    return copy;
}

TRINFOSTYLE* CopyInfoStyle(TRInstance* instance, const TRINFOSTYLE* host) {
    auto* copy = NewBlock<TRINFOSTYLE>();
    if (!copy) return nullptr;
    CopyHead(copy->head, host ? &host->head : nullptr, sizeof *copy, kInfoDefaults);
    CopyFonts(instance, copy, host, &TRINFOSTYLE::fonts, kInfoDefaults);
    for (int i = 0; i < 3; ++i) {
        // Each number is tested separately. A block that ends after a first number of 40 yields
        // 40, 8, 4, and a full one with 0, -1, 6 yields 0, 8, 6.
        bool given = host && Reaches(&host->head, offsetof(TRINFOSTYLE, numbers) + (i + 1) * sizeof(int));
        copy->numbers[i] = given && host->numbers[i] >= 0 ? host->numbers[i] : kInfoNumberDefaults[i];
    }
    return copy;
}

TRVARSTYLE* CopyVarStyle(TRInstance* instance, const TRVARSTYLE* host) {
    auto* copy = NewBlock<TRVARSTYLE>();
    if (!copy) return nullptr;
    CopyHead(copy->head, host ? &host->head : nullptr, sizeof *copy, kVarDefaults);
    CopyFonts(instance, copy, host, &TRVARSTYLE::fonts, kVarDefaults);
    return copy;
}

// Replaces the instance's copy; the previous copy stays when the new one cannot be made.
template <class Block, class Copier>
int Replace(UINT handle, Block* TRInstance::*field, const Block* host, Copier copier) {
    TRInstance* instance = TRSystemFromHandle(handle);
    if (!instance) return TRE_BADINSTANCE;
    // The new copy is finished before the old one is released. This keeps the old block on
    // failure, and lets a host pass back the very block a getter handed out, since its texts are
    // duplicated before they are freed.
    Block* copy = copier(instance, host);
    if (!copy) return TRE_NOMEMORY;
    Release(instance, instance->*field);
    instance->*field = copy;
    return TRE_OK;
}

// The head of a tool window's stored block and the defaults of its kind.
TRTOOLSTYLE* StoredHead(TRInstance* instance, UINT window, const Defaults** defaults) {
    switch (window) {
    case TR_SCRIPTWINDOW:
        *defaults = &kScriptDefaults;
        return instance->scriptStyle ? &instance->scriptStyle->head : nullptr;
    case TR_VARIABLEWINDOW:
        *defaults = &kVarDefaults;
        return instance->variableStyle ? &instance->variableStyle->head : nullptr;
    case TR_PROPERTYWINDOW:
        *defaults = &kInfoDefaults;
        return instance->propertyStyle ? &instance->propertyStyle->head : nullptr;
    default: return nullptr;
    }
}

// The range test relies on the three ids being consecutive, with the script window lowest and the
// property window highest.
bool IsToolWindowId(UINT window) { return window >= TR_SCRIPTWINDOW && window <= TR_PROPERTYWINDOW; }

}  // namespace

// Every tool window starts from the defaults: a block that names nothing, asks for the
// default place and, for the property window, for the default column width, gap and margin.
bool TOOLSTYLEInit(TRInstance* instance) {
    // The sizes cover the whole blocks, so every field counts as reached and the null captions,
    // empty names and -1 values select the defaults.
    TRSCRIPTSTYLE script = {};
    script.head = {WORD(sizeof script), nullptr, 0, nullptr, 0, -1, 0, 0, 0};
    TRINFOSTYLE info = {};
    info.head = {WORD(sizeof info), nullptr, 0, nullptr, 0, -1, 0, 0, 0};
    // Zero would be kept as a value, so the defaults have to be asked for with a negative number.
    for (int& number : info.numbers) number = -1;
    TRVARSTYLE var = {};
    var.head = {WORD(sizeof var), nullptr, 0, nullptr, 0, -1, 0, 0, 0};
    instance->scriptStyle = CopyScriptStyle(instance, &script);
    instance->propertyStyle = CopyInfoStyle(instance, &info);
    instance->variableStyle = CopyVarStyle(instance, &var);
    // After a partial failure the blocks that were made stay in the instance, and TOOLSTYLETerm
    // releases them.
    return instance->scriptStyle && instance->propertyStyle && instance->variableStyle;
}

// Needs the instance's font cache still in place. The cleared fields make a second call do nothing
// and let StoredHead report that no block is there.
void TOOLSTYLETerm(TRInstance* instance) {
    Release(instance, instance->scriptStyle);
    Release(instance, instance->propertyStyle);
    Release(instance, instance->variableStyle);
    instance->scriptStyle = nullptr;
    instance->propertyStyle = nullptr;
    instance->variableStyle = nullptr;
}

extern "C" {

// A null block is accepted and puts the defaults back.
int TRScriptStyle(UINT handle, const TRSCRIPTSTYLE* block) {
    return Replace(handle, &TRInstance::scriptStyle, block, CopyScriptStyle);
}
int TRInfoStyle(UINT handle, const TRINFOSTYLE* block) {
    return Replace(handle, &TRInstance::propertyStyle, block, CopyInfoStyle);
}
int TRVarStyle(UINT handle, const TRVARSTYLE* block) {
    return Replace(handle, &TRInstance::variableStyle, block, CopyVarStyle);
}

// Hands out the engine's own block, not a copy: it is valid until the next TRScriptStyle or
// TOOLSTYLETerm, and later TRStyle and TRMove calls show through it. Without a stored block *block
// stays untouched and the answer is still TRE_OK.
int TRGetScriptStyle(UINT handle, const TRSCRIPTSTYLE** block) {
    TRInstance* instance = TRSystemFromHandle(handle);
    if (!instance) return TRE_BADINSTANCE;
    if (block && instance->scriptStyle) *block = instance->scriptStyle;
    return TRE_OK;
}

// The pointer follows the same rule as in TRGetScriptStyle, here ending with the next TRInfoStyle.
int TRGetInfoStyle(UINT handle, const TRINFOSTYLE** block) {
    TRInstance* instance = TRSystemFromHandle(handle);
    if (!instance) return TRE_BADINSTANCE;
    if (block && instance->propertyStyle) *block = instance->propertyStyle;
    return TRE_OK;
}

// A null caption brings back the window's default caption.
int TRStyle(UINT handle, UINT window, const char* caption, DWORD windowStyle, HWND parent, DWORD options) {
    TRInstance* instance = TRSystemFromHandle(handle);
    if (!instance) return TRE_BADINSTANCE;
    if (!IsToolWindowId(window)) return TRE_BADTOOLWINDOW;
    const Defaults* defaults = nullptr;
    TRTOOLSTYLE* head = StoredHead(instance, window, &defaults);
    if (!head) return TRE_NOMEMORY;
    SetCaption(*head, caption, *defaults);
    // All three values are replaced on every call, zeros included, so a caller changing one must
    // pass the others again. Only the stored block changes here; no window is touched.
    head->windowStyle = windowStyle;
    head->parent = parent;
    head->options = options;
    return TRE_OK;
}

// The stored place changes, and the tool window moves when it stands.
int TRMove(UINT handle, UINT window, int left, int top, int width, int height) {
    TRInstance* instance = TRSystemFromHandle(handle);
    if (!instance) return TRE_BADINSTANCE;
    if (!IsToolWindowId(window)) return TRE_BADTOOLWINDOW;
    const Defaults* defaults = nullptr;
    TRTOOLSTYLE* head = StoredHead(instance, window, &defaults);
    if (!head) return TRE_NOMEMORY;
    // The four values are stored as given: the -1 and empty-size rules belong to CopyHead and are
    // not applied here.
    head->left = left, head->top = top, head->width = width, head->height = height;
    if (window == TR_PROPERTYWINDOW)
        INFOMove(static_cast<INFOWINDOW*>(instance->propertyWindow), left, top, width, height);
    else if (window == TR_SCRIPTWINDOW) ScriptEditorMove(instance, left, top, width, height);
    else if (window == TR_VARIABLEWINDOW) VariableWindowMove(instance, left, top, width, height);
    return TRE_OK;
}

}  // extern "C"
