#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/UiFixture.h"

using namespace dm;
using namespace dm::test;

namespace {

constexpr ControlRole kStick{0}, kShoot{1}, kMelee{2}, kPause{3};

// A key map like a game's: a joystick steered by arrows, WASD, the d-pad and the left stick, two
// buttons held, and a pause pressed.
std::vector<ControlBinding> KeyMap() {
    using B = ControlBinding;
    using In = ControlInput;
    return {
        B::Steer(kStick, {0, -1},
                 {In::Key(KeyCode::Up), In::Key(KeyCode::W), In::Axis(PadAxis::LeftY, -0.4f)}),
        B::Steer(kStick, {0, 1}, {In::Key(KeyCode::Down), In::Key(KeyCode::S), In::Pad(PadButton::DpadDown)}),
        B::Steer(kStick, {-1, 0},
                 {In::Key(KeyCode::Left), In::Key(KeyCode::A), In::Axis(PadAxis::LeftX, -0.4f)}),
        B::Steer(kStick, {1, 0},
                 {In::Key(KeyCode::Right), In::Key(KeyCode::D), In::Axis(PadAxis::LeftX, 0.4f)}),
        B::Hold(kShoot, {In::Key(KeyCode::J), In::Pad(PadButton::A)}),
        B::Hold(kMelee, {In::Key(KeyCode::K), In::Axis(PadAxis::LeftTrigger, 0.5f)}),
        B::Tap(kPause, {In::Key(KeyCode::Escape), In::Pad(PadButton::Start)}, "Pause"),
    };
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
        joystick->AddComponent<VirtualFingerTarget>()->role = kStick;
        shoot->AddComponent<VirtualFingerTarget>()->role = kShoot;
        melee->AddComponent<VirtualFingerTarget>()->role = kMelee;
        pause->AddComponent<Button>()->onClick.Add([this] { ++pauses; });
        input().SetControls(KeyMap());
        Step();
    }
    void Key(KeyCode k, bool down) { input().OnKey(k, down); }
    // The direction of the first virtual touch from the joystick's centre, screen y down.
    Vec2 JoystickOffset() {
        for (const Touch& t : input().touches())
            if (t.source == TouchSource::Virtual) return t.position - Vec2{200, 520};
        return {};
    }
};

TEST(InputTest, KeysHoldFingersOnTheJoystickAndButtons) {
    ControlsScene s;
    s.Key(KeyCode::Right, true);
    s.Step();
    EXPECT_EQ(s.TakeLog(), (Events{"enter Joystick", "down Joystick"}));
    ASSERT_EQ(s.input().touchCount(), 1);
    EXPECT_EQ(s.input().GetTouch(0).phase, TouchPhase::Began);
    EXPECT_GT(s.JoystickOffset().x, 50);
    EXPECT_FLOAT_EQ(s.JoystickOffset().y, 0);

    s.Key(KeyCode::W, true);  // with the right arrow: up and right
    s.Step();
    EXPECT_EQ(s.TakeLog(), Events{}) << "the same finger moves on the joystick";
    EXPECT_EQ(s.input().GetTouch(0).phase, TouchPhase::Moved);
    Vec2 d = s.JoystickOffset();
    EXPECT_GT(d.x, 30);
    EXPECT_NEAR(d.y, -d.x, 1e-3f);

    s.Key(KeyCode::J, true);
    s.Key(KeyCode::K, true);
    s.Step();
    EXPECT_EQ(s.TakeLog(), (Events{"enter Shoot", "down Shoot", "enter Melee", "down Melee"}));
    s.Key(KeyCode::Right, false);
    s.Key(KeyCode::W, false);
    s.Key(KeyCode::J, false);
    s.Step();
    EXPECT_EQ(s.TakeLog(), (Events{"up Joystick", "click Joystick", "exit Joystick", "up Shoot",
                                   "click Shoot", "exit Shoot"}));
    s.Key(KeyCode::K, false);
    s.Step(2);
    EXPECT_EQ(s.input().touchCount(), 0);
}

TEST(InputTest, OppositeKeysCancelOut) {
    ControlsScene s;
    s.Key(KeyCode::Left, true);
    s.Key(KeyCode::D, true);
    s.Step();
    EXPECT_EQ(s.input().touchCount(), 0);
}

TEST(InputTest, EscapePressesPauseWithAFingerDownAndUp) {
    ControlsScene s;
    s.Key(KeyCode::Escape, true);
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
    other->AddComponent<VirtualFingerTarget>()->role = kPause;
    s.Key(KeyCode::Escape, false);
    s.Key(KeyCode::Escape, true);
    s.Step(3);
    for (int i = 0; i < 3; ++i) {
        s.input().OnKey(KeyCode::Escape, true, true);  // a held key's repeats are not presses
        s.Step();
    }
    EXPECT_EQ(otherPauses, 1);
    EXPECT_EQ(s.pauses, 1);

    // With no pause control shown, Escape does nothing.
    other->SetActive(false);
    s.pause->SetActive(false);
    s.Key(KeyCode::Escape, false);
    s.Key(KeyCode::Escape, true);
    s.Step();
    EXPECT_EQ(s.input().touchCount(), 0);
}

