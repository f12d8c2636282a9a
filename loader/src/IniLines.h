// Changes to kv.ini's text, line by line, the way the platform's profile functions read
// it: section headers and key names match without regard to case or surrounding blanks,
// and every line the change does not concern is kept as it was, whatever its length.
#pragma once
#include <string>
#include <vector>

namespace ini {

// The file's lines, without their line ends. False when it cannot be read whole.
bool ReadLines(const std::string& path, std::vector<std::string>* lines);

// The lines joined with CR LF, each line ended.
std::string JoinLines(const std::vector<std::string>& lines);

// Gives key the value in section: its line is rewritten where the section has it, added
// after the section's last line that is not blank where it has not, and the section is
// added at the end where the file has none.
void SetKey(std::vector<std::string>& lines, const std::string& section, const std::string& key,
            const std::string& value);

// Takes out key's line from section, or every key line of it when key is null (the header
// stays).
void RemoveKeys(std::vector<std::string>& lines, const std::string& section, const char* key);

// Takes out section, its header and all its lines.
void RemoveSection(std::vector<std::string>& lines, const std::string& section);

}
