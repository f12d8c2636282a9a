// Print to the screen: the channel's items (numbers, texts, variants, zones, Spc, Tab)
// and the hand-over to the host.
#include "OutputChannel.h"
#include <windows.h>
#include <algorithm>
#include "BasicStrings.h"
#include "BuiltinEntries.h"
#include "DataTypes.h"
#include "Format.h"
#include "Instance.h"
#include "MessageDialogs.h"
#include "NumberText.h"
#include "PrintFile.h"
#include "VariantArguments.h"

namespace {

constexpr size_t kZoneWidth = 14;
enum Separator : int16_t { kSeparatorNone = 0, kSeparatorZone = 1, kSeparatorLineEnd = 3 };

// The pointer leads into the vector of open channels, so it is good only until a channel is opened
// or closed. Null means no output statement is in progress.
OutputChannel* Current(zelContext* context) {
    auto& open = ThreadStateOf(context).output.open;
    return open.empty() ? nullptr : &open.back();
}

// The column the next character goes to: the file's, or the screen text's length.
size_t ColumnOf(zelContext* context, const OutputChannel& channel, uint16_t* width) {
    *width = 0;
    // The width stays 0 for the screen, which the callers take as no line width, so screen text is
    // not wrapped.
    if (channel.fileNumber <= 0) return channel.text.size();
    uint16_t column = 0;
    FileColumnAndWidth(context, channel.fileNumber, &column, width);
    return column;
}

void ApplySeparator(zelContext* context, int32_t widened) {
    auto separator = static_cast<int16_t>(widened);
    OutputChannel* channel = Current(context);
    if (!channel) return;
    if (separator == kSeparatorZone) {
        uint16_t width = 0;
        // Blanks up to the next multiple of 14: 9 from column 5, and a whole zone of 14 from
        // column 14.
        size_t spaces = kZoneWidth - ColumnOf(context, *channel, &width) % kZoneWidth;
        if (channel->fileNumber > 0) {
            // The move to the next zone may itself not fit and end the line. Column 0 is already
            // the start of a zone, so no blanks are written there.
            WrapBeforeItem(context, spaces);
            if (ColumnOf(context, *channel, &width) == 0) return;
        }
        OutputAppend(context, std::string(spaces, ' '));
    } else if (separator == kSeparatorLineEnd) {
        OutputAppend(context, "\r\n");
    }
}

// A number is written with a trailing blank and, unless negative, a leading one in place of the
// sign. The width counts both, 3 for "5" as for "-5", so a line break falls before the item and
// never inside it.
void NumberItem(zelContext* context, const std::string& text, int32_t separator) {
    WrapBeforeItem(context, text.size() + (text[0] == '-' ? 1 : 2));
    if (text[0] != '-' && !OutputAppend(context, " ")) return;
    // Each step depends on the one before: a failed append may have removed the channel, and going
    // on would write into the channel of an enclosing statement.
    if (OutputAppend(context, text) && OutputAppend(context, " ")) ApplySeparator(context, separator);
}

void TextItem(zelContext* context, std::string_view text, int32_t separator) {
    WrapBeforeItem(context, text.size());
    if (OutputAppend(context, text)) ApplySeparator(context, separator);
}

zelInstance* InstanceOf(zelContext* context) {
    return context ? static_cast<zelInstance*>(context->GetInstance()) : nullptr;
}

}  // namespace

bool OutputAppend(zelContext* context, std::string_view text) {
    OutputChannel* channel = Current(context);
    if (!channel) { RaiseError(context, kErrIllegalCall); return false; }
    // Text of exactly kOutputTextMax characters still fits. Beyond that the whole statement is
    // given up: its channel is removed before the error is raised, so nothing of it is handed
    // over, and pointers to it are dead once this returns false.
    if (channel->text.size() + text.size() > kOutputTextMax) {
        ThreadStateOf(context).output.open.pop_back();
        RaiseError(context, kErrOutOfStringSpace);
        return false;
    }
    channel->text.append(text);
    if (channel->fileNumber > 0) AddToFileColumn(context, channel->fileNumber, text.size());
    return true;
}

