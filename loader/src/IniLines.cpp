// kv.ini's text changed line by line.
#include "IniLines.h"
#include "IniSections.h"
#include <windows.h>
#include <fstream>

namespace ini {
namespace {

// The name a header line ("[name]") gives its section; false for any other line.
bool IsHeader(const std::string& line, std::string* name) {
    std::string text = Trimmed(line);
    if (text.empty() || text[0] != '[') return false;
    size_t close = text.find(']');
    *name = Trimmed(text.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    return true;
}

// Whether line is key's line: the name before its '=' is key.
bool IsKeyLine(const std::string& line, const std::string& key) {
    size_t equals = line.find('=');
    return equals != std::string::npos && EqualNoCase(Trimmed(line.substr(0, equals)), Trimmed(key));
}

// Keeps the lines drop does not take. drop(line, inside, header) learns whether the line
// lies in section (a header in the section it opens) and whether it is a header.
template <typename Drop>
void Filter(std::vector<std::string>& lines, const std::string& section, Drop drop) {
    std::string name;
    bool inside = false;
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
        bool header = IsHeader(line, &name);
        if (header) inside = EqualNoCase(name, Trimmed(section));
        if (!drop(line, inside, header)) kept.push_back(line);
    }
    lines.swap(kept);
}

}  // namespace

bool ReadLines(const std::string& path, std::vector<std::string>* lines) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    lines->clear();
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines->push_back(line);
    }
    return in.eof() && !in.bad();
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

void SetKey(std::vector<std::string>& lines, const std::string& section, const std::string& key,
            const std::string& value) {
    const std::string line = key + "=" + value;
    std::string name;
    size_t header = lines.size(), lastFilled = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (IsHeader(lines[i], &name)) {
            if (header != lines.size()) break;   // the end of the first section of that name
            if (EqualNoCase(name, Trimmed(section))) header = lastFilled = i;
        } else if (header != lines.size()) {
            if (IsKeyLine(lines[i], key)) {
                lines[i] = line;
                return;
            }
            if (!Trimmed(lines[i]).empty()) lastFilled = i;
        }
    }
    if (header != lines.size()) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastFilled + 1), line);
        return;
    }
    if (!lines.empty() && !Trimmed(lines.back()).empty()) lines.push_back(std::string());
    lines.push_back("[" + section + "]");
    lines.push_back(line);
}

void RemoveKeys(std::vector<std::string>& lines, const std::string& section, const char* key) {
    Filter(lines, section, [key](const std::string& line, bool inside, bool header) {
        return inside && !header && !line.empty() && (!key || IsKeyLine(line, key));
    });
}

void RemoveSection(std::vector<std::string>& lines, const std::string& section) {
    Filter(lines, section, [](const std::string&, bool inside, bool) { return inside; });
}

}  // namespace ini
