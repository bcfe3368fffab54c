#pragma once
// What the on-screen controls report: the joystick's eight directions as a bit set (diagonals are
// the union of two bits), and which action button a button is.

#include "platform/content/EnumNames.h"

namespace dm {

enum class TouchPosition : int {
    NONE = 0,
    UP = 1,
    DOWN = 2,
    RIGHT = 4,
    LEFT = 8,
    RIGHT_UP = 5,
    RIGHT_DOWN = 6,
    LEFT_UP = 9,
    LEFT_DOWN = 10,
};

inline bool HasBit(TouchPosition pos, TouchPosition bit) {
    return (static_cast<int>(pos) & static_cast<int>(bit)) != 0;
}

enum class HandleButon : int { SHOT = 0, MELEE = 1 };
inline EnumNames<HandleButon> NamesOf(HandleButon) {
    return {"HandleButon", {{"SHOT", HandleButon::SHOT}, {"MELEE", HandleButon::MELEE}}};
}

}  // namespace dm