void WrapBeforeItem(zelContext* context, size_t n) {
    OutputChannel* channel = Current(context);
    if (!channel || channel->fileNumber <= 0) return;
    uint16_t width = 0;
    size_t column = ColumnOf(context, *channel, &width);
    // An item may fill the line exactly: at width 80 and column 75, 5 characters stay and 6 move
    // on. At column 0 no line end is written, since an item longer than the line would only leave
    // an empty line before it.
    if (width == 0 || column == 0 || column + n <= width) return;
    // OutputAppend reported the line end to the file's column like any other text, so the column
    // is reset after it.
    if (OutputAppend(context, "\r\n")) ResetFileColumn(context, channel->fileNumber);
}

namespace {

constexpr int16_t kSuspendRequest = -1083;   // the callback's answer that suspends the thread
constexpr uint16_t kThreadResuming = 1, kThreadSuspended = 2;   // ZelGetSuspend's flags

uint16_t SuspendFlagsOf(zelContext* context) {
    // Without a thread the flags stay 0, so such output counts as neither resuming nor suspended.
    uint16_t flags = 0;
    if (context && context->GetThread()) ZelGetSuspend(reinterpret_cast<ZEL_CONTEXT>(context), &flags);
    return flags;
}

// The copy of a statement's text that the host's callback gets (none for no text).
ZEL_STRING_DESCR HostCopy(zelContext* context, const std::string* text) {
    if (!text || text->empty()) return ZEL_STRING_DESCR{};
    return MakeStringDescr(HeapOf(context), text->data(), static_cast<uint16_t>(std::min(text->size(), size_t(32767))));
}

}  // namespace

// Hands over in a fixed order of preference: the emit callback when the flag asks for it, then the
// input/output callback, then the engine's own dialogs. userIOInProgress is set for the whole call
// and cleared on each way out, because EndOutput drops a statement that ends while it is set.
std::string UserIO(zelContext* context, const std::string* text, uint16_t flags) {
    OutputChannels& state = ThreadStateOf(context).output;
    state.userIOInProgress = true;
    std::string reply;
    zelInstance* instance = InstanceOf(context);
    bool onThread = context && context->GetThread();
    // Settled before anything is copied, so a descriptor is made only when a callback will receive
    // it.
    bool toHost = instance && (((flags & kUserIOEmit) && instance->emitCallback) || instance->userIOCallback);
    ZEL_STRING_DESCR out = toHost ? HostCopy(context, text) : ZEL_STRING_DESCR{};
    if (toHost && text && !text->empty() && !out.text) {
        // The host never sees part of a statement's text: no room for its copy is error 7.
        state.userIOInProgress = false;
        RaiseError(context, kErrNoMemory);
        return std::string();
    }
    if ((flags & kUserIOEmit) && instance && instance->emitCallback) {
        // Cleared before the host runs, so that a statement ending during the callback is not
        // taken for the resumed one.
        if (onThread) ZelClrResuming(reinterpret_cast<ZEL_CONTEXT>(context));
        // The host gets the low four bits only; the input and emit flags lie above them and stay
        // internal. A null pointer, not an empty text, tells it that there was none.
        instance->emitCallback(text ? &out : nullptr, flags & 0x0F);
        ZelFreeDescr(&out);
    } else if (instance && instance->userIOCallback) {
        if (onThread) ZelClrResuming(reinterpret_cast<ZEL_CONTEXT>(context));
        ZEL_STRING_DESCR answer{};
        bool input = flags & kUserIOInput;
        // The answer descriptor is passed only for an input request, and the context only when bit
        // 0 of userIOFlags is set.
        int16_t result = instance->userIOCallback(text ? &out : nullptr, input ? &answer : nullptr,
                                                  (instance->userIOFlags & 1) ? reinterpret_cast<ZEL_CONTEXT>(context) : nullptr);
        // The answer is copied into the reply before its descriptor is freed below. A suspend
        // request carries no reply.
        if (input && result != kSuspendRequest) reply = std::string(TextOf(&answer));
        ZelFreeDescr(&out);
        if (input) ZelFreeDescr(&answer);
        // Only output running on a thread can suspend; elsewhere the same answer simply ends the
        // call.
        if (result == kSuspendRequest && onThread) {
            // The host asked to suspend: the statement hands its text over again on resumption.
            state.userIOInProgress = false;
            ZelThreadSuspend(context->GetThread());
            return std::string();
        }
    } else if (flags & kUserIOInput) {
        // No host screen: the engine asks with its own input box, the text as the prompt.
        InputBoxRequest request;
        if (text) request.prompt = *text;
        reply = RunInputDialog(context, request);
    } else {
        // ... and shows output in its own message box, under the engine's title.
        RunMessageDialog(context, text ? *text : std::string(), nullptr, {});
    }
    state.userIOInProgress = false;
    return reply;
}

