/*
 * Drives the hero through the events of a joystick and two buttons and checks velocity, facing,
 * the weapon in hand and the attack. Controls makes the three controls, then switches the hero off
 * and on so that its input subscribes to them. The tests raise the events directly instead of
 * simulating touches; velocity answers a report at once, while weapon switches, swings and shots
 * need frames from Step.
 */
#include <gtest/gtest.h>

#include "player/ButtonHandleEvent.h"
#include "player/HeroKit.h"
#include "player/JoystickController.h"

namespace dm {
namespace {

using testkit::HeroKit;

// The hero with the gameplay screen's three controls, made before it as the scene makes them.
struct Controls : HeroKit {
    JoystickController* joystick;
    ButtonHandleEvent* shoot;
    ButtonHandleEvent* melee;
    Controls() : HeroKit({{0, TypeWeapon::OneHand, TypeControlAttack::Hold, 0, 1000}}) {
        joystick = w.CreateObject("Joystick")->AddComponent<JoystickController>();
        shoot = w.CreateObject("Shoot")->AddComponent<ButtonHandleEvent>();
        melee = w.CreateObject("Melee")->AddComponent<ButtonHandleEvent>();
        // The shoot button keeps its default kind; this field is what tells the two buttons apart.
        melee->typeHanle = HandleButon::MELEE;
        // The hero comes with the level, after the controls.
        hero->SetActive(false);
        // HeroKit has already built the hero by now, so it must be enabled again to find the
        // controls and subscribe.
        hero->SetActive(true);
        Step();
    }
    void Report(TouchPosition p) { joystick->OnTouchJoystick.Raise(p); }
    void Press(ButtonHandleEvent* b) { b->OnHandleEventEnter.Raise(); }
    void Release(ButtonHandleEvent* b) { b->OnHandleEventExit.Raise(); }
};

TEST(CharacterInputControllerTest, EachDirectionSetsTheVelocityTheFacingAndTheRunningFlag) {
    using P = TouchPosition;
    struct Case {
        P touch;
        Vec2 velocity;
        float facingAfter;  // rotation about y, starting from facing right (180)
    };
    // Diagonals move at 2 on both axes, while straight left or right uses the horizontal speed of
    // 2.5. The value 3 is expected to match no direction: the hero stands still, yet the running
    // flag is set, because only NONE clears it.
    const Case cases[] = {
        {P::RIGHT_UP, {2, 2}, 180},       {P::RIGHT, {2.5f, 0}, 180},    {P::UP, {0, 2}, 180},
        {P::DOWN, {0, -2}, 180},          {P::LEFT_UP, {-2, 2}, 0},      {P::LEFT, {-2.5f, 0}, 0},
        {P::LEFT_DOWN, {-2, -2}, 0},      {P::RIGHT_DOWN, {2, -2}, 180}, {P::NONE, {0, 0}, 180},
        {static_cast<P>(3), {0, 0}, 180},
    };
    Controls c;
    for (const Case& k : cases) {
        // Facing right again before each report, so a case that should leave the facing alone
        // can't pass on what the last one left.
        c.hero->SetEulerAngles({0, 180, 0});
        c.Report(k.touch);
        EXPECT_EQ(c.motor->Velocity(), k.velocity) << static_cast<int>(k.touch);
        EXPECT_NEAR(c.hero->eulerAngles().y, k.facingAfter, 1e-3f) << static_cast<int>(k.touch);
        EXPECT_EQ(c.animator->GetBool("IsRun"), k.touch != P::NONE) << static_cast<int>(k.touch);
    }
    // A slower speed applies from the next report on.
    c.input->CurrentHorizontalSpeed = 1;
    // The last report left the hero standing, and setting the speed alone must not move it.
    EXPECT_EQ(c.motor->Velocity(), (Vec2{0, 0}));
    c.Report(P::RIGHT);
    EXPECT_EQ(c.motor->Velocity(), (Vec2{1, 0}));
}

TEST(CharacterInputControllerTest, TheMeleeButtonFirstTakesUpTheBladeAndTheShootButtonTheGun) {
    Controls c;
    c.Press(c.melee);
    c.Step();
    EXPECT_EQ(c.current(), c.blade);
    EXPECT_FALSE(c.input->isHoldAttack) << "the first press only switches";
    c.Release(c.melee);
    c.Step(20);  // the switch animation
    // The blade's bullet count goes down by one per swing, so it serves to count swings.
    const int before = c.blade->currentBullet;
    c.Press(c.melee);
    c.Step();
    EXPECT_EQ(c.blade->currentBullet, before - 1) << "the second press swings";
    c.Release(c.melee);
    c.Step(40);

    // Back to the gun: the same press holds the attack, which fires once shooting is allowed.
    c.Press(c.shoot);
    EXPECT_EQ(c.current(), c.guns[0]);
    EXPECT_TRUE(c.input->isHoldAttack);
    c.Step(30);
    EXPECT_GT(c.guns[0]->fired, 0);
    c.Release(c.shoot);
    // Read after the release, so a shot that follows would raise the count.
    const int fired = c.guns[0]->fired;
    c.Step(10);
    EXPECT_EQ(c.guns[0]->fired, fired) << "released";
    c.Press(c.shoot);
    c.Step();
    EXPECT_EQ(c.guns[0]->fired, fired + 1) << "no switch while the gun is selected";
    c.Release(c.shoot);
}

TEST(CharacterInputControllerTest, TheSwingStopsTheHeroUntilItEnds) {
    Controls c;
    c.Press(c.melee);
    // This press only takes up the blade, and the 20 frames let the switch finish, so the next
    // press swings.
    c.Release(c.melee);
    c.Step(20);
    c.Press(c.melee);
    c.Step(2);
    ASSERT_EQ(c.animator->currentStateName(), "Swing");
    EXPECT_TRUE(c.bladeHit->activeSelf());
    // A report during the swing must not move the hero, whichever direction it names.
    c.Report(TouchPosition::RIGHT);
    EXPECT_EQ(c.motor->Velocity(), (Vec2{0, 0}));
    c.Release(c.melee);
    c.Step(40);
    EXPECT_FALSE(c.bladeHit->activeSelf());
    EXPECT_EQ(c.input->CurrentHorizontalSpeed, 2.5f) << "full speed back without a report in between";
    c.Report(TouchPosition::RIGHT);
    EXPECT_EQ(c.motor->Velocity(), (Vec2{2.5f, 0}));
}

TEST(CharacterInputControllerTest, DisabledItTakesBackWhatItSubscribedAndHearsNothing) {
    Controls c;
    // A button hidden while the hero plays is still let go of; one shown later was never taken.
    c.melee->object().SetActive(false);
    auto* late = c.w.CreateObject("Late")->AddComponent<ButtonHandleEvent>();
    // Disabling must undo the subscriptions on the buttons taken when the hero was enabled, even
    // on one hidden since, and must cope with a button it never subscribed to.
    c.input->SetEnabled(false);
    EXPECT_TRUE(c.joystick->OnTouchJoystick.empty());
    for (ButtonHandleEvent* b : {c.shoot, c.melee, late}) {
        EXPECT_TRUE(b->OnHandleEventEnter.empty()) << b->object().name;
        EXPECT_TRUE(b->OnHandleEventExit.empty()) << b->object().name;
    }
    // With no listener left the report goes nowhere, so the velocity stays at zero.
    c.Report(TouchPosition::RIGHT);
    EXPECT_EQ(c.motor->Velocity(), (Vec2{0, 0}));
}

TEST(CharacterInputControllerTest, WithoutAJoystickTheButtonsStillWork) {
    // The plain kit has no joystick, so the input has to subscribe to the button alone.
    HeroKit k({{0, TypeWeapon::OneHand, TypeControlAttack::Hold}});
    auto* shoot = k.w.CreateObject("Shoot")->AddComponent<ButtonHandleEvent>();
    k.hero->SetActive(false);
    k.hero->SetActive(true);
    k.Step();
    EXPECT_FALSE(k.input->joystickController);
    shoot->OnHandleEventEnter.Raise();
    k.Step(3);
    EXPECT_GT(k.guns[0]->fired, 0);
    // Switching the hero off runs the same unsubscribing, this time with no joystick to let go of.
    k.hero->SetActive(false);  // and it lets go without one
    EXPECT_TRUE(shoot->OnHandleEventEnter.empty());
}

}  // namespace
}  // namespace dm
