// Print to the screen: the channel's items (numbers, texts, variants, zones, Spc, Tab)
// and the hand-over to the host.
#include "OutputChannel.h"
#include <windows.h>
#include "BasicStrings.h"
#include "BuiltinEntries.h"
#include "DataTypes.h"
#include "Format.h"
#include "Instance.h"
#include "NumberText.h"
#include "VariantArguments.h"

namespace {

constexpr size_t kZoneWidth = 14;
enum Separator : int16_t { kSeparatorNone = 0, kSeparatorZone = 1, kSeparatorLineEnd = 3 };

OutputChannel* Current(zelContext* context) {
    auto& open = ThreadStateOf(context).output.open;
    return open.empty() ? nullptr : &open.back();
}

// Appends to the statement's text; false after raising (no channel, or text too long).
bool Append(zelContext* context, std::string_view text) {
    OutputChannel* channel = Current(context);
    if (!channel) { RaiseError(context, kErrIllegalCall); return false; }
    if (channel->text.size() + text.size() > kOutputTextMax) {
        ThreadStateOf(context).output.open.pop_back();
        RaiseError(context, kErrOutOfStringSpace);
        return false;
    }
    channel->text.append(text);
    return true;
}

void ApplySeparator(zelContext* context, int32_t widened) {
    auto separator = static_cast<int16_t>(widened);
    OutputChannel* channel = Current(context);
    if (!channel) return;
    if (separator == kSeparatorZone) Append(context, std::string(kZoneWidth - channel->text.size() % kZoneWidth, ' '));
    else if (separator == kSeparatorLineEnd) Append(context, "\r\n");
}

void NumberItem(zelContext* context, const std::string& text, int32_t separator) {
    if (text[0] != '-' && !Append(context, " ")) return;
    if (Append(context, text) && Append(context, " ")) ApplySeparator(context, separator);
}

void TextItem(zelContext* context, std::string_view text, int32_t separator) {
    if (Append(context, text)) ApplySeparator(context, separator);
}

zelInstance* InstanceOf(zelContext* context) {
    return context ? static_cast<zelInstance*>(context->GetInstance()) : nullptr;
}

}  // namespace

std::string UserIO(zelContext* context, const std::string* text, uint16_t flags) {
    OutputChannels& state = ThreadStateOf(context).output;
    state.userIOInProgress = true;
    std::string reply;
    zelInstance* instance = InstanceOf(context);
    if (instance && instance->userIOCallback) {
        ZEL_STRING_DESCR out{}, answer{};
        if (text && !text->empty())
            out = MakeStringDescr(HeapOf(context), text->data(), static_cast<uint16_t>(std::min(text->size(), size_t(32767))));
        bool input = flags & kUserIOInput;
        instance->userIOCallback(text ? &out : nullptr, input ? &answer : nullptr,
                                 (instance->userIOFlags & 1) ? reinterpret_cast<ZEL_CONTEXT>(context) : nullptr);
        if (input) reply = std::string(TextOf(&answer));
        ZelFreeDescr(&out);
        if (input) ZelFreeDescr(&answer);
    } else if (!(flags & kUserIOInput)) {
        MessageBoxA(instance ? instance->owner : nullptr, text ? text->c_str() : "", "", MB_OK);
    }
    state.userIOInProgress = false;
    return reply;
}

void EndOutput(zelContext* context, uint16_t flags, bool) {
    OutputChannels& state = ThreadStateOf(context).output;
    if (state.open.empty()) return;
    OutputChannel channel = std::move(state.open.back());
    state.open.pop_back();
    if (state.userIOInProgress) { state.userIOInProgress = false; return; }
    zelInstance* instance = InstanceOf(context);
    bool keepLineEnd = instance && instance->userIOCallback && (instance->HostFlags() & kInstanceKeepsLineEnds);
    std::string& text = channel.text;
    if (text.size() > 1 && text.compare(text.size() - 2, 2, "\r\n") == 0 && !keepLineEnd) text.resize(text.size() - 2);
    UserIO(context, text.empty() ? nullptr : &text, flags);
}

void ScreenOutputInit(zelContext* context) {
    OutputChannels& state = ThreadStateOf(context).output;
    state.open.push_back(OutputChannel{});
    state.userIOInProgress = false;
}

void OutputTerm(zelContext* context) { EndOutput(context, 0, false); }
void OutputTermFlags(zelContext* context, int32_t flags) { EndOutput(context, static_cast<uint16_t>(flags), false); }

void PrintInteger(zelContext* c, int32_t v, int32_t sep) { NumberItem(c, std::to_string(int16_t(v)), sep); }
void PrintLong(zelContext* c, int32_t v, int32_t sep) { NumberItem(c, std::to_string(v), sep); }
void PrintSingle(zelContext* c, float v, int32_t sep) { NumberItem(c, SingleText(v), sep); }
void PrintDouble(zelContext* c, double v, int32_t sep) { NumberItem(c, DoubleText(v), sep); }
void PrintCurrency(zelContext* c, int64_t v, int32_t sep) { NumberItem(c, CurrencyToText(v), sep); }
void PrintString(zelContext* c, ZEL_STRING_DESCR* s, int32_t sep) { TextItem(c, TextOf(s), sep); }
void PrintDelimiter(zelContext* c, int32_t sep) { ApplySeparator(c, sep); }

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
    if (n > 0) Append(context, std::string(n, ' '));
}

void Tab(zelContext* context, int32_t widened) {
    auto t = static_cast<int16_t>(widened);
    if (t < 1) t = 1;
    OutputChannel* channel = Current(context);
    if (!channel) { RaiseError(context, kErrIllegalCall); return; }
    size_t c = channel->text.size();
    if (c < size_t(t)) Append(context, std::string(t - c - 1, ' '));
    else Append(context, "\r\n" + std::string(t - 1, ' '));
}
