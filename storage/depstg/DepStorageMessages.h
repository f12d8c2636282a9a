// The codes of DepStorage's messages (texts in kvdepstg.rc, each naming the file or
// component concerned).
#pragma once
#include <cstdint>

namespace depstg {
inline constexpr int16_t MessageUnreadable = 1;
inline constexpr int16_t MessageDamaged = 2;
inline constexpr int16_t MessageSectionTooLarge = 3;
inline constexpr int16_t MessageProjectTooLarge = 4;
inline constexpr int16_t MessageNamesAlike = 5;
inline constexpr int16_t MessageCannotSave = 6;
inline constexpr int16_t MessageNoSuchSection = 7;
inline constexpr int16_t MessageSaveSectionTooLarge = 8;
inline constexpr int16_t MessageSaveProjectTooLarge = 9;
}
