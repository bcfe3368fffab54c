#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/ui/UiFixture.h"

using namespace dm;
using namespace dm::test;

namespace {

SDL_Event Key(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

SDL_Event PadButton(SDL_JoystickID pad, SDL_GameControllerButton b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = static_cast<Uint8>(b);
    return e;
}

SDL_Event PadAxis(SDL_JoystickID pad, SDL_GameControllerAxis a, Sint16 v) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = static_cast<Uint8>(a);
    e.caxis.value = v;
    return e;
}

SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = which;
    }
    return e;
}

SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event Focus(bool gained) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    return e;
}

// The game's three controls and a pause button, marked for the keyboard and controllers.
struct ControlsScene : UiScene {
    SceneObject* joystick = Control("Joystick", 50, 50, 300, 300);  // screen x 50..350, y 370..670
    SceneObject* shoot = Control("Shoot", 1080, 50, 150, 150);
    SceneObject* melee = Control("Melee", 900, 50, 150, 150);
    SceneObject* pause = Rect("Pause", 1180, 620, 80, 80);
    int pauses = 0;
    ControlsScene() {
        auto* stick = joystick->GetComponent<RectTransform>();
        stick->pivot = {0.5f, 0.5f};  // the joystick's position is its centre
        stick->anchoredPosition = {200, 200};
        joystick->AddComponent<VirtualFingerTarget>()->role = VirtualRole::Joystick;
        shoot->AddComponent<VirtualFingerTarget>()->role = VirtualRole::Shoot;
        melee->AddComponent<VirtualFingerTarget>()->role = VirtualRole::Melee;
        pause->AddComponent<Button>()->onClick.Add([this] { ++pauses; });
        Step();
    }
    void Send(const SDL_Event& e) { input().HandleEvent(e); }
    // The direction of the first virtual touch from the joystick's centre, screen y down.
    Vec2 JoystickOffset() {
        for (const Touch& t : input().touches())
            if (t.source == TouchSource::Virtual) return t.position - Vec2{200, 520};
        return {};
    }
};

TEST(InputTest, KeysHoldFingersOnTheJoystickAndButtons) {
    ControlsScene s;
    s.Send(Key(SDL_SCANCODE_RIGHT, true));
    s.Step();
    EXPECT_EQ(s.TakeLog(), (Events{"enter Joystick", "down Joystick"}));
    ASSERT_EQ(s.input().touchCount(), 1);
    EXPECT_EQ(s.input().GetTouch(0).phase, TouchPhase::Began);
    EXPECT_GT(s.JoystickOffset().x, 50);
    EXPECT_FLOAT_EQ(s.JoystickOffset().y, 0);

    s.Send(Key(SDL_SCANCODE_W, true));  // with the right arrow: up and right
    s.Step();
    EXPECT_EQ(s.TakeLog(), Events{}) << "the same finger moves on the joystick";
    EXPECT_EQ(s.input().GetTouch(0).phase, TouchPhase::Moved);
    Vec2 d = s.JoystickOffset();
    EXPECT_GT(d.x, 30);
    EXPECT_NEAR(d.y, -d.x, 1e-3f);

    s.Send(Key(SDL_SCANCODE_J, true));
    s.Send(Key(SDL_SCANCODE_K, true));
    s.Step();
    EXPECT_EQ(s.TakeLog(), (Events{"enter Shoot", "down Shoot", "enter Melee", "down Melee"}));
    s.Send(Key(SDL_SCANCODE_RIGHT, false));
    s.Send(Key(SDL_SCANCODE_W, false));
    s.Send(Key(SDL_SCANCODE_J, false));
    s.Step();
    EXPECT_EQ(s.TakeLog(), (Events{"up Joystick", "click Joystick", "exit Joystick", "up Shoot",
                                   "click Shoot", "exit Shoot"}));
    s.Send(Key(SDL_SCANCODE_K, false));
    s.Step(2);
    EXPECT_EQ(s.input().touchCount(), 0);
}

TEST(InputTest, OppositeKeysCancelOut) {
    ControlsScene s;
    s.Send(Key(SDL_SCANCODE_LEFT, true));
    s.Send(Key(SDL_SCANCODE_D, true));
    s.Step();
    EXPECT_EQ(s.input().touchCount(), 0);
}

