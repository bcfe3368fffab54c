#include "core/GameControls.h"

namespace dm {

namespace {
// A stick pushed less than this is at rest; a trigger pulled more than this is pressed.
constexpr float kStickDeadZone = 0.4f;
constexpr float kTriggerPressed = 0.5f;
}  // namespace

void GameControls::NameRoles() {
    NameControlRoles({{"Joystick", Joystick}, {"Shoot", Shoot}, {"Melee", Melee}, {"Pause", Pause}});
}

std::vector<ControlBinding> GameControls::KeyMap() {
    using B = ControlBinding;
    using In = ControlInput;
    using K = KeyCode;
    using P = PadButton;
    using A = PadAxis;
    return {
        B::Steer(Joystick, {0, -1},
                 {In::Key(K::Up), In::Key(K::W), In::Pad(P::DpadUp), In::Axis(A::LeftY, -kStickDeadZone)}),
        B::Steer(Joystick, {0, 1},
                 {In::Key(K::Down), In::Key(K::S), In::Pad(P::DpadDown), In::Axis(A::LeftY, kStickDeadZone)}),
        B::Steer(
            Joystick, {-1, 0},
            {In::Key(K::Left), In::Key(K::A), In::Pad(P::DpadLeft), In::Axis(A::LeftX, -kStickDeadZone)}),
        B::Steer(
            Joystick, {1, 0},
            {In::Key(K::Right), In::Key(K::D), In::Pad(P::DpadRight), In::Axis(A::LeftX, kStickDeadZone)}),
        B::Hold(Shoot,
                {In::Key(K::J), In::Pad(P::A), In::Pad(P::X), In::Axis(A::RightTrigger, kTriggerPressed)}),
        B::Hold(Melee, {In::Key(K::K), In::Pad(P::B), In::Axis(A::LeftTrigger, kTriggerPressed)}),
        // Without a marked control, the gameplay screen's "Pause" button.
        B::Tap(Pause, {In::Key(K::Escape), In::Pad(P::Start)}, "Pause"),
    };
}

}  // namespace dm
