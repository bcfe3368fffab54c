#pragma once
// The game's on-screen controls as the keyboard and game controllers reach them: the roles that
// scene data marks controls with (VirtualFingerTarget "role"), and the desktop key map.
//
//   Joystick  arrows / WASD (two keys give a diagonal), d-pad, left stick
//   Shoot     J, controller A or X, right trigger
//   Melee     K, controller B, left trigger
//   Pause     Escape, controller Start: a finger lands on the control in one frame and lifts in the
//             next; without a marked control, on the "Pause" button of the gameplay screen

#include <vector>

#include "platform/input/Input.h"

namespace dm {

struct GameControls {
    static constexpr ControlRole Joystick{0}, Shoot{1}, Melee{2}, Pause{3};

    // Names the roles for content files.
    static void NameRoles();
    static std::vector<ControlBinding> KeyMap();
};

}  // namespace dm
