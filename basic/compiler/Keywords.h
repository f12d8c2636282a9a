// The keyword table of the scanner: every reserved word with its parser token and the
// groups that enable it.
#pragma once
#include <cstdint>

namespace compiler {

enum KeywordGroup : uint8_t {
    kGroupAlways = 0,
    kGroupDollar = 1,     // may carry a $ suffix
    kGroupDialog = 2,     // keywords only inside dialog definitions
    kGroupOption = 4,     // keywords only inside OPTION statements
    kGroupEmit = 8,       // only when the instance has an emit callback
};

struct Keyword {
    const char* name;     // lower case
    int token;
    uint8_t groups;
};

// The keyword of a name (without its suffix), compared without regard to case; null when none.
const Keyword* FindKeyword(const char* name, size_t length);
// Number of records of the table.
size_t KeywordCount();

}  // namespace compiler
