/*
 * Checks a component name in one walk that answers with the code of the first offence, and asks
 * the Loader about built-in classes only once the spelling has passed.
 */
#include "ComponentName.h"

namespace formcomp {
namespace {
struct Reserved {
    char character;
    int16_t code;
};
constexpr Reserved kReserved[] = {{' ', 101}, {'|', 102}, {'.', 103}, {'{', 104}, {'}', 105}};
constexpr int kMaxLength = int(kMaxComponentName);

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsNameCharacter(char c) { return IsLetter(c) || (c >= '0' && c <= '9') || c == '_'; }
}  // namespace

int16_t ValidateComponentName(const char* name, Loader* loader) {
    if (!name || !*name) return 100;
    for (int i = 0; name[i]; ++i) {
        for (const Reserved& reserved : kReserved)
            if (name[i] == reserved.character) return reserved.code;
        if (i == 0 ? !IsLetter(name[i]) : !IsNameCharacter(name[i])) return 107;
        // Index 31 is the 32nd character: 31 letters pass and 32 answer 106, unless that 32nd
        // character is itself refused by the tests above.
        if (i == kMaxLength) return 106;
    }
    char value[256];
    if (loader && loader->ReadProfileString("builtins", name, value, sizeof value) == KvOk) return -1;
    return 0;
}

std::string NameOf(KvComponent* component) {
    const char* name = nullptr;
    if (component) component->GetName(&name, 0);
    return name ? name : "";
}

}  // namespace formcomp
