// The texts the plug-in derives from a page: the component path of an embed's
// attributes, a project's name and origin from its URL, and whether a script may send
// the browser to a URL.
#pragma once
#include <string>

namespace npelvnx {

// The longest attribute value a page may give for "src" or "form".
constexpr size_t kMaxAttributeLength = 2048;

// The component path an embed's attributes name: "src" gives the project (its last path
// element without its 4-character extension), "form" appends "|" and the form. Names
// are compared without regard to case; other attributes are ignored. False when a value
// used is longer than kMaxAttributeLength.
bool ComponentPathFrom(int count, const char* const* names, const char* const* values, std::string* path);

// The project part of a component path: up to its first "|".
std::string ProjectOfPath(const std::string& path);

// The project name of a full-page document: the URL after its last "/", without its last
// 4 characters.
std::string ProjectNameOfUrl(const std::string& url);

// Where a project came from: "Local Files" for a file URL, the host (with any port) of an
// http URL; false when the URL has no recordable origin.
bool OriginOfUrl(const std::string& url, std::string* origin);
constexpr const char* kLocalFilesOrigin = "Local Files";

// Whether a script may have the browser load the URL: http, https and ftp always, file
// only for a project that came from local files; nothing else (script URLs above all).
bool NavigationAllowed(const std::string& url, bool localOrigin);

}  // namespace npelvnx
