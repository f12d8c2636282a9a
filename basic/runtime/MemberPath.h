// The member path of a late-bound access as the compiler encodes it: name parts and
// argument groups, ended by a 0 byte.
//   name part: byte (name length + 1, at most 41; 0x80 added for an assignment mark),
//              the lower-case name and a 0 byte;
//   argument group: byte 0x40 + count (at most 32); with named arguments 0x80 more and a
//              byte k, then k names written like name parts, for the group's last k
//              arguments from the last backwards.
// One byte after the terminating 0 may ask for a bound of the array the chain gives
// (LBound, UBound); its dimension is then the access's argument pushed before the steps'.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace latebind {

constexpr uint8_t kGroupBit = 0x40;
constexpr uint8_t kNamedBit = 0x80;
constexpr uint8_t kMaxGroupArguments = 32;
constexpr uint8_t kMaxNameBytes = 41;
// The class operand of a DYNBIND instruction whose object comes as a Variant (a variable
// declared As Object): the Variant's value names the class.
constexpr uint16_t kObjectInVariant = 0xFFFF;

enum class PathRequest : uint8_t { Value = 0, LowerBound = 1, UpperBound = 2 };

struct PathStep {
    std::string name;                 // empty: the default member
    bool hasGroup = false;
    uint8_t count = 0;                // arguments of the group
    std::vector<std::string> named;   // names of the group's last arguments, in source order
};

// Splits a path into its steps (a name with the group that follows it, or a group
// alone); false for a path that runs past its bytes or breaks the rules above.
bool ParsePath(const uint8_t* bytes, uint32_t length, std::vector<PathStep>* steps, PathRequest* request = nullptr);

// Appends one step to a path under construction (the caller ends it with a 0 byte);
// false when the name or the group passes its limits.
bool AppendStep(std::vector<uint8_t>* path, const PathStep& step);

}  // namespace latebind
