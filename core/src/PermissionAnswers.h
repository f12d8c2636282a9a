// The answers a user gave to refused actions of one project, kept as the text of its
// preference entry: one line "section|action|1" or "section|action|0" per action.
#pragma once
#include <optional>
#include <string>

namespace permission {

// The remembered answer for the action of the section (true allowed), or none.
std::optional<bool> RememberedAnswer(const std::string& answers, const std::string& section, const std::string& action);

// The answers with this one set (an earlier answer for the same action replaced).
std::string WithAnswer(const std::string& answers, const std::string& section, const std::string& action, bool allowed);

}  // namespace permission
