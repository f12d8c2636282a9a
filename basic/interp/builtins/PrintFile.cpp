// Print # and Write #: opening a channel to a file, the Write items, the file's column,
// and writing the statement's text in one piece.
#include "PrintFile.h"
#include <cstdio>
#include "BuiltinSupport.h"
#include "DataTypes.h"
#include "FileBuiltins.h"
#include "FileNumberTable.h"
#include "Instance.h"
#include "NumberText.h"
#include "SerialDate.h"
#include "VariantArguments.h"

namespace {

// The statement being run uses the last channel in the thread's list, so only that one receives
// text. With none open the answer is null, which BeginWriteItem turns into kErrIllegalCall.
OutputChannel* Current(zelContext* context) {
    auto& open = ThreadStateOf(context).output.open;
    return open.empty() ? nullptr : &open.back();
}

// Before every Write item but the first, a comma.
bool BeginWriteItem(zelContext* context) {
    OutputChannel* channel = Current(context);
    if (!channel) { RaiseError(context, kErrIllegalCall); return false; }
    // The flag lives on the channel, so it carries over from one item's call to the next.
    // FlushFileChannel reads it too, to end the line: the items 5 and "a" leave 5,"a" plus a line
    // end.
    bool first = !(channel->flags & kChannelWriteItem);
    channel->flags |= kChannelWriteItem;
    return first || OutputAppend(context, ",");
}

void WriteText(zelContext* context, std::string_view text) {
    if (BeginWriteItem(context)) OutputAppend(context, text);
}

void WriteQuoted(zelContext* context, std::string_view text) {
    if (BeginWriteItem(context)) OutputAppend(context, "\"" + std::string(text) + "\"");
}

// #yyyy-mm-dd hh:mm:ss#; only the time for a serial between -1 and 1, only the date
// for a whole serial.
std::string WriteDateText(double serial) {
    DateParts p = DissectDate(serial);
    char text[32];
    // A four-digit year makes this 19 characters: 10 for the date, a space and 8 for the time. The
    // two cuts below count on those widths.
    snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute, p.second);
    std::string s = text;
    // Keeps the last 8 characters, the time; the other branch drops 9, the time and its space.
    // Serial 0.5 gives #12:00:00#, 2 gives #1900-01-01# and 2.5 gives #1900-01-01 12:00:00#.
    if (serial < 1 && serial > -1) s = s.substr(s.size() - 8);
    else if (serial == static_cast<double>(static_cast<int64_t>(serial))) s.resize(s.size() - 9);
    return "#" + s + "#";
}

}  // namespace

void AddToFileColumn(zelContext* context, int16_t n, size_t length) {
    FileSlotScope hold(FileTableOf(context), n);
    // The sum is cut to 16 bits, so the column counts modulo 65536.
    if (OpenFileRecord* f = hold.File()) f->column = static_cast<uint16_t>(f->column + length);
}

void FileColumnAndWidth(zelContext* context, int16_t n, uint16_t* column, uint16_t* width) {
    FileSlotScope hold(FileTableOf(context), n);
    OpenFileRecord* f = hold.File();
    *column = f ? f->column : 0;
    *width = f ? f->width : 0;
}

void ResetFileColumn(zelContext* context, int16_t n) {
    FileSlotScope hold(FileTableOf(context), n);
    if (OpenFileRecord* f = hold.File()) f->column = 0;
}

int16_t FlushFileChannel(zelContext* context, OutputChannel& channel) {
    std::string& text = channel.text;
    // A Write statement ends its line here, and a statement that collected no text becomes an
    // empty line. Any other Print text goes out as it stands.
    if ((channel.flags & kChannelWriteItem) || text.empty()) text += "\r\n";
    FileSlotScope hold(FileTableOf(context), channel.fileNumber);
    OpenFileRecord* f = hold.File();
    if (!f) return kErrBadFileNumber;
    QuietFileErrors quiet;
    DWORD written = 0;
    // A short write counts as a failure even when the call itself reports success. A fault found
    // on the drive takes precedence over the disk-full error.
    if (!WriteFile(f->handle, text.data(), DWORD(text.size()), &written, nullptr) || written != text.size()) {
        int16_t drive = CheckDriveOfPath(f->fullPath);
        return drive ? drive : kErrDiskFull;
    }
    // Without a line end the column stays, so the next Print # continues on the same line at the
    // right position.
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) f->column = 0;
    return 0;
}

void OutputInit(zelContext* context, int32_t widened) {
    // The number arrives widened to 32 bits and is cut back to 16 first, so -1, the emit
    // callback's channel, compares correctly.
    auto n = static_cast<int16_t>(widened);
    if (n == -1) {
        auto* instance = static_cast<zelInstance*>(context->GetInstance());
        if (!instance || !instance->emitCallback) { RaiseError(context, kErrBadFileNumber); return; }
        OpenChannel(context, 0).flags = kChannelEmit;
        return;
    }
    if (!ValidFileNumber(n)) { RaiseError(context, kErrBadFileNumber); return; }
    // The error is only noted inside the block and raised after it, when the file slot is no
    // longer held.
    int16_t error = 0;
    {
        FileSlotScope hold(FileTableOf(context), n);
        OpenFileRecord* f = hold.File();
        if (!f) error = kErrBadFileNumber;
        else if (f->Mode() != kModeOutput && f->Mode() != kModeAppend) error = kErrBadFileMode;
    }
    if (error) { RaiseError(context, error); return; }
    OpenChannel(context, n);
}

// Only the low 16 bits count: 65535 is written as -1.
void WriteInteger(zelContext* c, int32_t v) { WriteText(c, std::to_string(int16_t(v))); }
void WriteLong(zelContext* c, int32_t v) { WriteText(c, std::to_string(v)); }
void WriteSingle(zelContext* c, float v) { WriteText(c, SingleText(v)); }
void WriteDouble(zelContext* c, double v) { WriteText(c, DoubleText(v)); }
void WriteCurrency(zelContext* c, int64_t v) { WriteText(c, CurrencyToText(v)); }
void WriteString(zelContext* c, ZEL_STRING_DESCR* s) { WriteQuoted(c, TextOf(s)); }

void WriteVariant(zelContext* context, ZEL_VARIANT* value) {
    ZEL_VARIANT v = ValueOf(value);
    switch (v.type) {
    // The empty text still goes through BeginWriteItem, so the commas stay in place: 1, Empty, 2
    // is written as 1,,2.
    case kVtEmpty: WriteText(context, ""); return;
    case kVtNull: WriteText(context, "#NULL#"); return;
    case kVtInteger: WriteInteger(context, v.value.i2); return;
    case kVtLong: WriteLong(context, v.value.i4); return;
    case kVtSingle: WriteSingle(context, v.value.r4); return;
    case kVtDouble: WriteDouble(context, v.value.r8); return;
    case kVtCurrency: WriteCurrency(context, v.value.cy); return;
    case kVtDate: WriteText(context, WriteDateText(v.value.r8)); return;
    case kVtString: WriteQuoted(context, BstrText(v.value.bstr)); return;
    default: RaiseError(context, kErrMismatch); return;
    }
}
