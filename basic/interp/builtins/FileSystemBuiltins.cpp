// The built-ins that work on names of files, directories and drives: Dir, Kill, Name,
// MkDir, RmDir, ChDir, ChDrive, CurDir, FileCopy, FileLen, FileDateTime, GetAttr, SetAttr.
#include <direct.h>
#include <cctype>
#include <vector>
#include "BuiltinSupport.h"
#include "DataTypes.h"
#include "DialogFunction.h"
#include "DialogRun.h"
#include "FileBuiltins.h"
#include "FileNumberTable.h"
#include "FileSearch.h"
#include "FileNameParts.h"
#include "SerialDate.h"

namespace {

// Carries out Basic's file, directory and drive statements and functions on top of the Win32 and C
// runtime calls. Arguments come in as string descriptors, are turned into std::string and checked,
// and only then reach the system; a failing system call becomes a Basic error on the calling
// context. Functions that return text or a variant run a shared helper first and afterwards ask
// ErrorRaised whether its empty result means failure. The Dir entry points share one search record
// in the thread state, so a call with a pattern must come before the calls that continue it.
constexpr DWORD kCopyBlock = 4096;
constexpr uint8_t kSettableAttributes = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;
// The directory bit can be read but not set: GetAttr may report it, while SetAttr refuses it.
constexpr uint8_t kReportedAttributes = kSettableAttributes | kAttrDirectory;

// A null descriptor reads as empty text, so the callers need only one test for a missing argument.
std::string Text(ZEL_STRING_DESCR* d) { return d ? std::string(TextOf(d)) : std::string(); }
bool HasWildcard(const std::string& s) { return s.find_first_of("?*") != std::string::npos; }

// The split pattern, checked and with its drive ready; the error, or 0.
int16_t CheckPattern(const std::string& pattern, FileNameParts* parts) {
    // Whatever code the split fails with, the caller sees kErrBadFileName.
    if (SplitFileName(pattern.c_str(), parts) != 0) return kErrBadFileName;
    // A zero drive means the pattern names none, and then no readiness check is made.
    return parts->drive ? CheckDriveReady(parts->drive) : 0;
}

// The common start of FileLen, GetAttr and SetAttr: a name without wildcards.
bool PlainName(zelContext* context, const std::string& name) {
    // Raises the error itself, so a caller that gets false just returns its default value.
    if (name.empty()) { RaiseNotFound(context, name); return false; }
    if (HasWildcard(name)) { RaiseError(context, kErrBadFileName); return false; }
    return true;
}

// A Basic thread that serves a dialog function shares the Dir search of the thread that
// opened the dialog, and that one of whoever opened its own: the outermost thread's.
zelContext* OutermostContext(zelContext* context) {
    // The hop limit ends the walk even if the contexts should form a ring; a dialog whose context
    // is the current one stops it at once.
    for (int hops = 0; hops < 64; ++hops) {
        ActiveDialog* opened = ServedDialogOf(context);
        if (!opened || !opened->context || opened->context == context) break;
        context = opened->context;
    }
    return context;
}

// Starts a search when withPattern is true and otherwise steps the one under way. Empty text comes
// back both when no name is left and after an error, so callers must ask ErrorRaised to tell the
// two apart.
std::string DirNext(zelContext* context, ZEL_STRING_DESCR* pattern, int32_t attributes, bool withPattern) {
    // A reference, not a copy: the search position has to outlive this call for the next one to
    // continue from it.
    FindRecord& r = ThreadStateOf(OutermostContext(context)).dirSearch;
    int found = 1;
    if (withPattern) {
        std::string p = Text(pattern);
        if (p.empty()) p = "*.*";
        else if (p.back() == '\\' || p.back() == '/') p += "*.*";
        FileNameParts parts;
        // Checked before the old search is closed, so a bad pattern leaves that search usable.
        if (int16_t e = CheckPattern(p, &parts)) { RaiseError(context, e); return {}; }
        CloseFileSearch(&r);
        found = FindFirstFileRecord(p, static_cast<uint16_t>(attributes), &r);
    } else {
        // An empty name marks that no search is under way, either because none was started or
        // because the last one ran out.
        if (r.name.empty()) { RaiseError(context, kErrIllegalCall); return {}; }
        found = FindNextFileRecord(&r);
        if (found != 0) CloseFileSearch(&r);
    }
    // Clearing the record empties its name. The call that runs out thus returns empty text without
    // an error, and a further call without a pattern raises kErrIllegalCall.
    if (found != 0) { CloseFileSearch(&r); r = FindRecord{}; return {}; }
    return r.name;
}

int16_t MkDirError(DWORD code, const std::string& path) {
    FindRecord info;
    switch (code) {
    case ERROR_PATH_NOT_FOUND: return kErrPathNotFound;
    case ERROR_ALREADY_EXISTS: case ERROR_FILE_EXISTS:
        // When the name is taken, GetFileInfo decides: 0 from it gives kErrPathFileAccess, while
        // any other result gives 0, and MkDirStatement then ends without an error.
        return GetFileInfo(path, &info) == 0 ? kErrPathFileAccess : 0;   // an existing directory is fine
    default: return kErrOperatingSystem;
    }
}

int16_t RmDirError(DWORD code) {
    switch (code) {
    // A directory that is in use is reported in the same way as one that does not exist.
    case ERROR_PATH_NOT_FOUND: case ERROR_FILE_NOT_FOUND: case ERROR_SHARING_VIOLATION: return kErrPathNotFound;
    case ERROR_ACCESS_DENIED: case ERROR_DIR_NOT_EMPTY: case ERROR_DIRECTORY: return kErrPathFileAccess;
    default: return kErrOperatingSystem;
    }
}

int16_t NameError(DWORD code, bool bothNamed) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND: return kErrFileNotFound;
    // With both names given the error is kErrBadFileName; if either is empty it is
    // kErrPathNotFound.
    case ERROR_PATH_NOT_FOUND: return bothNamed ? kErrBadFileName : kErrPathNotFound;
    case ERROR_NOT_SAME_DEVICE: return kErrDifferentDrive;
    case ERROR_ALREADY_EXISTS: case ERROR_FILE_EXISTS: return kErrFileExists;
    // Other system codes stay recognisable by an offset: access denied, code 5, becomes 2005.
    default: return static_cast<int16_t>(2000 + code);
    }
}

