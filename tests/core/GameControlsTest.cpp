/*
 * Checks that keys and controller inputs act as a finger on the touch layout. A small scene places
 * the controls and installs the game's key map; each case feeds its input, steps the scene and
 * compares the log of pointer events with the control expected to hear them. For the joystick the
 * position of the touch is checked as well.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/GameControls.h"
#include "platform/ui/UiFixture.h"

using namespace dm;
using namespace dm::test;

namespace {

// The three marked controls of the touch layout and the gameplay screen's "Pause" button, which the
// key map presses by name.
struct GameControlsScene : UiScene {
    // The layout's y runs upwards and the screen's downwards, so 200 from the bottom is 520 from
    // the top.
    SceneObject* joystick = Control("Joystick", 200, 200, 300, 300);  // centred on screen (200, 520)
    SceneObject* shoot = Control("Shoot", 1080, 50, 150, 150);
    SceneObject* melee = Control("Melee", 900, 50, 150, 150);
    SceneObject* pause = Control("Pause", 1180, 620, 80, 80);
    // Roles and key map are set before the first Step, so an input fed after construction finds
    // its control.
    GameControlsScene() {
        joystick->GetComponent<RectTransform>()->pivot = {0.5f, 0.5f};  // a joystick's position is its centre
        joystick->AddComponent<VirtualFingerTarget>()->role = GameControls::Joystick;
        shoot->AddComponent<VirtualFingerTarget>()->role = GameControls::Shoot;
        melee->AddComponent<VirtualFingerTarget>()->role = GameControls::Melee;
        input().SetControls(GameControls::KeyMap());
        Step();
    }
};

TEST(GameControlsTest, KeysAndControllersPressTheControlsTheyAreMappedTo) {
    struct Case {
        const char* what;
        std::function<void(Input&)> press;
        const char* control;  // the one that hears the finger land, or none
        // In screen space, where y grows downwards: up is (0, -1).
        Vec2 direction;       // Joystick: where the finger goes from the centre
    };
    // The stick cases lie on both sides of the dead zone: 0.7 moves the joystick and 0.3 does
    // nothing. Two arrows together give one diagonal of length 1, about (0.71, 0.71).
    const std::vector<Case> cases = {
        {"up arrow", [](Input& in) { in.OnKey(KeyCode::Up, true); }, "Joystick", {0, -1}},
        {"W", [](Input& in) { in.OnKey(KeyCode::W, true); }, "Joystick", {0, -1}},
        {"S", [](Input& in) { in.OnKey(KeyCode::S, true); }, "Joystick", {0, 1}},
        {"A", [](Input& in) { in.OnKey(KeyCode::A, true); }, "Joystick", {-1, 0}},
        {"right arrow and down arrow",
         [](Input& in) {
             in.OnKey(KeyCode::Right, true);
             in.OnKey(KeyCode::Down, true);
         },
         "Joystick", Vec2{1, 1}.Normalized()},
        {"d-pad left", [](Input& in) { in.OnPadButton(0, PadButton::DpadLeft, true); }, "Joystick", {-1, 0}},
        {"left stick right", [](Input& in) { in.OnPadAxis(0, PadAxis::LeftX, 0.7f); }, "Joystick", {1, 0}},
        {"left stick barely pushed", [](Input& in) { in.OnPadAxis(0, PadAxis::LeftX, 0.3f); }, nullptr, {}},
        {"J", [](Input& in) { in.OnKey(KeyCode::J, true); }, "Shoot", {}},
        {"controller X", [](Input& in) { in.OnPadButton(0, PadButton::X, true); }, "Shoot", {}},
        {"right trigger", [](Input& in) { in.OnPadAxis(0, PadAxis::RightTrigger, 0.8f); }, "Shoot", {}},
        {"K", [](Input& in) { in.OnKey(KeyCode::K, true); }, "Melee", {}},
        {"controller B", [](Input& in) { in.OnPadButton(0, PadButton::B, true); }, "Melee", {}},
        {"left trigger", [](Input& in) { in.OnPadAxis(0, PadAxis::LeftTrigger, 0.8f); }, "Melee", {}},
        {"Escape", [](Input& in) { in.OnKey(KeyCode::Escape, true); }, "Pause", {}},
        {"controller Start", [](Input& in) { in.OnPadButton(0, PadButton::Start, true); }, "Pause", {}},
        {"Q", [](Input& in) { in.OnKey(KeyCode::Q, true); }, nullptr, {}},
    };
    for (const Case& c : cases) {
        // A new scene for each case, since no case lets go of what it presses and a held key would
        // carry over into the next.
        GameControlsScene s;
        c.press(s.input());
        s.Step();
        Events log = s.TakeLog();
        // Leaves the case before a null name could reach std::string, which must not be built from
        // a null pointer.
        if (!c.control) {
            EXPECT_EQ(log, Events{}) << c.what;
            continue;
        }
        std::string name = c.control;
        EXPECT_EQ(log, (Events{"enter " + name, "down " + name})) << c.what;
        if (name != "Joystick") continue;
        ASSERT_EQ(s.input().touchCount(), 1) << c.what;
        // Normalising drops how far the finger went, so just its direction from the joystick's
        // centre is compared.
        Vec2 d = (s.input().GetTouch(0).position - Vec2{200, 520}).Normalized();
        EXPECT_NEAR(d.x, c.direction.x, 1e-4f) << c.what;
        EXPECT_NEAR(d.y, c.direction.y, 1e-4f) << c.what;
    }
}

}  // namespace
