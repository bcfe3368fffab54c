/*
 * Checks a side-scrolling camera that follows the hero through a band, with limited scrolling back
 * and walls at the edges of the view. Each test places the hero, steps the world and reads the
 * camera's x once it has settled. While following, the camera glides until the hero is on the
 * band's edge, and its left limit moves up behind its furthest point. Stopping, resuming and
 * deactivating act on the same state, and the smoothing function is also tested by itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/Scripts.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/scene/World.h"
#include "player/Tommy.h"
#include "world/CameraMove.h"

namespace dm {
namespace {

// The gameplay camera as the scene sets it up: a 16:9 view 10 units tall at (0, 1.5, -10), a band
// from 2 units left of the centre to 1.5 right of it, a box reaching 4 units behind the view, and
// its two walls; and the hero, whose avatar registers when it is created.
struct CameraScene {
    World w;
    SceneObject* cam = nullptr;
    CameraMove* move = nullptr;
    SceneObject *wallLeft = nullptr, *wallRight = nullptr;
    SceneObject* hero = nullptr;

    explicit CameraScene(float boxWidth = 25.78f, bool withHero = true) {
        // Holds the hooks back until the camera, walls and hero are complete. The hero comes after
        // the camera, so the camera has to cope with a target that registers later than its own
        // creation.
        World::Batch batch(w);
        cam = w.CreateObject("Main Camera");
        cam->SetPosition({0, 1.5f, -10});
        cam->AddComponent<Camera>()->orthographicSize = 5;
        auto* box = cam->AddComponent<BoxCollider2D>();
        box->size = {boxWidth, 1};
        // Disabled because just its width is wanted, and the camera must still be able to read it.
        box->SetEnabled(false);
        move = cam->AddComponent<CameraMove>();
        // The first pair is the horizontal band, -2 to 1.5 from the camera's centre.
        move->deltaMove = {{-2, 1.5f}, {-10, 10}};
        wallLeft = w.CreateObject("WallLeft", cam);
        wallRight = w.CreateObject("WallRight", cam);
        for (SceneObject* wall : {wallLeft, wallRight})
            wall->AddComponent<BoxCollider2D>()->size = {1, 20};
        wallRight->SetActive(false);
        move->wallLeft = wallLeft;
        move->wallRight = wallRight;
        if (withHero) {
            // Made by the level's creation hook, after the camera's.
            hero = w.CreateObject("Hero");
            hero->AddComponent<Tommy>();
        }
    }
    float X() const { return cam->position().x; }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            w.StepFixed();
    }
};

// Half the view is about 8.89 wide. The walls are 1 wide, so with centres at -9.14 and 9.14 their
// inner faces stand 0.25 inside the view. Half the box is 12.89, which leaves 4.0 for going back.
TEST(CameraMoveTest, TheWallsStandJustInsideTheViewAndTheBoxSetsHowFarBackItMayGo) {
    CameraScene s;
    s.Step();
    const float h = 5.0f * 1280 / 720;                                // 8.89
    EXPECT_NEAR(s.wallLeft->position().x, -0.5f - h + 0.25f, 1e-4f);  // -9.14
    EXPECT_NEAR(s.wallRight->position().x, h + 0.5f - 0.25f, 1e-4f);
    EXPECT_TRUE(s.wallRight->activeSelf()) << "switched on as following begins";
    EXPECT_NEAR(s.move->distanceCameraCanBack, 25.78f / 2 - h, 1e-4f);
    EXPECT_EQ(s.move->targetTrans.get(), s.hero);
    EXPECT_TRUE(s.move->cameraActive);
}

// The hero at 2.5 is 1 past the band's edge of 1.5, so the camera must end at 1.0. The movement of
// each frame is kept to check the shape of the glide as well as its end.
TEST(CameraMoveTest, InsideTheBandTheCameraStaysAndPastItTheCameraGlidesBackToTheEdge) {
    CameraScene s;
    s.Step();
    for (float x : {-1.9f, 0.0f, 1.4f}) {
        s.hero->SetPosition({x, -2, 0});
        s.Step(30);
        EXPECT_EQ(s.X(), 0) << x;
    }
    s.hero->SetPosition({2.5f, 3, 0});  // a unit past the band, and high up
    std::vector<float> steps;
    for (int i = 0; i < 120; ++i) {
        const float before = s.X();
        s.Step();
        steps.push_back(s.X() - before);
        EXPECT_GE(steps.back(), 0) << "frame " << i;
        EXPECT_LE(s.X(), 1.0f + 1e-5f) << "never past the edge";
    }
    // From rest it speeds up for a few frames, then only slows.
    const size_t peak = static_cast<size_t>(std::max_element(steps.begin(), steps.end()) - steps.begin());
    EXPECT_LT(peak, 10u);
    for (size_t i = peak + 1; i < steps.size(); ++i)
        EXPECT_LE(steps[i], steps[i - 1] + 1e-6f) << "frame " << i;
    EXPECT_NEAR(s.X(), 1.0f, 1e-3f) << "the hero on the band's right edge";
    EXPECT_EQ(s.cam->position().y, 1.5f) << "never vertically";
    EXPECT_EQ(s.cam->position().z, -10);
}

TEST(CameraMoveTest, ItScrollsBackOnlyALittleBehindItsFurthestAndNeverLeftOfTheStart) {
    CameraScene s;
    s.Step();
    s.hero->SetPosition({-6, 0, 0});
    s.Step(120);
    EXPECT_EQ(s.X(), 0) << "the start is the left end";

    s.hero->SetPosition({51.5f, 0, 0});
    s.Step(240);
    ASSERT_NEAR(s.X(), 50, 1e-3f);
    s.hero->SetPosition({-100, 0, 0});
    s.Step(240);
    EXPECT_NEAR(s.X(), 50 - s.move->distanceCameraCanBack, 1e-3f);
    EXPECT_GE(s.X(), s.move->limitX.x);
}

// Half of 4 less the half view of 8.89 would be -6.89. It has to be held at 0, as a negative
// distance would put the left limit ahead of the camera and push it on.
TEST(CameraMoveTest, ABoxNarrowerThanTheViewLetsTheCameraGoNowhereBackRatherThanRunAway) {
    CameraScene s(4);
    s.Step();
    EXPECT_EQ(s.move->distanceCameraCanBack, 0);
    s.hero->SetPosition({3, 0, 0});
    s.Step(240);
    EXPECT_NEAR(s.X(), 1.5f, 1e-3f) << "it stops with the hero on its edge";
    s.hero->SetPosition({-3, 0, 0});
    s.Step(60);
    EXPECT_NEAR(s.X(), 1.5f, 1e-3f);
}

TEST(CameraMoveTest, WithoutAHeroAtTheStartItFollowsNothing) {
    // The previous mission's hero, gone with its scene, must not be taken for this one's.
    {
        World old;
        // The static reference outlives the world it points into, so by the time the camera is
        // created it refers to a hero that is gone.
        Scripts::_tommy = old.CreateObject("Old hero")->AddComponent<Tommy>();
    }
    CameraScene s(25.78f, false);
    s.Step(30);
    EXPECT_FALSE(s.move->targetTrans);
    EXPECT_EQ(s.X(), 0);
}

TEST(CameraMoveTest, StoppedItNeitherFollowsNorRatchetsAndDeactivatedItGoesHome) {
    CameraScene s;
    s.Step();
    // The hero moves 10 away while the camera is stopped. After resuming, the camera goes to 10 -
    // 1.5 = 8.5, so the stop has left no limit behind.
    s.move->StopCamera();
    s.hero->SetPosition({10, 0, 0});
    s.Step(60);
    EXPECT_EQ(s.X(), 0);
    s.move->ResumeStopCamera();
    s.Step(120);
    EXPECT_NEAR(s.X(), 8.5f, 1e-3f);
    s.move->DeactiveMoveCamera();
    // Home is reached at once, with no step run, and at y 0, not at the scene's 1.5. The hero is
    // still out of the band, so staying there shows that following has ended.
    EXPECT_EQ(s.cam->position(), (Vec3{0, 0, -10}));
    s.Step(10);
    EXPECT_EQ(s.cam->position(), (Vec3{0, 0, -10}));
}

// The velocity is passed by reference and carries over from call to call, so the end of a glide
// has to clear it.
TEST(CameraMoveTest, TheSmoothingNeverOvershootsAndStandsStillWithoutTime) {
    Vec3 v;
    // A time step of 0 must give back the start position, with no division by that step.
    Vec3 p = CameraMove::SmoothDamp({0, 0, 0}, {10, 0, 0}, v, 0.2f, 0);
    EXPECT_EQ(p, (Vec3{0, 0, 0}));
    // At 50 a second one frame would cover 0.83, but just 0.1 is left. The result is set to the
    // target and the velocity to zero, or the next call would carry the camera past it.
    v = {50, 0, 0};  // rushing towards the target
    p = CameraMove::SmoothDamp({9.9f, 0, 0}, {10, 0, 0}, v, 0.2f, 1.0f / 60);
    EXPECT_EQ(p, (Vec3{10, 0, 0}));
    EXPECT_EQ(v, (Vec3{0, 0, 0}));
}

}  // namespace
}  // namespace dm
