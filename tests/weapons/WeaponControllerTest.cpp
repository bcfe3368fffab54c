/*
 * Tests the shared attack gate of the weapons: CallAttack checks the rate and the ammunition, and
 * an accepted call reaches ProcessAttack. A small subclass counts those calls, and the audio
 * events show the clicks of an empty weapon. Time moves just when the world is stepped, so calls
 * with no step between them fall in one frame.
 */
#include <gtest/gtest.h>

#include "core/AudioManager.h"
#include "core/FrontEndKit.h"
#include "platform/animation/Animator.h"
#include "platform/audio/Audio.h"
#include "weapons/WeaponController.h"

namespace dm {
namespace {

// Stands in for a real weapon. Its ProcessAttack has no effect but the count, so attacks equals
// the number of calls that got through the gate.
class CountingWeapon : public WeaponController {
    DM_KIND(CountingWeapon)
public:
    int attacks = 0;

protected:
    void ProcessAttack() override { ++attacks; }
};

class WeaponControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::Batch batch(world);  // hooks once the hero is set up
        hero = world.CreateObject("Hero");
        animator = hero->AddComponent<Animator>();
        SceneObject* gun = world.CreateObject("Gun", world.CreateObject("Arm", hero));
        weapon = gun->AddComponent<CountingWeapon>();
        weapon->bulletMax = 3;
    }
    // Counts the clicks among the recorded audio events by adding 1 for each matching clip.
    int OutOfAmmoSounds() {
        int n = 0;
        for (const AudioEvent& e : world.Service<AudioService>().events())
            n += e.clip == "empty_click";
        return n;
    }

    // Must be declared before audio, whose initializer already uses it.
    World world;
    AudioManager* audio = testkit::MakeAudioManager(world);
    SceneObject* hero = nullptr;
    Animator* animator = nullptr;
    CountingWeapon* weapon = nullptr;
};

TEST_F(WeaponControllerTest, ARateOfZeroFiresAtMostOnceAFrame) {
    world.StepFixed();
    EXPECT_EQ(weapon->currentBullet, 3);
    weapon->CallAttack();
    weapon->CallAttack();
    EXPECT_EQ(weapon->attacks, 1);
    EXPECT_EQ(weapon->currentBullet, 2);
    EXPECT_TRUE(animator->IsTriggerSet("Attack")) << "the hero's animator up the tree";
    world.StepFixed();
    weapon->CallAttack();
    EXPECT_EQ(weapon->attacks, 2);
}

// One bullet is left and the rate is 0.5 s, or 30 frames. The first loop calls until that bullet
// is spent, since the opening shot may be held back too.
TEST_F(WeaponControllerTest, TheRateHoldsAttacksBackAndAnEmptyWeaponOnlyClicks) {
    weapon->defaultConfig.fireRate = 0.5f;
    weapon->currentBullet = 1;
    int frames = 0;
    for (; frames < 120 && weapon->attacks == 0; ++frames) {
        weapon->CallAttack();
        world.StepFixed();
    }
    EXPECT_EQ(weapon->attacks, 1);
    EXPECT_EQ(weapon->currentBullet, 0);
    // Twenty frames are about 0.33 s, still within the rate, so the empty weapon must stay silent.
    for (int i = 0; i < 20; ++i) {
        weapon->CallAttack();
        world.StepFixed();
    }
    EXPECT_EQ(OutOfAmmoSounds(), 0) << "calls within the rate are dropped silently";
    // These calls run from about 0.35 s to 1 s after the shot. Roughly the last thirty are past
    // the rate and click.
    for (int i = 0; i < 40; ++i) {
        weapon->CallAttack();
        world.StepFixed();
    }
    EXPECT_EQ(weapon->attacks, 1);
    EXPECT_GT(OutOfAmmoSounds(), 1) << "every call past the rate clicks: the last shot is not moved";
}

}  // namespace
}  // namespace dm
