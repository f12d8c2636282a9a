/*
 * Looks up and rewrites remembered answers in their text form, line by line. AnswerOfLine parses a
 * line and compares section and action without regard to case. RememberedAnswer returns the first
 * match, while WithAnswer drops matching and empty lines and appends the new answer.
 */
#include "PermissionAnswers.h"
#include <windows.h>
#include <sstream>

namespace permission {
namespace {

bool SameText(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }

// The line's answer when it names the action of the section.
std::optional<bool> AnswerOfLine(const std::string& line, const std::string& section, const std::string& action) {
    size_t first = line.find('|');
    size_t last = line.rfind('|');
    // There must be two separate bars and exactly one character after the last: in "a|b|1" the
    // last bar is at 3 and the size is 5.
    if (first == std::string::npos || last == first || last + 2 != line.size()) return std::nullopt;
    if (!SameText(line.substr(0, first), section) || !SameText(line.substr(first + 1, last - first - 1), action))
        return std::nullopt;
    return line[last + 1] == '1';
}

}  // namespace

std::optional<bool> RememberedAnswer(const std::string& answers, const std::string& section, const std::string& action) {
    std::istringstream lines(answers);
    for (std::string line; std::getline(lines, line);)
        if (std::optional<bool> answer = AnswerOfLine(line, section, action)) return answer;
    return std::nullopt;
}

std::string WithAnswer(const std::string& answers, const std::string& section, const std::string& action, bool allowed) {
    std::string kept;
    std::istringstream lines(answers);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && !AnswerOfLine(line, section, action)) kept += line + "\n";
    return kept + section + "|" + action + "|" + (allowed ? "1" : "0") + "\n";
}

}  // namespace permission
