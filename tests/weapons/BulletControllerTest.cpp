/*
 * Flies pooled bullets through a stepped world and checks how they look ahead, hit, explode,
 * expire and pause. SetUp configures one template, Fire has SmartPool spawn a copy of it, and the
 * frame helpers advance the world while DamageTaker targets record what reaches them. A bullet
 * already looks ahead inside the spawn, so targets meant for that first look must stand before
 * Fire is called.
 */
#include <gtest/gtest.h>

#include "CaseName.h"
#include "enemies/FightKit.h"

namespace dm {
namespace {

using testkit::DamageTaker;

// Bullets at 6 units a second look 6 / 60 x 4 = 0.4 ahead each frame.
constexpr float kReach = 6.0f / 60.0f * 4;

class BulletTest : public testkit::FightFixture {
protected:
    void SetUp() override {
        FightFixture::SetUp();
        bulletT = world.CreateTemplate("Bullet");
        bullet = bulletT->AddComponent<BulletController>();
        bullet->speed = 6;
        bullet->damage = 5;
        bullet->layerInteract = testkit::Bit(testkit::kEnemy);
    }
    // A small box target of 0.2 x 0.2 centred at `at`.
    DamageTaker* Box(Vec3 at) {
        DamageTaker* t = Target(at, testkit::kEnemy, "Enemy");
        t->object().GetComponent<BoxCollider2D>()->size = {0.2f, 0.2f};
        return t;
    }
    // Flying left from the origin.
    SceneObject* Fire(Vec3 from = {}) { return SmartPool::Spawn(bulletT, from, Quat::Identity()); }