TEST(InputTest, EscapePressesPauseWithAFingerDownAndUp) {
    ControlsScene s;
    s.Send(Key(SDL_SCANCODE_ESCAPE, true));
    s.Step();
    ASSERT_EQ(s.input().touchCount(), 1);
    EXPECT_EQ(s.input().GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(s.pauses, 0);
    s.Step();
    EXPECT_EQ(s.input().GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(s.pauses, 1);

    // Marked with a target, a control of another name is the one pressed.
    SceneObject* other = s.Rect("PauseButton", 600, 600, 80, 80);
    int otherPauses = 0;
    other->AddComponent<Button>()->onClick.Add([&] { ++otherPauses; });
    other->AddComponent<VirtualFingerTarget>()->role = VirtualRole::Pause;
    SDL_Event repeat = Key(SDL_SCANCODE_ESCAPE, true);
    repeat.key.repeat = 1;
    s.Send(repeat);  // a held key's repeats are not presses
    s.Send(Key(SDL_SCANCODE_ESCAPE, true));
    s.Step(3);
    EXPECT_EQ(otherPauses, 1);
    EXPECT_EQ(s.pauses, 1);

    // With no pause control shown, Escape does nothing.
    other->SetActive(false);
    s.pause->SetActive(false);
    s.Send(Key(SDL_SCANCODE_ESCAPE, true));
    s.Step();
    EXPECT_EQ(s.input().touchCount(), 0);
}

TEST(InputTest, ControllersActAsFingersUntilUnplugged) {
    ControlsScene s;
    const SDL_JoystickID pad = 7;
    s.Send(PadAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -30000));
    s.Send(PadButton(pad, SDL_CONTROLLER_BUTTON_A, true));
    s.Send(PadAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767));
    s.Step();
    EXPECT_EQ(s.TakeLog(), (Events{"enter Joystick", "down Joystick", "enter Shoot", "down Shoot",
                                   "enter Melee", "down Melee"}));
    EXPECT_LT(s.JoystickOffset().x, -50);
    s.Send(PadAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 5000));  // inside the dead zone
    s.Send(PadButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN, true));
    s.Step();
    EXPECT_FLOAT_EQ(s.JoystickOffset().x, 0);
    EXPECT_GT(s.JoystickOffset().y, 50);
    s.TakeLog();

    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = pad;
    s.Send(removed);
    s.Step();
    Events log = s.TakeLog();
    EXPECT_EQ(
        std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("exit", 0) == 0; }),
        3);

    SDL_Event added{};
    added.type = SDL_CONTROLLERDEVICEADDED;
    added.cdevice.which = 99;  // no such device here: a warning, not a crash
    s.Send(added);
    s.Send(PadButton(3, SDL_CONTROLLER_BUTTON_START, true));
    s.Step(2);
    EXPECT_EQ(s.pauses, 1);
}

TEST(InputTest, MouseAndTouchScreenFeedTheSameList) {
    ControlsScene s;
    // A window of 1000x1000 showing the game letterboxed into 1000x562.5 at y 218.75, on a screen
    // of 1280x720 pixels.
    s.input().SetWindowGeometry({1000, 1000, {0, 218.75f, 1000, 562.5f}, 1280, 720});
    s.Send(Mouse(SDL_MOUSEMOTION, 156, 625));  // hover alone is no finger
    s.Step();
    EXPECT_EQ(s.input().touchCount(), 0);
    s.Send(Mouse(SDL_MOUSEBUTTONDOWN, 156, 625));
    s.Send(Mouse(SDL_MOUSEBUTTONDOWN, 800, 300, SDL_TOUCH_MOUSEID));  // made up from a touch: ignored
    s.Step();
    ASSERT_EQ(s.input().touchCount(), 1);
    EXPECT_EQ(s.input().GetTouch(0).source, TouchSource::Mouse);
    EXPECT_NEAR(s.input().GetTouch(0).position.x, 199.68f, 0.01f);
    EXPECT_NEAR(s.input().GetTouch(0).position.y, 520.0f, 0.01f);
    EXPECT_EQ(s.TakeLog(), (Events{"enter Joystick", "down Joystick"}));

    // Two fingers on the screen as well, one of them on the shoot button.
    s.Send(Finger(SDL_FINGERDOWN, 11, 0.9f, 0.7f));
    s.Send(Finger(SDL_FINGERDOWN, 12, 0.5f, 0.3f));
    s.Send(Finger(SDL_FINGERDOWN, 13, 0.5f, 0.3f, SDL_MOUSE_TOUCHID));  // made up from the mouse: ignored
    s.Step();
    ASSERT_EQ(s.input().touchCount(), 3);
    EXPECT_EQ(s.TakeLog(), (Events{"enter Shoot", "down Shoot"}));
    s.Send(Finger(SDL_FINGERUP, 11, 0.9f, 0.7f));
    s.Send(Mouse(SDL_MOUSEBUTTONUP, 156, 625));
    s.Step();
    EXPECT_EQ(s.TakeLog(), (Events{"up Joystick", "click Joystick", "exit Joystick", "up Shoot",
                                   "click Shoot", "exit Shoot"}));
    s.Step();
    ASSERT_EQ(s.input().touchCount(), 1);
    EXPECT_EQ(s.input().GetTouch(0).phase, TouchPhase::Stationary);
}

