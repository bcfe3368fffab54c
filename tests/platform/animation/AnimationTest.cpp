/*
 * Plays clips by name on an Animation component, with no controller or states. The fixture puts a
 * one-shot clip and a looping one on a box, and the tests step the world in quarter seconds and
 * read the box's pose. Events of the clips arrive as lines in calls.
 */
#include <gtest/gtest.h>

#include "platform/animation/Animation.h"
#include "platform/animation/AnimationTestKit.h"

using namespace dm;
using namespace dm::testkit;

namespace {

class AnimationPlayerTest : public AnimationFixture {
protected:
    void SetUp() override {
        AnimationFixture::SetUp();
        Clip("Hit", R"({"length": 0.5, "curves": [{"property": "position.x", "keys": [[0, 0], [0.5, 1]]}],
                        "events": [{"time": 0.5, "function": "HitOver"}]})");
        Clip(
            "Spin",
            R"({"length": 1, "loop": true, "curves": [{"property": "rotation.z", "keys": [[0, 0], [1, 360]]}]})");
        box = world.CreateObject("Box");
        // The value 9 lies outside the clip's range of 0 to 1, so a pose applied too early would
        // show.
        box->localPosition.x = 9;
        player = box->AddComponent<Animation>();
        player->clip = library.FindClip("Hit");
        player->AddClip(library.FindClip("Spin"));
    }
    SceneObject* box = nullptr;
    Animation* player = nullptr;
};

TEST_F(AnimationPlayerTest, AClipThatPlaysOnceStopsOnItsLastPose) {
    Frames(2);
    EXPECT_FALSE(player->isPlaying()) << "nothing plays until asked";
    EXPECT_FLOAT_EQ(box->localPosition.x, 9);
    ASSERT_TRUE(player->Play("Hit"));
    EXPECT_TRUE(player->IsPlaying("Hit"));
    Frames(1);
    // One frame is 0.25 of the clip's 0.5 seconds, halfway from 0 to 1.
    EXPECT_FLOAT_EQ(box->localPosition.x, 0.5f);
    Frames(1);
    EXPECT_FLOAT_EQ(box->localPosition.x, 1);
    EXPECT_FALSE(player->isPlaying());
    Frames(3);
    EXPECT_EQ(calls, Lines{"Box:HitOver"});
    // Played again from the start, on every hit.
    ASSERT_TRUE(player->Play());
    Frames(1);
    EXPECT_FLOAT_EQ(box->localPosition.x, 0.5f);
    ASSERT_TRUE(player->Play());
    Frames(2);
    EXPECT_EQ(calls, (Lines{"Box:HitOver", "Box:HitOver"}));
}

TEST_F(AnimationPlayerTest, ALoopingClipPlaysUntilStopped) {
    ASSERT_TRUE(player->Play("Spin"));
    // Nine frames are 2.25 seconds: two full turns and a quarter, so 90 degrees.
    Frames(9);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_NEAR(box->localEulerAngles().z, 90, 1e-2f);
    player->Stop();
    Frames(1);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_NEAR(box->localEulerAngles().z, 90, 1e-2f);
    EXPECT_FALSE(player->Play("Nope"));
}

TEST_F(AnimationPlayerTest, SwitchingOffStopsItAndAPausedGameFreezesIt) {
    ASSERT_TRUE(player->Play("Spin"));
    world.time().timeScale = 0;
    Frames(3);
    EXPECT_FLOAT_EQ(player->time(), 0);
    world.time().timeScale = 1;
    Frames(1);
    EXPECT_FLOAT_EQ(player->time(), 0.25f);
    box->SetActive(false);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(player->Play("Spin")) << "a switched-off player plays nothing";
    box->SetActive(true);
    player->playAutomatically = true;
    // The automatic start happens on enabling, so the box has to go off and on again after the
    // flag is set.
    box->SetActive(false);
    box->SetActive(true);
    EXPECT_TRUE(player->IsPlaying("Hit")) << "the default clip starts when enabled";
}

}  // namespace
