/*
 * Checks that a timed effect counts game time, not frames: stepped 120 times at time scale 0 it
 * does not age, and once time runs it lasts its 0.5 s and goes back to its pool.
 */
#include <gtest/gtest.h>

#include "platform/particles/Particles.h"
#include "platform/scene/World.h"
#include "world/FX_AutoDeactive.h"
#include "world/SmartPool.h"

using namespace dm;

TEST(FX_AutoDeactiveTest, PlaysAndReturnsToItsPoolAfterItsTimeEvenIfPausedBetween) {
    World w;
    SceneObject* t = w.CreateTemplate("Blast");
    t->AddComponent<ParticleSystem>()->bursts = {{0, 5}};
    t->AddComponent<FX_AutoDeactive>()->timeAlive = 0.5f;
    w.time().timeScale = 0;  // spawned while paused
    SceneObject* fx = SmartPool::Spawn(t, {1, 2, 0}, Quat::Identity());
    EXPECT_TRUE(fx->GetComponent<ParticleSystem>()->isPlaying());
    for (int i = 0; i < 120; ++i)
        w.StepFixed();
    EXPECT_TRUE(fx->activeSelf()) << "no game time has passed";
    w.time().timeScale = 1;
    // At 60 steps to the second, 0.5 s is 30 steps: active after 29, off on the 30th.
    for (int i = 0; i < 29; ++i)
        w.StepFixed();
    EXPECT_TRUE(fx->activeSelf());
    w.StepFixed();
    EXPECT_FALSE(fx->activeSelf());
    EXPECT_EQ(SmartPool::Spawn(t, {0, 0, 0}, Quat::Identity()), fx) << "back in its pool, handed out again";
}
