// The built-in player's judgement on small streets: what it shoots, where it steps, what it uses.

#include <gtest/gtest.h>

#include "app/AutoPilot.h"

namespace dm::autoplay {
namespace {

// The hero in the middle of the street, facing right, with a pistol at hand height.
View Street(Goal goal = Goal::Kill) {
    // At -1.5 the hero has 1.75 of street below him and 1.55 above, so a step either way is open.
    // No enemies are placed, and members not set here keep the defaults of View; each test changes
    // only what it is about.
    View v;
    v.goal = goal;
    v.hero = {0, -1.5f};
    v.muzzle = 1.1f;
    v.streetLow = -3.25f;
    v.streetHigh = 0.05f;
    v.viewLeft = -8.9f;
    v.viewRight = 8.9f;
    return v;
}

Body Zombie(float x, float y) {
    return Body{{x, y}};
}

TEST(AutoPilotTest, ShootsWhatItFacesInItsLineAndTurnsToWhatIsBehind) {
    struct Case {
        const char* what;
        Vec2 zombie;
        bool facingRight;
        bool shoots;
        int turnsX;  // the stick across: towards the zombie when not facing it
    };
    // Against the hero's row at -1.5, the first zombie stands 0.1 higher, the second 1.7 lower,
    // and the third on the very row but 5 behind him.
    const Case cases[] = {
        {"ahead in line", {5, -1.4f}, true, true, 0},
        {"ahead, too low for the bullet", {5, -3.2f}, true, false, 0},
        {"behind", {-5, -1.5f}, true, false, -1},
    };
    for (const Case& c : cases) {
        View v = Street();
        v.facingRight = c.facingRight;
        v.enemies = {Zombie(c.zombie.x, c.zombie.y)};
        // Fresh for each case, so that no decision leans on the one before.
        Memory m;
        const Intent in = Decide(v, m);
        EXPECT_EQ(in.shoot, c.shoots) << c.what;
        // A 0 in the table leaves the stick unchecked; it does not demand that it rest.
        if (c.turnsX) {
            EXPECT_EQ(in.stickX, c.turnsX) << c.what;
        }
    }
}

TEST(AutoPilotTest, StepsOutOfTheRowOfAZombieAboutToClaw) {
    View v = Street();
    // On the hero's own row and 1.2 ahead. Either direction passes, since both have room.
    v.enemies = {Zombie(1.2f, -1.5f)};
    Memory m;
    const Intent in = Decide(v, m);
    EXPECT_NE(in.stickY, 0) << "up or down, out of its reach";
}

TEST(AutoPilotTest, OneRightOnTopIsCutWithTheBladeNotShot) {
    View v = Street();
    // Nearer than in the test above, 0.8 instead of 1.2, and 0.2 off the row.
    v.enemies = {Zombie(0.8f, -1.3f)};
    Memory m;
    const Intent in = Decide(v, m);
    EXPECT_TRUE(in.strike) << "the bullet would leave from beyond it";
    EXPECT_FALSE(in.shoot);
}

TEST(AutoPilotTest, WalksOnWhenTheStreetIsClear) {
    // With no enemy about, the goal alone decides the stick.
    for (Goal g : {Goal::Walk, Goal::Destroy, Goal::Collect}) {
        View v = Street(g);
        Memory m;
        EXPECT_EQ(Decide(v, m).stickX, 1) << static_cast<int>(g);
    }
    View v = Street(Goal::Survive);
    Memory m;
    EXPECT_EQ(Decide(v, m).stickX, 0) << "a timed mission has nowhere to go";
}

TEST(AutoPilotTest, HoldsTheFenceRatherThanChasingFarOut) {
    View v = Street(Goal::Defend);
    // The hero stands 8 units right of the fence.
    v.hero = {2, -1.5f};
    v.fenceX = -6;
    Memory m;
    EXPECT_EQ(Decide(v, m).stickX, -1) << "back to the fence";
}

TEST(AutoPilotTest, StepsTheItemSelectionToWhatIsNeededAndUsesIt) {
    struct Case {
        const char* what;
        float health;
        bool outOfAmmo;
        int selected;
        ItemAction action;
    };
    const Case cases[] = {
        {"hurt, health selected", 0.2f, false, 3, ItemAction::Use},
        {"hurt, ammo selected", 0.2f, false, 1, ItemAction::Next},
        {"empty gun, health selected", 1.0f, true, 3, ItemAction::Previous},
        {"nothing needed", 1.0f, false, 1, ItemAction::None},
    };
    for (const Case& c : cases) {
        View v = Street();
        v.health = c.health;
        v.outOfAmmo = c.outOfAmmo;
        // By the labels above, 1 is ammo and 3 is health. Health is needed while 1 is selected, so
        // the step is Next; ammo is needed while 3 is selected, so it is Previous.
        v.items = {1, 3};
        v.selectedItem = c.selected;
        Memory m;
        EXPECT_EQ(Decide(v, m).item, c.action) << c.what;
    }
}

TEST(AutoPilotTest, AnEmptyGunWithNoAmmoToLoadTakesUpTheBlade) {
    View v = Street();
    // No enemy is placed, so the strike can only come from the empty gun.
    v.outOfAmmo = true;
    Memory m;
    EXPECT_TRUE(Decide(v, m).strike) << "the melee button's first press switches";
}

}  // namespace
}  // namespace dm::autoplay
