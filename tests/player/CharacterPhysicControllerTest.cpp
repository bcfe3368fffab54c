#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/physics/Physics2D.h"
#include "platform/scene/World.h"
#include "player/CharacterPhysicController.h"

using namespace dm;

namespace {

constexpr int kObstacle = 8, kCharacters = 9;

class Motor : public ::testing::Test {
protected:
    void SetUp() override {
        Layers::SetName(kObstacle, "Obstacle");
        Layers::SetName(kCharacters, "Characters");
    }
    void TearDown() override {
        Layers::SetName(kObstacle, "");
        Layers::SetName(kCharacters, "");
    }

    // A 0.5 x 1 character standing with its centre at the origin.
    CharacterPhysicController* Character(TypeControl style, bool seesItself = false) {
        SceneObject* o = world.CreateObject("hero");
        o->layer = kCharacters;
        {
            World::Batch batch(world);
            o->AddComponent<BoxCollider2D>()->size = {0.5f, 1.0f};
            auto* m = o->AddComponent<CharacterPhysicController>();
            m->typeControl = style;
            m->layerInteract =
                Layers::GetMask({"Obstacle"}) | (seesItself ? Layers::GetMask({"Characters"}) : 0);
        }
        return o->GetComponent<CharacterPhysicController>();
    }
    SceneObject* Box(Vec2 center, Vec2 size, const char* tag = "Untagged") {
        SceneObject* o = world.CreateObject("box");
        o->layer = kObstacle;
        o->tag = tag;
        o->localPosition = center;
        o->AddComponent<BoxCollider2D>()->size = size;
        return o;
    }
    // One frame of the given length; returns how far the character moved.
    Vec2 Step(CharacterPhysicController* m, Vec2 velocity, float dt = 1.0f / 60.0f) {
        Vec3 before = m->object().position();
        m->SetHorizontalForce(velocity.x);
        m->SetVerticalForce(velocity.y);
        world.Step(dt);
        return (m->object().position() - before).xy();
    }
    World world;
};

TEST_F(Motor, AWallAheadShortensTheMoveToTheSkin) {
    // The right edge is at 0.25, the wall's face 0.035 beyond it. A ray that starts in the
    // character's own collider is cast again from 0.01 outside it, and the block is measured from there.
    struct Case {
        TypeControl style;
        bool seesItself;
        float moved;
    } cases[] = {
        {TypeControl::GlideController, false, 0.035f},
        {TypeControl::DefaultController, false, 0.035f},
        {TypeControl::GlideController, true, 0.005f},
        {TypeControl::DefaultController, true, 0.005f},
    };
    for (const Case& c : cases) {
        auto* m = Character(c.style, c.seesItself);
        SceneObject* wall = Box({0.285f + 0.5f, 0}, {1, 4});
        world.StepFixed();  // start everything
        Vec2 moved = Step(m, {2.5f, 0});
        EXPECT_NEAR(moved.x, c.moved, 1e-5f) << static_cast<int>(c.style) << c.seesItself;
        EXPECT_EQ(moved.y, 0.0f);
        world.Destroy(&m->object());
        world.Destroy(wall);
        world.StepFixed();
    }
}

TEST_F(Motor, RaySpacingFollowsTheColliderAndScaleAtCreation) {
    SceneObject* o = world.CreateObject("big");
    o->localScale = {-2, 3, 1};
    {
        World::Batch batch(world);
        o->AddComponent<BoxCollider2D>()->size = {1, 1};
        o->AddComponent<CharacterPhysicController>();
    }
    auto* m = o->GetComponent<CharacterPhysicController>();
    EXPECT_NEAR(m->_horizontalDistanceBetweenRays, (2 - 0.04f) / 3, 1e-6f);
    EXPECT_NEAR(m->_verticalDistanceBetweenRays, (3 - 0.04f) / 2, 1e-6f);
}

TEST_F(Motor, ATinyDeltaRunsNoPassButStillMoves) {
    auto* m = Character(TypeControl::DefaultController);
    Box({0.25f + 0.5f, 0}, {1, 4});  // touching the right edge
    world.StepFixed();
    Vec2 moved = Step(m, {0.002f, 0}, 0.5f);  // exactly 0.001
    EXPECT_FLOAT_EQ(moved.x, 0.001f);
}

TEST_F(Motor, EnemiesBlockDependingOnStyleAndSpeed) {
    struct Case {
        TypeControl style;
        float speed;  // per frame at 1/60 s: 1.2 gives 0.02, 0.3 gives 0.005
        bool blocked;
    } cases[] = {
        {TypeControl::DefaultController, 0.3f, true},
        {TypeControl::DefaultController, 1.2f, true},
        {TypeControl::GlideController, 1.2f, true},
        {TypeControl::GlideController, 0.3f, false},
    };
    for (const Case& c : cases) {
        auto* m = Character(c.style);
        SceneObject* zombie = Box({0.252f + 0.5f, 0}, {1, 4}, "Enemy");
        world.StepFixed();
        Vec2 moved = Step(m, {c.speed, 0});
        float free = c.speed / 60.0f;
        if (c.blocked)
            EXPECT_LT(moved.x, free * 0.9f) << c.speed;
        else
            EXPECT_FLOAT_EQ(moved.x, free) << c.speed;
        world.Destroy(&m->object());
        world.Destroy(zombie);
        world.StepFixed();
    }
}

TEST_F(Motor, GlideSlidesPastACornerThatOnlyTheBottomRayMeets) {
    auto* m = Character(TypeControl::GlideController);
    // Rays leave at heights -0.48, 0 and 0.48; this box reaches up to -0.3.
    Box({0.26f + 0.5f, -0.8f}, {1, 1});
    world.StepFixed();
    Vec2 moved = Step(m, {2.5f, 0});
    EXPECT_NEAR(moved.x, 2.5f / 60.0f, 1e-6f);
    EXPECT_FALSE(m->hitFirstRay) << "the glide pass cleared the flags";
    EXPECT_FALSE(m->hitLastRay);
    EXPECT_FALSE(m->hitObstacles);
}

TEST_F(Motor, GlideIsBlockedWhenTheFirstAndLastRaysBothMeetObstacles) {
    auto* m = Character(TypeControl::GlideController);
    Box({0.27f + 0.5f, -0.45f}, {1, 0.1f});
    Box({0.27f + 0.5f, 0.45f}, {1, 0.1f});
    world.StepFixed();
    Vec2 moved = Step(m, {2.5f, 0});
    EXPECT_NEAR(moved.x, 0.02f, 1e-5f);
}

TEST_F(Motor, GlideNudgesAwayFromAnOverlappedCorner) {
    auto* m = Character(TypeControl::GlideController);
    // Overlaps the bottom-left corner from below: the downward glide pass meets it at once.
    Box({0.4f, -0.97f}, {1, 1});
    world.StepFixed();
    Vec2 moved = Step(m, {2.5f, 0});
    EXPECT_GT(moved.y, 0.0f) << "pushed up and away";
    EXPECT_NEAR(moved.x, 2.5f / 60.0f, 1e-6f);
}

TEST_F(Motor, StandingStillNeverMovesEvenInsideAnObstacle) {
    auto* m = Character(TypeControl::GlideController);
    Box({0, 0}, {0.3f, 0.3f});
    world.StepFixed();
    EXPECT_EQ(Step(m, {0, 0}), (Vec2{0, 0}));
}

TEST_F(Motor, VerticalMovesAreBlockedToo) {
    auto* m = Character(TypeControl::DefaultController);
    Box({0, 0.5f + 0.04f + 0.5f}, {4, 1});  // ceiling 0.04 above the top edge
    world.StepFixed();
    Vec2 moved = Step(m, {0, 6.0f});
    EXPECT_NEAR(moved.y, 0.04f, 1e-5f);
}

TEST_F(Motor, APausedGameDoesNotMove) {
    auto* m = Character(TypeControl::GlideController);
    world.StepFixed();
    world.time().timeScale = 0;
    EXPECT_EQ(Step(m, {3, 3}), (Vec2{0, 0}));
}

// Every position of a small crowd over a few seconds, hashed bit for bit: characters of both styles,
// with and without their own layer in the mask, mirrored and offset boxes, pressing into walls,
// ledges, enemies and each other. A change to the motor or to the queries under it that moves
// anything by a single bit changes the hash.
TEST_F(Motor, ACrowdRunRepeatsBitForBit) {
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> ux(0, 12), uy(-3, 3), usize(0.3f, 1.5f), uspeed(-4, 4);
    // Drawn one by one: the order in which a call's arguments are made differs between compilers.
    for (int i = 0; i < 40; ++i) {
        Vec2 at{ux(rng), uy(rng)};
        Vec2 size{usize(rng), usize(rng) * 0.5f};
        Box(at, size, i % 4 ? "Untagged" : "Enemy");
    }
    Box({6, -4}, {16, 1});
    Box({-1, 0}, {1, 10});
    Box({13, 0}, {1, 10});
    std::vector<CharacterPhysicController*> crowd;
    for (int i = 0; i < 30; ++i) {
        auto* m =
            Character(i % 2 ? TypeControl::GlideController : TypeControl::DefaultController, i % 3 == 0);
        SceneObject& o = m->object();
        o.tag = i % 5 ? "Enemy" : "Player";
        o.localPosition = {ux(rng), uy(rng), 0};
        if (i % 4 == 1) o.localScale = {-1, 1, 1};
        if (i % 7 == 2) m->object().GetComponent<BoxCollider2D>()->offset = {0.1f, -0.05f};
        crowd.push_back(m);
    }
    world.StepFixed();
    uint64_t hash = 1469598103934665603u;
    auto mix = [&hash](float f) { hash = (hash ^ std::bit_cast<uint32_t>(f)) * 1099511628211u; };
    for (int frame = 0; frame < 240; ++frame) {
        for (auto* m : crowd) {
            if (frame % 30 == 0) {
                m->SetHorizontalForce(uspeed(rng));
                m->SetVerticalForce(uspeed(rng) * 0.5f);
            }
        }
        world.StepFixed();
        for (auto* m : crowd) {
            Vec3 p = m->object().position();
            mix(p.x);
            mix(p.y);
        }
    }
    EXPECT_EQ(hash, 7823989723685248825u);
}

}  // namespace
