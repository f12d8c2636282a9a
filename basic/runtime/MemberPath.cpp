// Reading and writing the member paths of late-bound accesses (one encoding shared by
// the compiler that writes them and the interpreter that walks them).
#include "MemberPath.h"

namespace latebind {

namespace {

// The caller must ensure that *at is below length. The low six bits count the name and its 0 byte,
// so "name" is stored with 5 and moves the position on by 6; masking drops the assignment mark.
bool ReadName(const uint8_t* bytes, uint32_t length, uint32_t* at, std::string* name) {
    uint8_t b = bytes[*at] & 0x3F;
    if (b == 0 || b > kMaxNameBytes || *at + 1 + b > length) return false;
    const char* text = reinterpret_cast<const char*>(bytes + *at + 1);
    if (text[b - 1] != 0) return false;
    name->assign(text, b - 1);
    *at += 1 + b;
    return true;
}

void WriteName(std::vector<uint8_t>* path, const std::string& name, uint8_t mark) {
    path->push_back(static_cast<uint8_t>((name.size() + 1) | mark));
    // Only ASCII letters are folded, so the bytes do not depend on the locale.
    for (char c : name) path->push_back(static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    path->push_back(0);
}

}  // namespace

// The bytes 05 "name" 00 42 00 give one step, "name" with a group of two arguments, and the
// request Value. On failure, steps may already hold the parts read so far.
bool ParsePath(const uint8_t* bytes, uint32_t length, std::vector<PathStep>* steps, PathRequest* request) {
    steps->clear();
    if (request) *request = PathRequest::Value;
    uint32_t at = 0;
    while (at < length && bytes[at] != 0) {
        PathStep step;
        if (!(bytes[at] & kGroupBit)) {
            if (!ReadName(bytes, length, &at, &step.name)) return false;
            // A name must be followed by at least a group or the terminating 0.
            if (at >= length) return false;
        }
        if (bytes[at] & kGroupBit) {
            uint8_t b = bytes[at++];
            step.hasGroup = true;
            step.count = b & 0x3F;
            // Six bits can hold up to 63, so the limit of 32 needs its own test.
            if (step.count > kMaxGroupArguments) return false;
            if (b & kNamedBit) {
                if (at >= length) return false;
                uint8_t named = bytes[at++];
                if (named > step.count) return false;
                // Written from the last argument backwards; kept in source order.
                step.named.resize(named);
                for (uint8_t i = named; i-- > 0;) {
                    if (at >= length || (bytes[at] & kGroupBit) || !ReadName(bytes, length, &at, &step.named[i]))
                        return false;
                }
            }
        }
        steps->push_back(std::move(step));
    }
    if (at >= length) return false;   // the terminating 0 is part of the path
    // Without a byte after the terminator the request stays Value; a byte above 2 fails the parse.
    if (at + 1 < length && request) {
        uint8_t asked = bytes[at + 1];
        if (asked > static_cast<uint8_t>(PathRequest::UpperBound)) return false;
        *request = static_cast<PathRequest>(asked);
    }
    return true;
}

bool AppendStep(std::vector<uint8_t>* path, const PathStep& step) {
    // All limits are checked before the first byte is written, so a refused step leaves the path
    // unchanged. A name may have 40 characters, as its 0 byte counts towards the 41.
    if (step.name.size() + 1 > kMaxNameBytes || step.count > kMaxGroupArguments || step.named.size() > step.count)
        return false;
    for (const std::string& n : step.named)
        if (n.size() + 1 > kMaxNameBytes || n.empty()) return false;
    if (!step.name.empty()) WriteName(path, step.name, 0);
    if (!step.hasGroup) return true;
    uint8_t b = static_cast<uint8_t>(kGroupBit | step.count | (step.named.empty() ? 0 : kNamedBit));
    path->push_back(b);
    if (!step.named.empty()) {
        path->push_back(static_cast<uint8_t>(step.named.size()));
        // Last name first, the order in which ParsePath fills its list from the end.
        for (size_t i = step.named.size(); i-- > 0;) WriteName(path, step.named[i], 0);
    }
    return true;
}

}  // namespace latebind