// Copies the whole source; 0, or the error after both files are closed.
int16_t CopyFileBlocks(HANDLE source, HANDLE target) {
    std::vector<char> block(kCopyBlock);
    for (;;) {
        DWORD got = 0, written = 0;
        if (!ReadFile(source, block.data(), kCopyBlock, &got, nullptr)) return kErrPathFileAccess;
        // A read of zero bytes skips the write; a write that stores fewer bytes than asked counts
        // as a full disk.
        if (got && (!WriteFile(target, block.data(), got, &written, nullptr) || written != got)) return kErrDiskFull;
        // A short block marks the end of the source. A file of 10000 bytes takes reads of 4096,
        // 4096 and 1808; one of exactly 8192 needs a third read, which gets 0.
        if (got < kCopyBlock) return 0;
    }
}

}  // namespace

ZEL_STRING_DESCR DirString(zelContext* c, ZEL_STRING_DESCR* pattern, int32_t attributes) {
    std::string name = DirNext(c, pattern, attributes, true);
    // A search without a match still gives a proper empty string result; the blank descriptor is
    // kept for a raised error.
    return ErrorRaised(c) ? ZEL_STRING_DESCR{} : StringResult(c, name);
}
ZEL_STRING_DESCR DirNextString(zelContext* c) {
    std::string name = DirNext(c, nullptr, 0, false);
    return ErrorRaised(c) ? ZEL_STRING_DESCR{} : StringResult(c, name);
}
ZEL_VARIANT* DirNextVariant(ZEL_VARIANT* result, zelContext* c) {
    std::string name = DirNext(c, nullptr, 0, false);
    // An error leaves the variant Empty, whereas the end of the search gives a string variant with
    // no text.
    return ErrorRaised(c) ? VariantResult(result, kVtEmpty) : VariantStringResult(c, result, name);
}
ZEL_VARIANT* DirVariant(ZEL_VARIANT* result, zelContext* c, ZEL_STRING_DESCR* pattern, int32_t attributes) {
    std::string name = DirNext(c, pattern, attributes, true);
    return ErrorRaised(c) ? VariantResult(result, kVtEmpty) : VariantStringResult(c, result, name);
}

void KillStatement(zelContext* context, ZEL_STRING_DESCR* patternText) {
    std::string pattern = Text(patternText);
    // Unlike Dir, an empty pattern does not stand for every file here; it is refused before the
    // search can match anything.
    if (pattern.empty()) { RaiseNotFound(context, ""); return; }
    FileNameParts parts;
    if (int16_t e = CheckPattern(pattern, &parts)) { RaiseError(context, e); return; }
    FindRecord r;
    if (FindFirstFileRecord(pattern, 0, &r) != 0) { RaiseNotFound(context, pattern); return; }
    // The search returns bare names, so drive and directory are put back in front. They are joined
    // without a separator, which means parts.directory has to bring its own.
    std::string prefix = parts.drive ? std::string(1, parts.drive) + ":" + parts.directory : parts.directory;
    FileTable& table = FileTableOf(context);
    int16_t error = 0;
    do {
        char full[256];
        if ((error = GetFullFileName((prefix + r.name).c_str(), full, sizeof full)) != 0) break;
        // An open file stops the statement at that point; the matches before it are already
        // deleted and stay so.
        if (IsOpenUnderAnyNumber(table, full)) { error = kErrFileAlreadyOpen; break; }
        QuietFileErrors quiet;
        // A file that vanished between the search and the delete counts as deleted.
        if (!DeleteFileA(full) && GetLastError() != ERROR_FILE_NOT_FOUND) { error = kErrPathFileAccess; break; }
    } while (FindNextFileRecord(&r) == 0);
    // Every break in the loop leads here, so the search handle is released on failure as well.
    CloseFileSearch(&r);
    if (error == kErrFileNotFound) RaiseNotFound(context, pattern);
    else if (error) RaiseError(context, error);
}