    // The template and its component, not a flying bullet. A test changes them before its first
    // Fire so that the spawned copy starts with the changes.
    SceneObject* bulletT = nullptr;
    BulletController* bullet = nullptr;
};

struct RayCase {
    const char* name;
    std::vector<Vec3> targets;  // near sides at these places (the box is 0.2 wide)
    int hit;                    // which target takes the damage, -1 for none yet
    friend void PrintTo(const RayCase& c, std::ostream* os) { *os << c.name; }
};

class BulletRays : public BulletTest, public ::testing::WithParamInterface<RayCase> {};

// Fire alone has to decide the case, as no frame runs between the spawn and the checks. A bullet
// that hit is back in its pool at once, and one that missed is still out.
TEST_P(BulletRays, TheFirstRayThatHitsInTheOrderCentreUpperLowerDecides) {
    const RayCase& c = GetParam();
    Frames(1);
    std::vector<DamageTaker*> targets;
    for (Vec3 t : c.targets)
        targets.push_back(Box(t + Vec3{-0.1f, 0, 0}));  // the box's right side at t.x
    // Hands the boxes just placed to the physics before the rays inside Fire look for them.
    Physics2D::SyncTransforms();
    SceneObject* b = Fire();
    for (size_t i = 0; i < targets.size(); ++i)
        EXPECT_EQ(targets[i]->hits.size(), static_cast<int>(i) == c.hit ? 1u : 0u) << "target " << i;
    EXPECT_EQ(InPool(b), c.hit >= 0);
}

// CentreBeatsUpper puts the upper box nearer, 0.2 against 0.3, so order and not distance must pick
// target 1. The UpperBeatsLower case lists the lower box first, which rules out creation order as
// the reason.
const RayCase kRayCases[] = {
    {"CentreBeatsUpper", {{-0.2f, 0.5f, 0}, {-0.3f, 0, 0}}, 1},
    {"UpperBeatsLowerWhenBothAreAsNear", {{-0.2f, -0.5f, 0}, {-0.2f, 0.5f, 0}}, 1},
    {"OnlyTheLowerRayTouches", {{-0.2f, -0.55f, 0}}, 0},
    {"ExactlyTheReachAhead", {{-kReach, 0, 0}}, 0},
    {"JustBeyondTheReach", {{-kReach - 0.01f, 0, 0}}, -1},
    {"Behind", {{0.5f, 0, 0}}, -1},
};
INSTANTIATE_TEST_SUITE_P(Bullet, BulletRays, ::testing::ValuesIn(kRayCases), dmtest::CaseName{});

// The box's right side is at -1.0. With a reach of 0.4 the ray first touches it from -0.6, which
// is six steps of 0.1.
TEST_F(BulletTest, ABulletBeyondItsReachClosesInAFrameAtATimeAndHitsOnce) {
    Frames(1);
    DamageTaker* t = Box({-1.1f, 0, 0});
    SceneObject* b = Fire();
    EXPECT_TRUE(t->hits.empty());
    int frames = 0;
    for (; frames < 30 && t->hits.empty(); ++frames)
        Frames(1);
    ASSERT_EQ(t->hits.size(), 1u);
    EXPECT_EQ(frames, 6) << "0.1 a frame from -0.1 on, hit once the box is within 0.4";
    EXPECT_EQ(t->hits[0].damage, 5) << "a bullet nobody armed keeps its own damage";
    EXPECT_NEAR(t->hits[0].at.x, -1.0f, 1e-4f) << "where the ray met the box";
    EXPECT_TRUE(InPool(b));
    Frames(10);
    EXPECT_EQ(t->hits.size(), 1u);
}

TEST_F(BulletTest, ABulletThatMeetsNothingComesBackAfterFiveSecondsAndFliesAgain) {
    Frames(1);
    SceneObject* b = Fire();
    Seconds(4.9);
    EXPECT_FALSE(InPool(b));
    EXPECT_NEAR(b->position().x, -6 * 4.9f, 0.2f);
    Seconds(0.2);
    EXPECT_TRUE(InPool(b));
    EXPECT_EQ(Fire({3, 0, 0}), b);
    Frames(10);
    // A travel of 1.1 is eleven steps of 0.1 for ten frames, in line with a first step taken at
    // the spawn.
    EXPECT_NEAR(b->position().x, 3 - 1.1f, 1e-3f) << "fresh routines move it again, from its spawn on";
}

TEST_F(BulletTest, AnExplodingBulletLeavesOneBlastWhereItWasNotWhereItHit) {
    SceneObject* blastT = world.CreateTemplate("Blast");
    blastT->AddComponent<FX_AutoDeactive>()->timeAlive = 1;
    blastT->SetEulerAngles({0, 0, 30});
    bullet->canGenExplosion = true;
    bullet->templatesFxExplosion = blastT;
    Frames(1);
    SceneObject* wall = world.CreateObject("Wall");  // takes no damage
    wall->layer = testkit::kEnemy;
    // The near side is at -1.3, so the bullet, starting at -0.5, meets it from about -0.9. The
    // blast belongs there, hence the check for more than -1.0.
    wall->SetPosition({-1.35f, 0, 0});
    wall->AddComponent<BoxCollider2D>()->size = {0.1f, 3};
    SceneObject* b = Fire({-0.5f, 0.3f, 0});
    // Long enough to reach the wall, yet shorter than the blast's timeAlive of 1, so the blast can
    // still be found.
    Seconds(0.5);
    std::vector<FX_AutoDeactive*> blasts;
    world.FindObjectsOfType(blasts);
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_TRUE(InPool(b));
    EXPECT_NEAR(blasts[0]->object().position().x, b->position().x, 1e-5f);
    EXPECT_GT(blasts[0]->object().position().x, -1.0f) << "a frame's reach short of the wall";
    EXPECT_NEAR(blasts[0]->object().eulerAngles().z, 30, 1e-3f) << "with the blast's own rotation";
}

TEST_F(BulletTest, APausedBulletNeitherMovesNorFindsNorAges) {
    world.time().timeScale = 0;
    Frames(1);
    SceneObject* b = Fire();
    DamageTaker* inside = Box({0, 0, 0});  // around the bullet, seen from the next refresh on
    // Twice the five-second life, so a bullet that aged while paused would be in its pool by now.
    Seconds(10);
    EXPECT_EQ(b->position(), (Vec3{0, 0, 0}));
    EXPECT_TRUE(inside->hits.empty()) << "no look-ahead of length 0";
    EXPECT_FALSE(InPool(b));
    world.time().timeScale = 1;
    Frames(1);
    EXPECT_EQ(inside->hits.size(), 1u);
}

}  // namespace
}  // namespace dm