TEST(InputTest, ATapBetweenTwoFramesIsNotLost) {
    ControlsScene s;
    s.Send(Mouse(SDL_MOUSEBUTTONDOWN, 1150, 600));
    s.Send(Mouse(SDL_MOUSEBUTTONUP, 1150, 600));
    s.Step();
    EXPECT_EQ(s.TakeLog(), (Events{"enter Shoot", "down Shoot"}));
    s.Step();
    EXPECT_EQ(s.TakeLog(), (Events{"up Shoot", "click Shoot", "exit Shoot"}));
}

TEST(InputTest, ScriptedHoldsFollowTheirPath) {
    ControlsScene s;
    uint64_t f0 = s.world.time().frameCount + 1;
    s.input().script().Hold(f0, f0 + 4, {{100, 500}, {300, 500}, {300, 700}});
    std::vector<Vec2> seen;
    std::vector<TouchPhase> phases;
    for (int i = 0; i < 5; ++i) {
        s.Step();
        seen.push_back(s.input().GetTouch(0).position);
        phases.push_back(s.input().GetTouch(0).phase);
    }
    EXPECT_EQ(seen, (std::vector<Vec2>{{100, 500}, {200, 500}, {300, 500}, {300, 600}, {300, 700}}));
    EXPECT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Moved, TouchPhase::Moved,
                                               TouchPhase::Moved, TouchPhase::Ended}));
    EXPECT_EQ(s.TakeLog(), (Events{"enter Joystick", "down Joystick", "exit Joystick", "up Joystick"}));
    EXPECT_TRUE(s.input().script().finished(s.world.time().frameCount + 1));
}

TEST(FocusPauseTest, LosingFocusStopsTheClockAndMutesAndPutsBackWhatWasThere) {
    struct Case {
        const char* name;
        float scaleBefore;
        bool enabled;
        float whileAway;
        float after;
    };
    const std::vector<Case> cases = {
        {"playing", 1, true, 0, 1},
        {"slow motion", 0.5f, true, 0, 0.5f},
        {"already paused by the game", 0, true, 0, 0},
        {"setting off", 1, false, 1, 1},
    };
    for (const Case& c : cases) {
        ControlsScene s;
        std::vector<bool> mutes;
        s.world.Service<FocusPause>().SetMuteCallback([&](bool m) { mutes.push_back(m); });
        s.world.Service<FocusPause>().enabled = c.enabled;
        s.world.time().timeScale = c.scaleBefore;
        s.Send(Focus(false));
        s.Send(Focus(false));  // twice: the saved scale is not overwritten by our own 0
        s.Step();
        EXPECT_EQ(s.world.time().timeScale, c.whileAway) << c.name;
        s.Send(Focus(true));
        s.Step();
        EXPECT_EQ(s.world.time().timeScale, c.after) << c.name;
        EXPECT_EQ(mutes, (c.enabled ? std::vector<bool>{true, false} : std::vector<bool>{})) << c.name;
    }

    // A finger held when focus goes is lifted without a click.
    ControlsScene s;
    s.input().FingerDown({1150, 600});
    s.Send(Key(SDL_SCANCODE_RIGHT, true));
    s.Step();
    s.TakeLog();
    s.Send(Focus(false));
    s.Step();
    EXPECT_EQ(s.TakeLog(), (Events{"up Shoot", "exit Shoot", "up Joystick", "exit Joystick"}));
    EXPECT_EQ(s.input().GetTouch(0).phase, TouchPhase::Canceled);
    s.Send(Focus(true));
    s.Step(2);
    EXPECT_EQ(s.input().touchCount(), 0) << "the released key does not come back";

    // The game resuming itself while away is not undone.
    ControlsScene t;
    t.Send(Focus(false));
    t.world.time().timeScale = 0.25f;
    t.Send(Focus(true));
    EXPECT_EQ(t.world.time().timeScale, 0.25f);
}

}  // namespace