void MkDirStatement(zelContext* context, ZEL_STRING_DESCR* pathText) {
    std::string path = Text(pathText);
    QuietFileErrors quiet;
    if (CreateDirectoryA(path.c_str(), nullptr)) return;
    // The system code is fetched before MkDirError runs, since the GetFileInfo call in there could
    // replace it.
    if (int16_t e = MkDirError(GetLastError(), path)) RaiseError(context, e);
}

void RmDirStatement(zelContext* context, ZEL_STRING_DESCR* pathText) {
    std::string path = Text(pathText);
    QuietFileErrors quiet;
    if (!RemoveDirectoryA(path.c_str())) RaiseError(context, RmDirError(GetLastError()));
}

void NameStatement(zelContext* context, ZEL_STRING_DESCR* oldText, ZEL_STRING_DESCR* newText) {
    std::string from = Text(oldText), to = Text(newText);
    QuietFileErrors quiet;
    if (MoveFileA(from.c_str(), to.c_str())) return;   // a change of letter case alone is a success too
    int16_t error = NameError(GetLastError(), !from.empty() && !to.empty());
    if (error == kErrFileNotFound) RaiseNotFound(context, from);
    else RaiseError(context, error);
}

void ChDirStatement(zelContext* context, ZEL_STRING_DESCR* pathText) {
    std::string path = Text(pathText);
    bool driveOnly = path.size() == 2 && path[1] == ':';
    if (path.empty() || path[0] == ' ' || driveOnly || _chdir(path.c_str()) != 0) RaiseError(context, kErrPathNotFound);
}

void ChDriveStatement(zelContext* context, ZEL_STRING_DESCR* driveText) {
    std::string drive = Text(driveText);
    // Empty text leaves the current drive as it is and raises nothing.
    if (drive.empty()) return;
    if (!isalpha(static_cast<unsigned char>(drive[0]))) { RaiseError(context, kErrIllegalCall); return; }
    char here[MAX_PATH];
    if (_getcwd(here, sizeof here)) _chdir(here);   // remembered for a later return to this drive
    // Only the first character counts, in either case. _chdrive numbers drives from 1, so c gives
    // 'C' - 'A' + 1 = 3.
    if (_chdrive(toupper(static_cast<unsigned char>(drive[0])) - 'A' + 1) != 0) RaiseError(context, kErrDeviceUnavailable);
}

namespace {
std::string CurrentDirectoryOf(zelContext* context, ZEL_STRING_DESCR* driveText) {
    std::string drive = Text(driveText);
    if (!drive.empty()) {
        // Characters before the colon must be letters, but the last character of the text is not
        // tested here. So 1: raises kErrIllegalCall, while a lone 1 passes and fails below with
        // kErrDeviceUnavailable.
        for (size_t i = 0; i + 1 < drive.size() && drive[i] != ':'; ++i)
            if (!isalpha(static_cast<unsigned char>(drive[i]))) { RaiseError(context, kErrIllegalCall); return {}; }
    } else {
        // _getdrive counts A as 1, so 3 becomes C.
        drive = std::string(1, char('A' + _getdrive() - 1));
    }
    // Cuts at the first colon and adds one back, which makes C, C: and C:\WORK all end as C:.
    drive = drive.substr(0, drive.find(':')) + ":";
    for (char& c : drive) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    // Anything other than one letter and a colon, such as AB:, gets -1. Values below 1 must not
    // reach _getdcwd, because it takes 0 as the default drive.
    int number = drive.size() == 2 && isalpha(static_cast<unsigned char>(drive[0])) ? drive[0] - 'A' + 1 : -1;
    char directory[MAX_PATH];
    if (number < 1 || !_getdcwd(number, directory, sizeof directory)) { RaiseError(context, kErrDeviceUnavailable); return {}; }
    std::string path = directory;
    size_t colon = path.find(':');
    std::string rest = colon == std::string::npos ? path : path.substr(colon + 1);
    if (rest.size() > 1 && (rest.back() == '\\' || rest.back() == '/')) rest.pop_back();
    return drive + rest;
}
}  // namespace

