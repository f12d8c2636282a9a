// The scanner: source characters to the parser's tokens, with include files and the
// metacommands of the source.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>
#include "Operand.h"

namespace compiler {

class Compiler;

class Scanner {
public:
    explicit Scanner(Compiler& compiler);
    ~Scanner();
    // 0, or the Basic error of a source that cannot be found or opened.
    int16_t OpenSource(const char* name);
    // The next token for the parser, its value in *value; 0 after the end of file.
    int NextToken(ParseValue* value);
    uint32_t Line() const { return line_; }
    const std::string& SourceName() const { return sourceName_; }
    void SetOptionWords(bool on) { optionWords_ = on; }
    void SetTypeMembers(bool on) { typeMembers_ = on; }
    // Inside Begin Dialog ... End Dialog the control names are keywords.
    void SetDialogWords(bool on) { dialogWords_ = on; }
    // Gives the end of file once more (a last line without its line end).
    void PushBackEndOfFile() { eofPending_ = true; }
    // Passes over the rest of a procedure whose head could not be read: the next tokens
    // are the END SUB or END FUNCTION that closes it, or the end of file.
    void SkipToProcedureEnd() { skippingProcedure_ = true; }

private:
    struct Source {
        ZEL_FS_FILE file = nullptr;
        std::string name;
        std::vector<char> buffer;
        size_t position = 0, count = 0;
        uint32_t line = 1;
        bool ended = false;
        bool pendingLf = false;
        bool lastWasCr = false;
    };
    int RawChar();
    int GetChar();
    void UngetChar(int c);
    int16_t OpenFile(const char* name, Source* source, int16_t notFoundCode);
    int ScanToken(ParseValue* value);
    // Whether a token of `length` characters takes one more: a token holds 1023 at most,
    // and one that would grow past that is reported and ends there, the rest of the
    // text being read as the tokens after it.
    bool TokenHasRoom(size_t length);
    int ScanName(ParseValue* value, int first, bool atLineStart);
    int ScanNumber(ParseValue* value, int first);
    int ScanHexOrOctal(ParseValue* value, int radixChar);
    int ScanString(ParseValue* value);
    int ScanDate(ParseValue* value);
    void Metacommand(const std::string& text);
    void SkipToLineEnd();

    Compiler& compiler_;
    std::vector<Source> sources_;   // the main source, then open include files
    std::string sourceName_;
    std::vector<int> pushBack_;
    uint32_t line_ = 1;
    int previous_ = '\n';
    bool eofDelivered_ = false, eofPending_ = false, finished_ = false;
    bool cstrings_ = false;
    std::vector<bool> cstringStack_;
    bool optionWords_ = false, typeMembers_ = false, dialogWords_ = false;
    bool afterDot_ = false;       // a dot came just before: the next name is no keyword
    bool operandEnded_ = false;   // the last token was a name or ')' (a dot after it is a member dot)
    uint32_t pendingLines_ = 0;
    bool skippingProcedure_ = false;
    int pendingToken_ = 0;        // the SUB or FUNCTION after a skipped body's END
};

}  // namespace compiler