// Ends the innermost statement in one of three ways: dropped when it ends during a hand-over,
// flushed when it belongs to a file, otherwise passed to UserIO. A resumed statement skips the
// first two and repeats its hand-over with the text the channel kept.
void EndOutput(zelContext* context, uint16_t flags, bool quiet) {
    OutputChannels& state = ThreadStateOf(context).output;
    if (state.open.empty()) return;
    // Only screen output suspends, so a resumed statement end goes straight to the hand-over.
    bool resuming = SuspendFlagsOf(context) & kThreadResuming;
    if (!resuming && state.userIOInProgress) {
        state.open.pop_back();
        state.userIOInProgress = false;
        return;
    }
    if (!resuming && state.open.back().fileNumber > 0) {
        // Taken off the stack before the flush, so an error raised afterwards finds no channel
        // left to end a second time.
        OutputChannel channel = std::move(state.open.back());
        state.open.pop_back();
        int16_t error = FlushFileChannel(context, channel);
        if (error && !quiet) RaiseError(context, error);
        return;
    }
    OutputChannel& channel = state.open.back();
    if (channel.flags & kChannelEmit) flags |= kUserIOEmit;
    zelInstance* instance = InstanceOf(context);
    bool keepLineEnd = instance && instance->userIOCallback && (instance->HostFlags() & kInstanceKeepsLineEnds);
    // UserIO works on a copy: output made during the callback may move the vector's elements, and
    // after a suspension the channel must still hold its full text, line end included.
    std::string text = channel.text;
    // One final line end is removed unless the host asked to keep it: "a\r\n" goes out as "a", and
    // a bare line end becomes no text at all.
    if (text.size() > 1 && text.compare(text.size() - 2, 2, "\r\n") == 0 && !keepLineEnd) text.resize(text.size() - 2);
    UserIO(context, text.empty() ? nullptr : &text, flags);
    // Suspended: the channel keeps its text until the statement's end runs again.
    if (!(SuspendFlagsOf(context) & kThreadSuspended)) state.open.pop_back();
}

// A statement interrupted before it collected anything hands nothing over: no empty box
// on the screen, no line end in the file.
void EndFrameOutput(zelContext* context, uint32_t depth) {
    auto& open = ThreadStateOf(context).output.open;
    // Channels are stacked with the innermost last, so checking the last one is enough: the loop
    // stops at the first that belongs to an outer frame.
    while (!open.empty() && open.back().frameDepth >= depth) {
        if (open.back().text.empty()) open.pop_back();
        else EndOutput(context, 0, true);
    }
}

void DropFrameOutput(OutputChannels* channels, uint32_t depth) {
    while (!channels->open.empty() && channels->open.back().frameDepth >= depth) channels->open.pop_back();
    // Left set, the flag would make EndOutput throw away a later statement's text.
    channels->userIOInProgress = false;
}

// The returned reference is valid only until the next channel is opened or closed. The frame depth
// is stored now because EndFrameOutput and DropFrameOutput later pick the channels to close by it.
OutputChannel& OpenChannel(zelContext* context, int16_t fileNumber) {
    OutputChannels& state = ThreadStateOf(context).output;
    OutputChannel channel;
    channel.fileNumber = fileNumber;
    channel.frameDepth = state.frameDepth;
    state.open.push_back(std::move(channel));
    return state.open.back();
}

void ScreenOutputInit(zelContext* context) {
    OpenChannel(context, 0);
    // A statement started by Basic code inside a host callback finds the flag set; clearing it
    // lets that statement's own text be handed over instead of dropped.
    ThreadStateOf(context).output.userIOInProgress = false;
}