ZEL_STRING_DESCR CurDirString(zelContext* c, ZEL_STRING_DESCR* drive) {
    std::string path = CurrentDirectoryOf(c, drive);
    return ErrorRaised(c) ? ZEL_STRING_DESCR{} : StringResult(c, path);
}
ZEL_VARIANT* CurDirVariant(ZEL_VARIANT* result, zelContext* c, ZEL_STRING_DESCR* drive) {
    std::string path = CurrentDirectoryOf(c, drive);
    return ErrorRaised(c) ? VariantResult(result, kVtEmpty) : VariantStringResult(c, result, path);
}

void FileCopyStatement(zelContext* context, ZEL_STRING_DESCR* sourceText, ZEL_STRING_DESCR* targetText) {
    std::string source = Text(sourceText), target = Text(targetText);
    if (source.empty()) { RaiseNotFound(context, ""); return; }
    if (target.empty()) { RaiseNotFound(context, ""); return; }
    // Asked before either file is opened, so a refusal leaves an existing target untouched.
    if (!HostAllows(context, kSecurityChangeFiles)) { RaiseError(context, kErrPermission); return; }
    QuietFileErrors quiet;
    // Sharing for read and write lets a source be copied while others hold it open for writing.
    HANDLE in = CreateFileA(source.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in == INVALID_HANDLE_VALUE) { RaiseNotFound(context, source); return; }
    // Share mode 0 clashes with the handle already open on the source, so copying a file onto
    // itself fails here before CREATE_ALWAYS can empty it.
    HANDLE out = CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) { CloseHandle(in); RaiseError(context, kErrPermission); return; }
    int16_t error = CopyFileBlocks(in, out);
    // CopyFileBlocks leaves both handles open. The target must be closed before the delete below,
    // which its exclusive share mode would otherwise block.
    CloseHandle(in);
    CloseHandle(out);
    if (error) {
        DeleteFileA(target.c_str());   // never leave a truncated copy that looks complete
        RaiseError(context, error);
    }
}

int32_t FileLenFunction(zelContext* context, ZEL_STRING_DESCR* nameText) {
    std::string name = Text(nameText);
    if (!PlainName(context, name)) return 0;
    FindRecord r;
    // The size comes from the directory search, so the file itself is never opened.
    if (FindFirstFileRecord(name, 0, &r) != 0) { RaiseNotFound(context, name); return 0; }
    CloseFileSearch(&r);
    return static_cast<int32_t>(r.size);
}

ZEL_VARIANT* FileDateTimeFunction(ZEL_VARIANT* result, zelContext* context, ZEL_STRING_DESCR* nameText) {
    std::string name = Text(nameText);
    // Set first, so that each early return hands back a valid Empty variant.
    VariantResult(result, kVtEmpty);
    if (name.empty()) { RaiseNotFound(context, name); return result; }
    FindRecord r;
    // There is no wildcard test as in FileLen; the text goes to the search as it stands, and the
    // first match supplies the time.
    if (FindFirstFileRecord(name, 0, &r) != 0) { RaiseNotFound(context, name); return result; }
    CloseFileSearch(&r);
    SYSTEMTIME t;
    // This call only splits the value into fields and applies no time zone, so the date stays in
    // the zone localWriteTime is held in.
    FileTimeToSystemTime(&r.localWriteTime, &t);
    double serial = 0;
    BuildDate(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, &serial);
    VariantResult(result, kVtDate)->value.r8 = serial;
    return result;
}

int32_t GetAttrFunction(zelContext* context, ZEL_STRING_DESCR* nameText) {
    std::string name = Text(nameText);
    if (!PlainName(context, name)) return 0;
    QuietFileErrors quiet;
    DWORD attributes = GetFileAttributesA(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) { RaiseNotFound(context, name); return 0; }
    // Bits outside the mask are dropped, so a file marked only FILE_ATTRIBUTE_NORMAL gives 0.
    return static_cast<int32_t>(attributes & kReportedAttributes);
}

void SetAttrStatement(zelContext* context, ZEL_STRING_DESCR* nameText, int32_t attributes) {
    std::string name = Text(nameText);
    if (!PlainName(context, name)) return;
    // Refuses the directory bit, unknown bits and negative numbers, whose sign bit lies outside
    // the mask.
    if (attributes & ~int32_t(kSettableAttributes)) { RaiseError(context, kErrIllegalCall); return; }
    if (!HostAllows(context, kSecurityChangeFiles)) { RaiseError(context, kErrPermission); return; }
    QuietFileErrors quiet;
    // Zero asks for all attributes to be cleared, which Windows expresses as
    // FILE_ATTRIBUTE_NORMAL.
    DWORD value = attributes ? DWORD(attributes) : FILE_ATTRIBUTE_NORMAL;
    if (!SetFileAttributesA(name.c_str(), value)) RaiseNotFound(context, name);
}
