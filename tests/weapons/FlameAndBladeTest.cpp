/*
 * Checks two short-range weapons: a flame that burns what it touches for a set time, and an enemy
 * blade that strikes once and switches itself off. Flame tests call Fire, directly or through a
 * gun, then step frames and compare the zombies' health or the particle state. Blade tests move
 * the blade onto its targets and count the recorded hits. Both weapons depend on their object
 * being active, so switching it off and on is part of what is tested.
 */
#include <gtest/gtest.h>

#include "enemies/FightKit.h"
#include "weapons/FrameBulletController.h"
#include "weapons/GunWeaponController.h"

namespace dm {
namespace {

using testkit::DamageTaker;

class FlameTest : public testkit::FightFixture {
protected:
    void SetUp() override {
        FightFixture::SetUp();
        zombieT = ZombieTemplate();
        SceneObject* o = world.CreateObject("Flame");
        o->AddComponent<ParticleSystem>();
        flame = o->AddComponent<FrameBulletController>();
        flame->damage = 3;
        flame->fireDelay = 1;
        flame->layerInteract = testkit::Bit(testkit::kEnemy) | testkit::Bit(testkit::kObstacle);
    }
    // Health missing from the maximum. A test that raises MaxHealth must refill the current health
    // as well, or the raise itself would count as a loss.
    int Lost(const LittleZombieController* z) const {
        return z->healthController->MaxHealth - z->healthController->CurrentHealth();
    }
    SceneObject* zombieT = nullptr;
    FrameBulletController* flame = nullptr;
};

// Both zombies stand in the flame, and the sum of their losses shows that a frame costs 3 in
// total, not 3 for each. After 30 frames that is 90, and it stops at 180 when the 60 frames of
// fireDelay are over.
TEST_F(FlameTest, ItBurnsOneZombieAFrameWhileLit) {
    LittleZombieController* a = Risen(zombieT, {0.2f, -0.5f, 0});
    LittleZombieController* b = Risen(zombieT, {-0.2f, -0.5f, 0});
    a->healthController->MaxHealth = b->healthController->MaxHealth = 1000;
    a->healthController->ResetHealth();
    b->healthController->ResetHealth();
    // Standing still, neither can walk out of the flame during the count.
    a->maxHorizontalSpeed = b->maxHorizontalSpeed = a->maxVerticalSpeed = b->maxVerticalSpeed = 0;
    Frames(1);
    flame->Fire();
    Frames(30);
    EXPECT_EQ(Lost(a) + Lost(b), 30 * 3) << "one of the two each frame";
    Seconds(1);
    EXPECT_EQ(Lost(a) + Lost(b), 60 * 3) << "out after its second of burning";
}

// The second Fire at 0.5 s does not extend the burning. The flame is still lit at 0.95 s and out
// at 1.05 s, as the first call's timer decides.
TEST_F(FlameTest, TheFirstTimerToRunOutPutsItOut) {
    flame->Fire();
    Seconds(0.5);
    flame->Fire();
    Seconds(0.45);
    EXPECT_TRUE(flame->frameParticle->isPlaying());
    Seconds(0.1);
    EXPECT_FALSE(flame->frameParticle->isPlaying()) << "out at 1 s, not at 1.5 s";
}

// The obstacle's layer is in the flame's mask, so layer alone does not explain why it stays
// unharmed.
TEST_F(FlameTest, ZombiesBurnBlackOtherThingsAreNotHarmed) {
    DamageTaker* box = Target({0, 0, 0}, testkit::kObstacle, "Obstacle");
    flame->Fire();
    Frames(10);
    EXPECT_TRUE(box->hits.empty());
    // Taken away so that it cannot be what the flame finds in place of the zombie.
    box->object().SetActive(false);
    LittleZombieController* z = Risen(zombieT, {0, -0.5f, 0});
    // Two burns of 3 use up 6 health, so three frames are enough to kill.
    z->healthController->SetHealthDirect(6);
    flame->Fire();
    Frames(3);
    SpriteRenderer* body = z->object().FindChild("Body")->GetComponent<SpriteRenderer>();
    EXPECT_EQ(body->color, (Color{0, 0, 0, 1}));
    EXPECT_EQ(z->currentState, StateEnemy::DEAD);
}

TEST_F(FlameTest, AFlameHiddenByAWeaponSwitchGoesOutAndStaysOut) {
    LittleZombieController* z = Risen(zombieT, {0, -0.5f, 0});
    z->maxHorizontalSpeed = z->maxVerticalSpeed = 0;
    flame->Fire();
    Frames(2);
    flame->object().SetActive(false);
    Seconds(2);  // its timer died with it
    flame->object().SetActive(true);
    // Read after the flame is shown again, so that just the harm done from here on counts.
    const int lost = Lost(z);
    Frames(30);
    EXPECT_FALSE(flame->frameParticle->isPlaying());
    EXPECT_EQ(Lost(z), lost);
}

// The gun is built while hidden, then shown and fired with no frame in between, so the flame has
// to be ready as soon as it is active.
TEST_F(FlameTest, AFlameThrowerFiresInTheFrameItIsFirstShown) {
    SceneObject* gunObject = world.CreateObject("FlameGun");
    gunObject->SetActive(false);
    auto* gun = gunObject->AddComponent<GunWeaponController>();
    gun->nameWp = WeaponController::NameWeapon::FIRE;
    gun->bulletMax = 5;
    SceneObject* fx = world.CreateObject("Flame", gunObject);
    gun->fx_Shot = fx->AddComponent<ParticleSystem>();
    fx->AddComponent<FrameBulletController>()->fireDelay = 1;
    Frames(1);
    gunObject->SetActive(true);
    gun->CallAttack();
    EXPECT_TRUE(gun->fx_Shot->isPlaying());

    // A flame without a ParticleSystem on its object must accept Fire and the following frames,
    // leaving frameParticle empty.
    SceneObject* bare = world.CreateObject("Bare");
    auto* noEmitter = bare->AddComponent<FrameBulletController>();
    noEmitter->Fire();  // nothing to light
    Frames(2);
    EXPECT_FALSE(noEmitter->frameParticle);
}

class BladeTest : public testkit::FightFixture {
protected:
    // Makes an active blade that looks for the player's body layer within 0.3 of its position.
    MeleeWeapon* Blade(Vec3 at) {
        SceneObject* o = world.CreateObject("Blade");
        o->SetPosition(at);
        auto* b = o->AddComponent<MeleeWeapon>();
        b->damage = 9;
        b->radius = 0.3f;
        b->layerCanDamage = testkit::Bit(testkit::kBodyPlayer);
        return b;
    }
};

TEST_F(BladeTest, AnEnemyBladeHurtsTheFirstItMeetsOnceAndSwitchesOff) {
    DamageTaker* a = Target({0, 0, 0});
    DamageTaker* b = Target({0.1f, 0, 0});
    MeleeWeapon* blade = Blade({3, 0, 0});
    Frames(3);
    EXPECT_TRUE(blade->object().activeSelf()) << "nothing in reach: it waits";
    // The blade is now about 0.21 from the centre of either target, within its radius of 0.3, so
    // both are in reach and just one may be hurt.
    blade->object().SetPosition({0.05f, 0.2f, 0});
    Frames(3);
    EXPECT_EQ(a->hits.size() + b->hits.size(), 1u);
    EXPECT_FALSE(blade->object().activeSelf());
    // Switching it on arms it again. Two strikes of 9 make the total of 18, whichever target took
    // them.
    blade->object().SetActive(true);
    Frames(1);
    EXPECT_EQ(a->hits.size() + b->hits.size(), 2u) << "switched on again, it strikes again";
    EXPECT_EQ(a->total() + b->total(), 18);
}

}  // namespace
}  // namespace dm
