/*
 * Drives the on-screen joystick and the hold button with simulated fingers and checks what they
 * report to their subscribers. A finger goes down on a UiScene, the scene steps, and the joystick
 * turns the finger's offset from its centre into an angle, then into one of eight directions,
 * raised once a frame while it steers. Letting go or sliding off raises NONE a single time.
 * Reports and Log collect the events, and the counts matter as much as the values.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/UiFixture.h"
#include "player/ButtonHandleEvent.h"
#include "player/JoystickController.h"

namespace dm {
namespace {

using test::UiScene;

// Writes down what the joystick reports.
class Reports : public Behaviour {
    DM_KIND(Reports)
public:
    std::vector<TouchPosition> heard;
    void Heard(TouchPosition p) { heard.push_back(p); }
    // Empties the list as it hands it over, so each check covers only the reports since the one
    // before.
    std::vector<TouchPosition> Take() { return std::exchange(heard, {}); }
};

TEST(JoystickControllerTest, SectorBoundsGoToTheEarlierRow) {
    using P = TouchPosition;
    // Angles are in degrees with 0 up and negative to the right, in sectors 45 wide. Both ends of
    // a sector belong to it, so 157.5 fits DOWN and LEFT_DOWN alike, and DOWN wins because its row
    // is tried first. Beyond 180 no row fits.
    const std::pair<float, P> cases[] = {
        {0, P::UP},
        {-22.5f, P::UP},
        {22.5f, P::UP},
        {-22.6f, P::RIGHT_UP},
        {-67.5f, P::RIGHT_UP},
        {-90, P::RIGHT},
        {-112.5f, P::RIGHT},
        {-157.5f, P::RIGHT_DOWN},
        {-157.6f, P::DOWN},
        {-180, P::DOWN},
        {180, P::DOWN},
        {157.5f, P::DOWN},
        {157.4f, P::LEFT_DOWN},
        {112.5f, P::LEFT},
        {67.5f, P::LEFT_UP},
        {90, P::LEFT},
        {180.1f, P::NONE},
    };
    for (auto [angle, pos] : cases)
        EXPECT_EQ(JoystickController::DirectionOf(angle), pos) << angle;
    EXPECT_TRUE(JoystickController::CheckValueInRange(1, 1, 2));
    EXPECT_TRUE(JoystickController::CheckValueInRange(2, 1, 2));
    EXPECT_FALSE(JoystickController::CheckValueInRange(2.0001f, 1, 2));
}

// A joystick of 200 x 200 canvas units centred at canvas (200, 200): screen (200, 520) on a
// 1280 x 720 screen, through a camera, with its two focus visuals and its arrow.
struct StickScene : UiScene {
    explicit StickScene(int screenW = 1280) : UiScene(screenW, 720, RenderMode::Camera) {
        Build();
        Step();
    }
    void Build() {
        World::Batch batch(world);  // the fields are set before the creation hooks run, as from a file
        stick = Rect("Joystick", 200, 200, 200, 200);
        // Rect places an object by its lower left corner; with the pivot in the middle, the same
        // 200, 200 becomes the centre that directions are measured from.
        stick->GetComponent<RectTransform>()->pivot = {0.5f, 0.5f};
        arrow = Rect("Arrow", 0, 0, 200, 200, stick);
        real = Rect("Real", 50, 50, 100, 100, stick, false);
        fake = Rect("Fake", 50, 50, 100, 100, stick, false);
        real->SetActive(false);
        joystick = stick->AddComponent<JoystickController>();
        joystick->imageFocus = arrow;
        joystick->realFocus = real;
        joystick->fakeFocus = fake;
        reports = world.CreateObject("Hero")->AddComponent<Reports>();
        joystick->OnTouchJoystick.Subscribe(reports, &Reports::Heard);
    }
    const Vec2 centre{200, 520};
    SceneObject *stick, *arrow, *real, *fake;
    JoystickController* joystick;
    Reports* reports;
};

TEST(JoystickControllerTest, ReportsTheFingersDirectionFromItsCentreEveryFrame) {
    StickScene s;
    EXPECT_EQ(s.joystick->typeJoystick, JoystickController::TypeJoystick::Camera);
    EXPECT_FALSE(s.arrow->GetComponent<Image>()->raycastTarget) << "the arrow never takes the finger";
    struct Case {
        Vec2 offset;  // on the screen, y down
        float angle;
        TouchPosition pos;
    };
    // Since y points down here, {50, -50} is up and to the right: -45, inside RIGHT_UP's range
    // from -67.5 to -22.5. A finger exactly on the centre reads as angle 0, which is UP.
    const Case cases[] = {
        {{60, 0}, -90, TouchPosition::RIGHT},      {{-60, 0}, 90, TouchPosition::LEFT},
        {{0, 60}, -180, TouchPosition::DOWN},      {{0, 0}, 0, TouchPosition::UP},
        {{50, -50}, -45, TouchPosition::RIGHT_UP}, {{-50, 50}, 135, TouchPosition::LEFT_DOWN},
    };
    for (const Case& c : cases) {
        int f = s.input().FingerDown(s.centre + c.offset);
        s.Step(3);
        EXPECT_NEAR(s.joystick->angleRotate, c.angle, 1e-3f) << c.offset.x << ", " << c.offset.y;
        // Euler angles read back from 0 to 360, so -90 is expected as 270.
        EXPECT_NEAR(s.arrow->localEulerAngles().z, c.angle < 0 ? c.angle + 360 : c.angle, 1e-2f);
        EXPECT_TRUE(s.real->activeSelf());
        EXPECT_FALSE(s.fake->activeSelf());
        EXPECT_EQ(s.reports->Take(), std::vector<TouchPosition>(3, c.pos)) << "once a frame, no dead zone";
        s.input().FingerUp(f);
        s.Step(3);
        EXPECT_EQ(s.reports->Take(), std::vector<TouchPosition>{TouchPosition::NONE}) << "once, on leaving";
        EXPECT_FALSE(s.real->activeSelf());
        EXPECT_TRUE(s.fake->activeSelf());
    }
}

TEST(JoystickControllerTest, SlidingOffTheAreaStopsOnce) {
    StickScene s;
    int f = s.input().FingerDown(s.centre + Vec2{50, 0});
    s.Step();
    // The finger ends at x 500, outside the joystick, which stops at 300, but still left of the
    // half at 640. So it is leaving the area that ends the steering, not the screen half.
    s.input().FingerMove(f, s.centre + Vec2{300, 0});
    s.Step(3);
    EXPECT_EQ(s.reports->Take(), (std::vector<TouchPosition>{TouchPosition::RIGHT, TouchPosition::NONE}));
    s.input().FingerUp(f);
    s.Step(2);
    EXPECT_TRUE(s.reports->Take().empty());
}

TEST(JoystickControllerTest, TheFirstFingerOnTheLeftHalfSteers) {
    StickScene s;
    // A finger already on a button on the right half comes first in the list.
    SceneObject* button = s.Rect("Shoot", 1000, 100, 150, 150);
    button->AddComponent<ButtonHandleEvent>();
    s.Step();
    int shoot = s.input().FingerDown({1075, 545});
    s.Step();
    int steer = s.input().FingerDown(s.centre + Vec2{-60, 0});
    s.Step(2);
    // The shoot finger at x 1075 is touch 0 and lies on the right half, so the search passes over
    // it and settles on touch 1.
    EXPECT_EQ(s.joystick->touchIndex, 1);
    EXPECT_EQ(s.reports->Take(), (std::vector<TouchPosition>{TouchPosition::LEFT, TouchPosition::LEFT}));
    s.input().FingerUp(steer);
    s.Step(2);
    EXPECT_EQ(s.reports->Take(), std::vector<TouchPosition>{TouchPosition::NONE});

    // Held on without a finger on the left half, it never steers with the shoot button's finger
    // (a pointer enter without a touch of its own).
    s.joystick->touchIndex = 0;
    s.joystick->OnPointerEnter({});
    s.Step(2);
    EXPECT_TRUE(s.reports->Take().empty());
    s.input().FingerUp(shoot);
    s.Step(2);
    EXPECT_TRUE(s.reports->Take().empty()) << "an empty touch list reports nothing";
}

TEST(JoystickControllerTest, OnlyTouchesLeftOfHalfTheScreenWidthCanSteer) {
    StickScene s(1081);  // half is 540, the remainder dropped
    // Entered by hand, as both fingers land far from the joystick. The one enter serves both
    // rounds, and only the x position decides whether a touch steers.
    s.joystick->OnPointerEnter({});
    for (auto [x, steers] : {std::pair{540.0f, false}, std::pair{539.9f, true}}) {
        int f = s.input().FingerDown({x, 100});
        s.Step();
        EXPECT_EQ(s.reports->Take().size(), steers ? 1u : 0u) << x;
        s.input().FingerUp(f);
        s.Step(2);
    }
}

TEST(JoystickControllerTest, AnOverlayJoystickKeepsItsLastAngle) {
    UiScene s;  // an overlay canvas: no world positions to aim with
    SceneObject* stick = s.Rect("Joystick", 100, 100, 200, 200);
    auto* joystick = stick->AddComponent<JoystickController>();
    auto* reports = s.world.CreateObject("Hero")->AddComponent<Reports>();
    joystick->OnTouchJoystick.Subscribe(reports, &Reports::Heard);
    s.Step();
    EXPECT_EQ(joystick->typeJoystick, JoystickController::TypeJoystick::Overlay);
    // The finger is 90 to the right of the centre at 200, 520, which would read as RIGHT through a
    // camera. Here the angle stays at its initial 0, hence UP.
    int f = s.input().FingerDown({290, 520});
    s.Step(2);
    EXPECT_EQ(reports->Take(), (std::vector<TouchPosition>{TouchPosition::UP, TouchPosition::UP}));
    s.input().FingerUp(f);
    s.Step();
}

class Log : public Behaviour {
    DM_KIND(Log)
public:
    std::vector<std::string> heard;
    void Enter() { heard.push_back("enter"); }
    void Exit() { heard.push_back("exit"); }
};

TEST(ButtonHandleEventTest, HoldingReadsEnterThenExit) {
    UiScene s;
    SceneObject* o = s.Rect("Shoot", 100, 100, 100, 100);
    auto* button = o->AddComponent<ButtonHandleEvent>();
    auto* log = s.world.CreateObject("Hero")->AddComponent<Log>();
    s.Step();
    int f = s.input().FingerDown({150, 570});
    s.Step(3);  // without subscribers nothing is raised, and nothing breaks
    s.input().FingerUp(f);
    s.Step(2);
    button->OnHandleEventEnter.Subscribe(log, &Log::Enter);
    button->OnHandleEventExit.Subscribe(log, &Log::Exit);
    f = s.input().FingerDown({150, 570});
    // Three frames held still give a single enter, unlike the joystick, which reports on every
    // frame.
    s.Step(3);
    s.input().FingerUp(f);
    s.Step(2);
    EXPECT_EQ(log->heard, (std::vector<std::string>{"enter", "exit"}));
}

}  // namespace
}  // namespace dm