void OutputTerm(zelContext* context) { EndOutput(context, 0, false); }
void OutputTermFlags(zelContext* context, int32_t flags) { EndOutput(context, static_cast<uint16_t>(flags), false); }

// Only the low 16 bits of the widened argument are the Integer, so 65535 prints as -1.
void PrintInteger(zelContext* c, int32_t v, int32_t sep) { NumberItem(c, std::to_string(int16_t(v)), sep); }
void PrintLong(zelContext* c, int32_t v, int32_t sep) { NumberItem(c, std::to_string(v), sep); }
void PrintSingle(zelContext* c, float v, int32_t sep) { NumberItem(c, SingleText(v), sep); }
void PrintDouble(zelContext* c, double v, int32_t sep) { NumberItem(c, DoubleText(v), sep); }
void PrintCurrency(zelContext* c, int64_t v, int32_t sep) { NumberItem(c, CurrencyToText(v), sep); }
void PrintString(zelContext* c, ZEL_STRING_DESCR* s, int32_t sep) { TextItem(c, TextOf(s), sep); }
void PrintDelimiter(zelContext* c, int32_t sep) { ApplySeparator(c, sep); }

// Numbers go through the typed routines and so get their surrounding blanks; Null, dates and
// strings are written as bare text. Empty writes nothing but still applies its separator.
void PrintVariant(zelContext* context, ZEL_VARIANT* value, int32_t sep) {
    ZEL_VARIANT v = ValueOf(value);
    switch (v.type) {
    case kVtEmpty: ApplySeparator(context, sep); return;
    case kVtNull: TextItem(context, "#NULL#", sep); return;
    case kVtInteger: PrintInteger(context, v.value.i2, sep); return;
    case kVtLong: PrintLong(context, v.value.i4, sep); return;
    case kVtSingle: PrintSingle(context, v.value.r4, sep); return;
    case kVtDouble: PrintDouble(context, v.value.r8, sep); return;
    case kVtCurrency: PrintCurrency(context, v.value.cy, sep); return;
    case kVtDate: TextItem(context, DateTextWithoutFormat(v.value.r8), sep); return;
    case kVtString: TextItem(context, BstrText(v.value.bstr), sep); return;
    default: RaiseError(context, kErrMismatch); return;
    }
}

void Spc(zelContext* context, int32_t widened) {
    auto n = static_cast<int16_t>(widened);
    OutputChannel* channel = Current(context);
    if (n <= 0 || !channel) return;
    uint16_t w = 0;
    size_t c = ColumnOf(context, *channel, &w);
    // Blanks that pass the line's end continue on the next line. At width 80 and column 70, a
    // count of 100 is first reduced to 20; 10 of those would finish the line, so a line end is
    // written and 10 blanks follow it.
    if (w != 0 && n + c > w) {
        if (n > w) n = static_cast<int16_t>(n % w);
        if (n + c > w) {
            // A failed append has already removed the channel, so the pointer must not be used
            // after it.
            if (!OutputAppend(context, "\r\n")) return;
            ResetFileColumn(context, channel->fileNumber);
            n = static_cast<int16_t>(n - (w - c));
        }
    }
    if (n > 0) OutputAppend(context, std::string(n, ' '));
}

void Tab(zelContext* context, int32_t widened) {
    auto t = static_cast<int16_t>(widened);
    if (t < 1) t = 1;
    OutputChannel* channel = Current(context);
    if (!channel) { RaiseError(context, kErrIllegalCall); return; }
    uint16_t w = 0;
    size_t c = ColumnOf(context, *channel, &w);
    // A position beyond the width wraps around: at width 80, 85 becomes 5, and 160 leaves 0, which
    // is raised to 1.
    if (w != 0 && t > w) t = std::max<int16_t>(1, static_cast<int16_t>(t % w));
    // Positions count from 1 and columns from 0, hence the extra 1: position 10 from column 4
    // takes 5 blanks, and the next character lands in column 9.
    if (c < size_t(t)) { OutputAppend(context, std::string(t - c - 1, ' ')); return; }
    // The position has been passed already, so it is reached on a new line instead.
    if (!OutputAppend(context, "\r\n")) return;
    if (channel->fileNumber > 0) ResetFileColumn(context, channel->fileNumber);
    OutputAppend(context, std::string(t - 1, ' '));
}