TEST(InputTest, AKeyFilterKeepsThePressesItTakesFromTheKeyMap) {
    ControlsScene s;
    bool take = true;
    int seen = 0;
    s.input().SetKeyFilter([&](KeyCode k) {
        ++seen;
        return k == KeyCode::Escape && take;
    });
    s.Key(KeyCode::Escape, true);
    s.Step();
    s.Key(KeyCode::Escape, false);
    s.Step(2);
    EXPECT_EQ(s.pauses, 0) << "taken: the pause button is not pressed";
    EXPECT_EQ(seen, 1) << "only presses reach the filter";
    take = false;
    s.Key(KeyCode::Escape, true);
    s.Step(2);
    EXPECT_EQ(s.pauses, 1);
    s.Key(KeyCode::J, true);
    s.Step();
    EXPECT_EQ(s.input().touchCount(), 1) << "other keys go on to the key map";

    // A taken press whose release is lost while the window is away is forgotten with the other keys:
    // the key's next press and release work the pause button as any other.
    s.Key(KeyCode::J, false);
    take = true;
    s.Key(KeyCode::Escape, true);
    s.input().OnFocus(false);
    s.input().OnFocus(true);
    take = false;
    s.Key(KeyCode::Escape, true);
    s.Key(KeyCode::Escape, false);
    s.Step(2);
    EXPECT_EQ(s.pauses, 2);
    s.Key(KeyCode::Escape, true);
    s.Step(2);
    EXPECT_EQ(s.pauses, 3) << "the released key presses again";
}

TEST(InputTest, ControllersActAsFingersUntilUnplugged) {
    ControlsScene s;
    const int pad = 7;
    s.input().OnPadAxis(pad, PadAxis::LeftX, -0.9f);
    s.input().OnPadButton(pad, PadButton::A, true);
    s.input().OnPadAxis(pad, PadAxis::LeftTrigger, 1);
    s.Step();
    EXPECT_EQ(s.TakeLog(), (Events{"enter Joystick", "down Joystick", "enter Shoot", "down Shoot",
                                   "enter Melee", "down Melee"}));
    EXPECT_LT(s.JoystickOffset().x, -50);
    s.input().OnPadAxis(pad, PadAxis::LeftX, 0.15f);  // inside the dead zone
    s.input().OnPadButton(pad, PadButton::DpadDown, true);
    s.Step();
    EXPECT_FLOAT_EQ(s.JoystickOffset().x, 0);
    EXPECT_GT(s.JoystickOffset().y, 50);
    s.TakeLog();

    s.input().OnPadRemoved(pad);
    s.Step();
    Events log = s.TakeLog();
    EXPECT_EQ(
        std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("exit", 0) == 0; }),
        3);

    s.input().OnPadButton(3, PadButton::Start, true);
    s.Step(2);
    EXPECT_EQ(s.pauses, 1);
}

TEST(InputTest, MouseAndTouchScreenFeedTheSameList) {
    ControlsScene s;
    // A window of 1000x1000 showing the game letterboxed into 1000x562.5 at y 218.75, on a screen
    // of 1280x720 pixels.
    s.input().SetWindowGeometry({1000, 1000, {0, 218.75f, 1000, 562.5f}, 1280, 720});
    s.input().OnMouseMove({156, 625});  // hover alone is no finger
    s.Step();
    EXPECT_EQ(s.input().touchCount(), 0);
    s.input().OnMouseButton(true, {156, 625});
    s.Step();
    ASSERT_EQ(s.input().touchCount(), 1);
    EXPECT_EQ(s.input().GetTouch(0).source, TouchSource::Mouse);
    EXPECT_NEAR(s.input().GetTouch(0).position.x, 199.68f, 0.01f);
    EXPECT_NEAR(s.input().GetTouch(0).position.y, 520.0f, 0.01f);
    EXPECT_EQ(s.TakeLog(), (Events{"enter Joystick", "down Joystick"}));

    // Two fingers on the screen as well, one of them on the shoot button.
    s.input().OnTouchDown(1, 11, {0.9f, 0.7f});
    s.input().OnTouchDown(1, 12, {0.5f, 0.3f});
    s.input().OnTouchDown(2, 11, {0.5f, 0.3f});  // the same finger number on another screen
    s.Step();
    ASSERT_EQ(s.input().touchCount(), 4);
    EXPECT_EQ(s.TakeLog(), (Events{"enter Shoot", "down Shoot"}));
    s.input().OnTouchUp(1, 11, {0.9f, 0.7f});
    s.input().OnMouseButton(false, {156, 625});
    s.Step();
    EXPECT_EQ(s.TakeLog(), (Events{"up Joystick", "click Joystick", "exit Joystick", "up Shoot",
                                   "click Shoot", "exit Shoot"}));
    s.Step();
    ASSERT_EQ(s.input().touchCount(), 2);
    EXPECT_EQ(s.input().GetTouch(0).phase, TouchPhase::Stationary);
}

