/*
 * Runs pooled objects through spawning, simulated time and despawning, and checks what state they
 * come back in. The fixture's World owns the templates; a test spawns instances through SmartPool,
 * steps the world in fixed frames, then spawns again. Getting the same pointer back shows that the
 * instance had really returned to its pool.
 */
#include <gtest/gtest.h>

#include "platform/particles/Particles.h"
#include "platform/scene/World.h"
#include "world/AnimatorReseter.h"
#include "world/FX_FollowDeactive.h"
#include "world/SmartPool.h"

namespace dm {
namespace {

class EffectLifetimeTest : public ::testing::Test {
protected:
    void Seconds(double s) {
        // Counts 60 steps to the second. Adding 0.5 before the cast rounds to the nearest step, so
        // 0.5 s gives 30 and 0.1 s gives 6.
        for (int i = 0, n = static_cast<int>(s * 60 + 0.5); i < n; ++i)
            w.StepFixed();
    }
    SceneObject* Spawn(SceneObject* t) { return SmartPool::Spawn(t, {0, 0, 0}, Quat::Identity()); }
    // A zombie in a pool, and a blood effect of 0.5 s that follows what it is put on.
    void SetUp() override {
        zombieT = w.CreateTemplate("Zombie");
        bloodT = w.CreateTemplate("Blood");
        bloodT->AddComponent<ParticleSystem>();
        bloodT->AddComponent<FX_FollowDeactive>()->timeAlive = 0.5f;
    }

    World w;
    SceneObject* zombieT = nullptr;
    SceneObject* bloodT = nullptr;
};

TEST_F(EffectLifetimeTest, AFollowingEffectDetachesAndGoesBackWhenItsTimeIsUp) {
    SceneObject* zombie = Spawn(zombieT);
    SceneObject* blood = Spawn(bloodT);
    blood->SetParent(zombie);
    EXPECT_TRUE(blood->GetComponent<ParticleSystem>()->isPlaying());
    Seconds(0.5);
    EXPECT_FALSE(blood->activeSelf());
    EXPECT_FALSE(blood->IsChildOf(*zombie)) << "the zombie's later despawn no longer touches it";
    EXPECT_EQ(Spawn(bloodT), blood);
}

TEST_F(EffectLifetimeTest, AnEffectCutShortByItsHostGoesBackAtOnceWhenTheHostReturns) {
    SceneObject* zombie = Spawn(zombieT);
    SceneObject* blood = Spawn(bloodT);
    blood->SetParent(zombie);
    Seconds(0.1);
    SmartPool::Despawn(zombie);
    // The host went after 6 of the effect's 30 steps. This wait is longer than the 24 left, so a
    // timer still counting would have detached the effect.
    Seconds(1);
    EXPECT_EQ(blood->parent(), zombie) << "its run never finished";
    EXPECT_TRUE(blood->GetComponent<FX_FollowDeactive>()->isReset);

    // Spawning the host again is what releases the effect: isReset is true before this line and
    // false after it.
    EXPECT_EQ(Spawn(zombieT), zombie);
    EXPECT_FALSE(blood->IsChildOf(*zombie));
    EXPECT_FALSE(blood->activeSelf()) << "back in its pool instead of playing on the zombie";
    EXPECT_TRUE(zombie->activeSelf());
    EXPECT_FALSE(blood->GetComponent<FX_FollowDeactive>()->isReset);
    EXPECT_EQ(Spawn(bloodT), blood);
}

TEST_F(EffectLifetimeTest, APooledCharacterComesBackInItsAuthoredPose) {
    SceneObject* t = w.CreateTemplate("Skeleton");
    t->AddComponent<AnimatorReseter>();
    SceneObject* arm = w.CreateObject("Arm", t);
    arm->localPosition = {0.5f, 1, 0};
    SceneObject* hand = w.CreateObject("Hand", arm);
    hand->SetLocalEulerAngles({0, 0, 30});

    SceneObject* s = Spawn(t);
    SceneObject* sArm = s->FindChild("Arm");
    SceneObject* sHand = s->FindChild("Arm/Hand");
    sArm->localPosition = {2, 2, 0};  // mid-swing
    sHand->SetLocalEulerAngles({0, 0, 90});
    // sArm and sHand stay usable below because the pool hands back the same object with its
    // children, not a new copy.
    SmartPool::Despawn(s);
    EXPECT_EQ(Spawn(t), s);
    EXPECT_EQ(sArm->localPosition, (Vec3{0.5f, 1, 0}));
    EXPECT_NEAR(sHand->localEulerAngles().z, 30, 1e-3);
}

}  // namespace
}  // namespace dm
