/*
 * Turns attribute values and URLs into the short texts the plug-in works with, and decides which
 * URLs a script may open. The functions keep no state and only cut or compare strings, so they can
 * be called in any order. Results that can fail are reported by a bool and written through a
 * pointer, and the host services use the URL check together with the origin recorded for a
 * project.
 */
#include "EmbedText.h"
#include <cctype>
#include <cstring>

namespace npelvnx {
namespace {
// The loop stops at the shorter text's end, so the last comparison accepts only texts that end
// together: "src" against "srcx" compares the terminator with 'x' and fails.
bool SameText(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

// Only the text is lowered, so the prefix must be given in lower case.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
    size_t length = std::strlen(prefix);
    if (text.size() < length) return false;
    for (size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// The text without its last 4 characters (the extension); shorter texts stay whole.
std::string WithoutExtension(const std::string& text) { return text.size() < 4 ? text : text.substr(0, text.size() - 4); }
}  // namespace

// With src "shop/orders.abc" and form "Main" in that order, the path becomes "orders" and then
// "orders|Main". After a false return the path may hold a partial result.
bool ComponentPathFrom(int count, const char* const* names, const char* const* values, std::string* path) {
    path->clear();
    for (int i = 0; i < count; ++i) {
        const char* name = names ? names[i] : nullptr;
        const char* value = values ? values[i] : nullptr;
        if (!name || !value) continue;
        const bool isSource = SameText(name, "src"), isForm = SameText(name, "form");
        if (!isSource && !isForm) continue;
        std::string text(value);
        if (text.size() > kMaxAttributeLength) return false;
        if (isSource) {
            // The last path element, whichever separator comes last.
            size_t cut = text.find_last_of("\\/");
            *path = WithoutExtension(cut == std::string::npos ? text : text.substr(cut + 1));
        } else {
            *path += "|" + text;
        }
    }
    return true;
}

// Without a "|" find gives npos, and substr then returns the whole path.
std::string ProjectOfPath(const std::string& path) { return path.substr(0, path.find('|')); }

std::string ProjectNameOfUrl(const std::string& url) {
    size_t slash = url.find_last_of('/');
    return WithoutExtension(slash == std::string::npos ? url : url.substr(slash + 1));
}

bool OriginOfUrl(const std::string& url, std::string* origin) {
    if (StartsWithNoCase(url, "file")) {
        *origin = kLocalFilesOrigin;
        return true;
    }
    if (!StartsWithNoCase(url, "http")) return false;
    size_t first = url.find('/');
    if (first == std::string::npos || first + 1 >= url.size() || url[first + 1] != '/') return false;
    size_t hostStart = first + 2;
    size_t hostEnd = url.find('/', hostStart);
    if (hostEnd == std::string::npos) return false;
    *origin = url.substr(hostStart, hostEnd - hostStart);
    return true;
}

bool NavigationAllowed(const std::string& url, bool localOrigin) {
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x20 || c == ' ' || c == '"') return false;
    for (const char* scheme : {"http://", "https://", "ftp://"})
        if (StartsWithNoCase(url, scheme)) return true;
    return localOrigin && StartsWithNoCase(url, "file:");
}

}  // namespace npelvnx
