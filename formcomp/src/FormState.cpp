// The Form's state in its description: building the engine form from it, writing the
// engine's form file back into its stream, and keeping attributes, engine form and
// frame in step when properties change.
#include "FormImpl.h"
#include "FormFlags.h"
#include "kv/KvFactory.h"
#include "kv/Language.h"
#include "kv/Loader.h"
#include "kv/ProjectCache.h"
#include "kv/Stream.h"
#include "ComponentName.h"
#include "DescriptionValues.h"
#include "FormLibrary.h"
#include "FormStrings.h"
#include "HostFiles.h"
#include "Workbench.h"

namespace formcomp {
namespace {
// The same bit as WS_THICKFRAME. It stays out of kStyleBits because it depends on which
// BorderStyle is chosen, not on whether a property is zero.
constexpr DWORD kSizingBorder = 0x40000;

// A property that switches style bits by being zero or nonzero. The bit may be a mask of several:
// HasCaption's 0xC00000 includes WS_BORDER, so turning the caption off takes the border too.
struct StyleBit {
    Word word;
    DWORD bit;
};
constexpr StyleBit kStyleBits[] = {
    {Word::MaxButton, 0x10000}, {Word::MinButton, 0x20000}, {Word::SysMenu, 0x80000}, {Word::HasCaption, 0xC00000},
};

bool Is(const char* name, Word word) { return lstrcmpiA(name, Vocabulary(word)) == 0; }

// WithBit(0x80800000, 0x40000, true) gives 0x80840000; passing that back with false gives
// 0x80800000 again.
DWORD WithBit(DWORD style, DWORD bit, bool on) { return on ? style | bit : style & ~bit; }
}  // namespace

bool FormImpl::HasStoredState() { return HoldsStoredState(description_); }

// Also false while there is no form control, so WriteAttribute refuses every name until then.
bool FormImpl::FormObjectHasProperty(const char* name) {
    int index = -1;
    return formControl_ && IOBJFindPropertyByName(formControl_, name, &index) != nullptr;
}

// The description's values reach the form object as they stand: no change notice, so the
// property callback does not write them straight back.
void FormImpl::SetFormObjectProperty(const char* name, LPARAM value) {
    int index = -1;
    if (formControl_ && IOBJFindPropertyByName(formControl_, name, &index) && index >= 0)
        TRSetControlPropertyNC(formControl_, UINT(index), value);
}

// A second call finds engineForm_ and returns KvOk without looking at its arguments. isNewForm_
// starts at 1 and LoadStoredState clears it, so the later tests tell a fresh form from a stored
// one.
KvStatus FormImpl::Load(HWND parent, int32_t mode) {
    if (engineForm_) return KvOk;
    if (!description_) return KvFail;
    isNewForm_ = 1;
    openMode_ = mode;
    if (AttachFormManager(parent) != KvOk) return KvFail;
    bool framed = mode == HostWorkbench || mode == HostAutomation;
    // The workbench and automation get a sizable design frame; any other mode gets 0x80800000, a
    // bordered pop-up without a caption.
    borderStyle_ = framed ? FrameSizable : FrameNone;
    frameStyle_ = framed ? kDesignStyle : 0x80800000;
    designParent_ = parent;
    if (framed) formManager_->GetDesignFrame(&designParent_);
    KvStatus status = CreateFrameAndForm(designParent_);
    if (status != KvOk) return status;
    // The script class of the form is registered when a Language binds the instance.
    KvComponent* language = nullptr;
    if (formManager_->GetLanguage(&language) == KvOk && language) {
        const char* name = nullptr;
        description_->GetName(&name, 0);
        static_cast<Language*>(language)->RegisterComponentClass(name, description_, 0);
        if (outer_) static_cast<Language*>(language)->AddComponent(static_cast<KvComponent*>(outer_), nullptr, 0);
        language->Release();
    }
    // A form read from its stream starts unmodified, while a fresh one counts as modified because
    // nothing of it is stored yet. The status is judged after the branch.
    if (HasStoredState()) {
        status = LoadStoredState();
        modified_ = 0;
    } else {
        modified_ = 1;
    }
    if (status != KvOk) return status;
    // Has to follow LoadStoredState, which fetches the formControl_ that the description's values
    // are handed to.
    SyncFromDescription();
    TRFormAttrSet(engineInstance_, engineForm_, 13, 17);
    // A form opened in the development host is the one its script editor and property
    // window show next.
    if (mode == HostWorkbench) {
        TRScriptReset(engineInstance_, engineForm_, nullptr, -1);
        TRInfoReset(engineInstance_, engineForm_, nullptr);
    }
    // A fresh form takes its name as its caption, both on screen and in the description, so the
    // two agree from the start.
    if (isNewForm_) {
        const char* name = nullptr;
        description_->GetName(&name, 0);
        SetCaptionText(name);
        StoreCaption(name);
    }
    SetWorkbenchButton(0, 1);
    SetWorkbenchButton(1, 2);
    SetWorkbenchButton(2, 1);
    if (isNewForm_) {
        // On a 1920 by 1080 screen this gives left 320, top 270, width 960 and height 540.
        int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
        MoveFrame(width / 6, height / 4, width / 2, height / 2);
    }
    if (mode == HostWorkbench) UpgradeOldDescription();
    return KvOk;
}

// The engine reads the form file from the description's stream through the host-file
// messages of the callback; outside the workbench the form runs in place.
KvStatus FormImpl::ReadStoredForm() {
    // The flag is up just for the engine call, while the callback serves the host-file messages.
    // It drops before the result is judged, so a failed read does not leave it set.
    readingStoredForm_ = true;
    const int result = TRFormAttrSet(engineInstance_, engineForm_, 18, openMode_ == HostWorkbench ? 0 : 1);
    readingStoredForm_ = false;
    return result == 0 ? KvOk : KvFail;
}

void FormImpl::ReportUnreadableForm() {
    if (GetFactory()) GetFactory()->ReportError(0, MsgFormFileUnreadable, NameOf(description_).c_str());
}

KvStatus FormImpl::LoadStoredState() {
    // Cleared before the read, so a form with stored state no longer counts as new even when
    // reading it fails.
    isNewForm_ = 0;
    if (ReadStoredForm() != KvOk) return KvFail;
    formControl_ = TRGetFormControl(engineInstance_, engineForm_);
    if (!formControl_) return KvFail;
    // Without a Caption attribute or a text in it, the form keeps the text it has. The attribute
    // is released after the last use of its text, since the pointer was obtained from it.
    Attribute* caption = FindAttribute(description_, Vocabulary(Word::Caption));
    if (const char* text = AttributeText(caption)) {
        IOBJSetText(formControl_, text);
        if (frameBorderStyle_ && frame_) frame_->SetText(text);
    }
    if (caption) caption->Release();
    return KvOk;
}

void FormImpl::SetCaptionText(const char* text) {
    if (formControl_) IOBJSetText(formControl_, text ? text : "");
    if (frame_) frame_->SetText(text ? text : "");
}

// Changes the description alone; SetCaptionText changes what is shown. A caller that wants both
// must call both, as Load does.
void FormImpl::StoreCaption(const char* text) { WriteText(description_, Vocabulary(Word::Caption), text); }

KvStatus FormImpl::SyncFromDescription() {
    if (runState_ == RunStateNone) return KvFail;
    const char* name = nullptr;
    description_->GetName(&name, 0);
    if (name) KvComponent::SetName(name, 0);
    // The engine may answer with another name than the one it was given. Its name then wins and
    // goes back into the description and the component, so all three agree; a difference in case
    // alone is left as it is.
    if (formControl_ && name && FormObjectHasProperty(Vocabulary(Word::Name)) && !embedded_ && isNewForm_) {
        IOBJSetName(formControl_, name);
        const char* engineName = IOBJGetName(formControl_);
        if (engineName && lstrcmpiA(engineName, name) != 0) {
            KvString renamed(engineName);
            description_->SetName(renamed, 0);
            KvComponent::SetName(renamed, 0);
        }
    }
    const char* comment = nullptr;
    if (description_->GetComment(&comment) == KvOk)
        SetFormObjectProperty(Vocabulary(Word::ComponentDescription), reinterpret_cast<LPARAM>(comment ? comment : ""));
    int32_t suppress = 0;
    if (ReadNumber(description_, Vocabulary(Word::SuppressMessages), &suppress))
        SetFormObjectProperty(Vocabulary(Word::SuppressMessages), int16_t(suppress));
    int16_t count = 0;
    description_->GetAttributeCount(&count);
    for (int16_t i = 0; i < count; ++i) ApplyAttribute(i);
    // The attributes just applied may have moved or resized the frame, so the remembered rectangle
    // is read again.
    if (frame_) frame_->GetWindowRect(&frameRect_);
    if (openMode_ != HostWorkbench) {
        RECT client = {};
        if (HWND surface = SurfaceWindow()) GetClientRect(surface, &client);
        int32_t height = 0, width = 0;
        // FormHeight and FormWidth are inner sizes, derived from the stored outer ones. With a
        // frame of 4 and a caption of 19, Height 400 gives 400 - 8 - 19 = 373 and Width 600 gives
        // 592. A missing attribute falls back to the surface's client size, or 0 without a
        // surface.
        height = ReadNumber(description_, Vocabulary(Word::Height), &height)
                     ? height - 2 * GetSystemMetrics(SM_CYFRAME) - GetSystemMetrics(SM_CYCAPTION) : client.bottom;
        width = ReadNumber(description_, Vocabulary(Word::Width), &width) ? width - 2 * GetSystemMetrics(SM_CXFRAME)
                                                                          : client.right;
        WriteNumber(description_, Vocabulary(Word::FormHeight), height);
        WriteNumber(description_, Vocabulary(Word::FormWidth), width);
        // Comes after the attribute loop on purpose: it overrides the border and style bits that
        // the loop has just set from the description.
        if (!embedded_ && openMode_ != HostAutomation) {
            borderStyle_ = frameBorderStyle_ = FrameNone;
            frameStyle_ = frameWindowStyle_ = 0x80800000;
        }
    }
    return KvOk;
}

// Caption is taken here as text, because ApplyFormProperty expects a caption's value to be a
// string pointer. Other attributes pass on only if they hold a number; the rest are skipped and
// still give KvOk.
KvStatus FormImpl::ApplyAttribute(int16_t index) {
    KvComponent* member = nullptr;
    if (description_->GetAttribute(index, &member, 0) != KvOk || !member) return KvFail;
    auto* attribute = static_cast<Attribute*>(member);
    const char* name = nullptr;
    attribute->GetName(&name, 0);
    int32_t number = 0;
    bool isNumber = AttributeNumber(attribute, &number);
    if (name && Is(name, Word::Caption)) {
        if (runState_ == RunStateNone) {
            const char* descName = nullptr;
            description_->GetName(&descName, 0);
            if (formControl_ && descName) IOBJSetText(formControl_, descName);
        } else if (frame_) {
            frame_->SetText(AttributeText(attribute) ? AttributeText(attribute) : "");
        }
    } else if (name && isNumber) {
        ApplyFormProperty(name, number);
    }
    attribute->Release();
    return KvOk;
}

// The frame's own look follows the form's properties; while the form runs, only the
// running frame changes.
KvStatus FormImpl::ApplyFormProperty(const char* name, LPARAM value) {
    // Keeps the low 16 bits with their sign: 0xFFFF becomes -1 and 70000 becomes 4464. For Caption
    // the value is a pointer, so that case uses value itself.
    auto number = int16_t(value & 0xFFFF);
    if (Is(name, Word::Caption)) {
        if (frame_) frame_->SetText(reinterpret_cast<const char*>(value));
        return KvOk;
    }
    // The position in this array is the edge number given to SetFrameEdge, so the order must not
    // change. Edges are handled before the run state is looked at and so apply in every state.
    const Word edges[] = {Word::Left, Word::Top, Word::Width, Word::Height};
    for (int i = 0; i < 4; ++i)
        if (Is(name, edges[i])) return SetFrameEdge(i, number);
    // Here only the design fields change and the window is left alone; the running branch below
    // keeps its own fields, so the design values survive a run.
    if (runState_ == RunStateDesign || runState_ == RunStateNone) {
        if (Is(name, Word::BorderStyle)) {
            borderStyle_ = uint16_t(number);
            frameStyle_ = WithBit(frameStyle_, kSizingBorder, borderStyle_ != FrameSingle);
        } else if (Is(name, Word::Enable)) {
            enabled_ = number;
        } else if (Is(name, Word::WindowState)) {
            windowState_ = uint16_t(number);
        } else {
            // Setting MinButton to 0 turns 0x00CF0000 into 0x00CD0000. A name that matches no row
            // changes nothing and still returns KvOk.
            for (const StyleBit& bit : kStyleBits)
                if (Is(name, bit.word)) frameStyle_ = WithBit(frameStyle_, bit.bit, number != 0);
        }
        return KvOk;
    }
    if (Is(name, Word::BorderStyle)) {
        frameWindowStyle_ = WithBit(frameWindowStyle_, kSizingBorder, uint16_t(number) != FrameSingle);
    } else if (Is(name, Word::Visible)) {
        SetShowState(number);
    } else if (Is(name, Word::Enable)) {
        runEnabled_ = number;
        if (frame_) frame_->Enable(number != 0);
    } else if (Is(name, Word::WindowState)) {
        runWindowState_ = uint16_t(number);
        // 1 minimises without activating, 2 maximises and any other number restores. In the
        // workbench the state is recorded but the window is not shown anew.
        if (frameBorderStyle_ && openMode_ != HostWorkbench && frame_)
            frame_->Show(number == 1 ? SW_SHOWMINNOACTIVE : number == 2 ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    } else {
        for (const StyleBit& bit : kStyleBits)
            if (Is(name, bit.word)) {
                frameWindowStyle_ = WithBit(frameWindowStyle_, bit.bit, number != 0);
                // Only SysMenu rebuilds the frame at once. The other bits wait in
                // frameWindowStyle_, so a MaxButton change made earlier takes effect with this
                // call as well.
                if (bit.word == Word::SysMenu) Reframe(borderStyle_, frameWindowStyle_, 0, designParent_);
            }
    }
    return KvOk;
}

// How value is read depends on the name: a string for Name and ComponentDescription, otherwise the
// raw engine value in pointer form.
KvStatus FormImpl::WriteAttribute(const char* name, const void* value) {
    if (!FormObjectHasProperty(name)) return KvFail;
    if (Is(name, Word::Name)) {
        const auto* text = static_cast<const char*>(value);
        // The description goes first because it can refuse a duplicate; the component's own name
        // changes only after it agrees, so the two stay equal.
        if (description_->SetName(text, 0) != KvOk) {
            ShowFormMessage(IdsDuplicateName, IdsFormError, MB_OK);
            return KvFail;
        }
        KvComponent::SetName(text, 0);
        return KvOk;
    }
    if (Is(name, Word::ComponentDescription)) return description_->SetComment(static_cast<const char*>(value), 0);
    WriteEngineValue(description_, name, reinterpret_cast<LPARAM>(value));
    return KvOk;
}

void FormImpl::WriteFrameRectAttributes() {
    WriteNumber(description_, Vocabulary(Word::Top), int16_t(frameRect_.top));
    WriteNumber(description_, Vocabulary(Word::Left), int16_t(frameRect_.left));
    WriteNumber(description_, Vocabulary(Word::Height), int16_t(frameRect_.bottom - frameRect_.top));
    WriteNumber(description_, Vocabulary(Word::Width), int16_t(frameRect_.right - frameRect_.left));
}

void FormImpl::TrimChildDescriptions() {
    int16_t count = 0;
    description_->GetComponentCount(&count);
    // Removes at index 3 each time, as the later components move down. With five, two removals
    // leave indices 0 to 2; three or fewer are left alone.
    while (count-- > 3)
        if (description_->RemoveComponentAt(3) != KvOk) break;
}

// The engine writes the form file into the description's stream. The stream it
// replaces is kept until the engine reports the save done, so a failed save loses
// nothing of the last good one.
KvStatus FormImpl::Save(uint32_t flags) {
    if (!description_) return KvFail;
    TrimChildDescriptions();
    // Must come before the rectangle is written, so that the attributes get the frame's present
    // position.
    RememberFrameRect();
    WriteFrameRectAttributes();
    if (openMode_ == HostWorkbench)
        if (HWND surface = SurfaceWindow()) {
            RECT client = {};
            GetClientRect(surface, &client);
            WriteNumber(description_, Vocabulary(Word::FormHeight), client.bottom - client.top);
            WriteNumber(description_, Vocabulary(Word::FormWidth), client.right - client.left);
        }
    LPARAM engineFlags = 2;
    int16_t hasSource = 0;
    description_->TestFlag(FlagHasSource, &hasSource);
    // Source is kept only if the description has it and the caller asks for it. Otherwise the flag
    // is cleared, and from then on OnPropertyChanged refuses to rename the form.
    if (hasSource && (flags & FormSaveSource)) engineFlags |= 1;
    else description_->SetFlag(FlagHasSource, 0);
    Stream* previous = nullptr;
    description_->GetStream(&previous);
    description_->SetStream(nullptr);
    // Without an engine form the save counts as failed, and the previous stream goes back in the
    // same way. The reference from GetStream is given up last, once the stream is no longer needed
    // here.
    bool saved = engineForm_ && TRFormAttrSet(engineInstance_, engineForm_, 17, engineFlags) == 0;
    if (!saved) description_->SetStream(previous);
    if (previous) previous->Release();
    return saved ? KvOk : KvFail;
}

KvStatus FormImpl::OnPropertyChanged(const char* name, LPARAM value) {
    if (Is(name, Word::Name)) {
        int16_t hasSource = 0;
        description_->TestFlag(FlagHasSource, &hasSource);
        if (!hasSource) {
            ShowFormMessage(IdsNameCannotChange, IdsFormError, MB_OK);
            return KvFail;
        }
        // The name is checked before the description takes it, so an invalid name
        // never reaches the description or the saved project.
        const auto* text = reinterpret_cast<const char*>(value);
        KvObject* loader = nullptr;
        if (GetFactory()) GetFactory()->GetService(ServiceLoader, &loader);
        int16_t code = ValidateComponentName(text, static_cast<Loader*>(loader));
        if (loader) loader->Release();
        if (code != 0) return KvFail;
        if (description_->SetName(text, 0) != KvOk) {
            ShowFormMessage(IdsDuplicateName, IdsFormError, MB_OK);
            return KvFail;
        }
        KvComponent::SetName(text, 0);
        // Listeners receive the form as the single parameter, and by then both the description and
        // the form carry the new name.
        KvPtrList params;
        params.Add(this);
        FireEvent(EventNameChanging, &params);
        ForgetCompiledModule();
        return KvOk;
    }
    if (Is(name, Word::ComponentDescription))
        return description_->SetComment(value ? reinterpret_cast<const char*>(value) : "", 0);
    // Looked up just to see whether the description has such an attribute. If not, the change is
    // accepted but neither applied nor stored.
    Attribute* attribute = FindAttribute(description_, name);
    if (!attribute) return KvOk;
    attribute->Release();
    ApplyFormProperty(name, value);
    // While the form runs, changes stay out of the description, so a later save does not pick them
    // up from here.
    if (runState_ != RunStateRunning) WriteEngineValue(description_, name, value);
    return KvOk;
}

void FormImpl::UpgradeOldDescription() {
    int16_t matches = 0;
    uint32_t format = 0;
    description_->TestFlag(FlagCompiledMatches, &matches);
    if (!matches || description_->GetFormatWord(&format) != KvOk) return;
    // Both halves must be old: 0x02000011 (0x200 and 17) is recompiled, 0x02000012 (18) and
    // 0x02010005 (0x201) are not.
    if ((format >> 16) <= 0x200 && (format & 0xFFFF) < 18) {
        ForgetCompiledModule();
        Compile(1);
    }
}

}  // namespace formcomp