TEST(InputTest, ATapBetweenTwoFramesIsNotLost) {
    ControlsScene s;
    s.input().OnMouseButton(true, {1150, 600});
    s.input().OnMouseButton(false, {1150, 600});
    s.Step();
    EXPECT_EQ(s.TakeLog(), (Events{"enter Shoot", "down Shoot"}));
    s.Step();
    EXPECT_EQ(s.TakeLog(), (Events{"up Shoot", "click Shoot", "exit Shoot"}));

    // A key let go before the frame it went down in holds its finger for that frame all the same.
    s.Key(KeyCode::J, true);
    s.Key(KeyCode::J, false);
    s.Step();
    EXPECT_EQ(s.TakeLog(), (Events{"enter Shoot", "down Shoot"}));
    s.Step();
    EXPECT_EQ(s.TakeLog(), (Events{"up Shoot", "click Shoot", "exit Shoot"}));

    // A controller unplugged in that frame takes away only its own press.
    s.Key(KeyCode::J, true);
    s.Key(KeyCode::J, false);
    s.input().OnPadButton(3, PadButton::A, true);
    s.input().OnPadRemoved(3);
    s.Step();
    EXPECT_EQ(s.TakeLog(), (Events{"enter Shoot", "down Shoot"}));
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

// What a replay relies on: the listener hears each call from outside once, none of the fingers Input
// makes of them, and the heard events fed to another Input in the same frames touch the same.
TEST(InputTest, HeardEventsFedAgainTouchTheSame) {
    using K = InputEvent::Kind;
    ControlsScene recorded, replayed;
    std::vector<InputEvent> heard;
    recorded.input().SetListener([&](const InputEvent& e) { heard.push_back(e); });
    using Play = std::function<void(Input&)>;
    const std::vector<std::pair<Play, std::vector<K>>> frames = {
        {[](Input& in) { in.OnKey(KeyCode::Right, true); }, {K::Key}},
        {[](Input& in) {
             in.OnMouseButton(true, {1150, 600});
         },
         {K::MouseButton}},
        {[](Input& in) {
             in.OnMouseButton(false, {1150, 600});
             in.OnTouchDown(1, 7, {0.5f, 0.5f});
             in.OnPadAxis(0, PadAxis::LeftY, -0.9f);
             in.OnKey(KeyCode::Escape, true);
         },
         {K::MouseButton, K::TouchDown, K::PadAxis, K::Key}},
        {[](Input& in) {
             in.OnTouchUp(1, 7, {0.6f, 0.5f});
         },
         {K::TouchUp}},                                      // moves, then lifts
        {[](Input& in) { in.OnFocus(false); }, {K::Focus}},  // lets go of everything
        {[](Input& in) {
             in.OnFocus(true);
             in.FingerUp(in.FingerDown({640, 360}));
         },
         {K::Focus, K::FingerDown, K::FingerUp}},
    };
    for (const auto& [play, kinds] : frames) {
        heard.clear();
        play(recorded.input());
        std::vector<K> seen;
        for (const InputEvent& e : heard) {
            seen.push_back(e.kind);
            replayed.input().Apply(e);
        }
        EXPECT_EQ(seen, kinds);
        recorded.Step();
        replayed.Step();
        const auto& a = recorded.input().touches();
        const auto& b = replayed.input().touches();
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].fingerId, b[i].fingerId);
            EXPECT_EQ(a[i].position, b[i].position);
            EXPECT_EQ(a[i].phase, b[i].phase);
            EXPECT_EQ(a[i].source, b[i].source);
        }
        EXPECT_EQ(recorded.TakeLog(), replayed.TakeLog());
    }
    EXPECT_EQ(recorded.pauses, 1);
    EXPECT_EQ(replayed.pauses, 1);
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
        s.input().OnFocus(false);
        s.input().OnFocus(false);  // twice: the saved scale is not overwritten by our own 0
        s.Step();
        EXPECT_EQ(s.world.time().timeScale, c.whileAway) << c.name;
        s.input().OnFocus(true);
        s.Step();
        EXPECT_EQ(s.world.time().timeScale, c.after) << c.name;
        EXPECT_EQ(mutes, (c.enabled ? std::vector<bool>{true, false} : std::vector<bool>{})) << c.name;
    }

    // A finger held when focus goes is lifted without a click.
    ControlsScene s;
    s.input().FingerDown({1150, 600});
    s.Key(KeyCode::Right, true);
    s.Step();
    s.TakeLog();
    s.input().OnFocus(false);
    s.Step();
    EXPECT_EQ(s.TakeLog(), (Events{"up Shoot", "exit Shoot", "up Joystick", "exit Joystick"}));
    EXPECT_EQ(s.input().GetTouch(0).phase, TouchPhase::Canceled);
    s.input().OnFocus(true);
    s.Step(2);
    EXPECT_EQ(s.input().touchCount(), 0) << "the released key does not come back";

    // The game resuming itself while away is not undone.
    ControlsScene t;
    t.input().OnFocus(false);
    t.world.time().timeScale = 0.25f;
    t.input().OnFocus(true);
    EXPECT_EQ(t.world.time().timeScale, 0.25f);
}

}  // namespace
