/*
 * Exercises the 2D physics scene's casts, refreshes and trigger events, first with cases worked by
 * hand, then with random scenes compared against slower reference answers. The fixture owns a
 * world and borrows its scene service; helpers create colliders, and tests query the scene
 * directly. Once a collider has been seen, a change to its transform, layer or trigger flag is
 * followed by SyncTransforms, the collider's own SyncTransform or a StepFixed before the next
 * query, unless autoSyncTransforms is on. The random tests use fixed seeds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/scene/World.h"

namespace dm {
namespace {

// Room for float rounding: near x = 300, where one test puts a box, neighbouring floats are
// already about 3e-5 apart.
constexpr float kEps = 1e-4f;

class Physics2DTest : public ::testing::Test {
protected:
    World world;
    // Must stay below world: members are initialised in the order they are declared, and this one
    // is taken from it.
    PhysicsScene2D& scene = world.Service<PhysicsScene2D>();

    // Size and offset are set after the component is added, and tests cast right after this
    // returns. The scene therefore must not settle a new collider's shape at the moment it is
    // added.
    BoxCollider2D* Box(std::string name, Vec2 pos, Vec2 size, int layer = 0, Vec2 offset = {}) {
        SceneObject* o = world.CreateObject(std::move(name));
        o->localPosition = pos;
        o->layer = layer;
        auto* b = o->AddComponent<BoxCollider2D>();
        b->size = size;
        b->offset = offset;
        return b;
    }
    CircleCollider2D* Circle(std::string name, Vec2 pos, float radius, int layer = 0) {
        SceneObject* o = world.CreateObject(std::move(name));
        o->localPosition = pos;
        o->layer = layer;
        auto* c = o->AddComponent<CircleCollider2D>();
        c->radius = radius;
        return c;
    }

    // 300 boxes "b<i>" and 60 circles "c<i>" scattered over a street 40 by 10, for comparing the
    // grid's answers with a scan of every shape.
    struct Shapes {
        struct B {
            Vec2 min, max;
        };
        struct C {
            Vec2 c;
            float r;
        };
        // Entry i describes the object named "b" plus i, and the same holds for circles with "c".
        // The circle cast test turns names back into indexes, so the two must be filled in step.
        std::vector<B> boxes;
        std::vector<C> circles;
    };
    // Draws everything from the caller's generator, so the street depends on its state, and the
    // caller's later draws continue from where this stops.
    Shapes RandomStreet(std::mt19937& rng) {
        std::uniform_real_distribution<float> ux(-20, 20), uy(-5, 5), us(0.05f, 3);
        Shapes out;
        for (int i = 0; i < 300; ++i) {
            // Braces evaluate from left to right, so x is drawn before y. With function call
            // parentheses the order would be open and the street could differ between toolchains.
            Vec2 p{ux(rng), uy(rng)}, s{us(rng), us(rng)};
            Box("b" + std::to_string(i), p, s);
            out.boxes.push_back({p - s * 0.5f, p + s * 0.5f});
        }
        for (int i = 0; i < 60; ++i) {
            // Half of a draw from 0.05 to 3, so circles are as wide as boxes are: radii run from
            // 0.025 to 1.5.
            Shapes::C c{{ux(rng), uy(rng)}, us(rng) * 0.5f};
            Circle("c" + std::to_string(i), c.c, c.r);
            out.circles.push_back(c);
        }
        return out;
    }
};

void ExpectNear(Vec2 got, Vec2 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, kEps) << what;
    EXPECT_NEAR(got.y, want.y, kEps) << what;
}

// One cast and its expected answer. With an empty hit the test checks for a miss and leaves
// hitDistance, point and normal unread.
struct CastCase {
    const char* name;
    Vec2 origin;
    float radius;  // 0 for a ray
    Vec2 direction;
    float distance;
    const char* hit;  // object name, or "" for none
    float hitDistance;
    Vec2 point;
    Vec2 normal;
};

// Besides plain hits, the cases fix the rules for starting in contact: the distance is 0, and a
// ray reports its own origin as the point and the reversed direction as the normal, or a zero
// normal if it has no direction. A circle whose centre is outside the shape reports the nearest
// point of the shape instead, with the normal towards the centre.
TEST_F(Physics2DTest, CastsReportPointDistanceAndNormal) {
    Box("box", {0, 0}, {2, 2});  // x and y in [-1, 1]
    Circle("ball", {5, 0}, 1);   // x in [4, 6]
    const float inf = kInfiniteDistance;
    // The circle to corner case: the centre travels at y 1.3, which is 0.3 above the corner (-1,
    // 1). With radius 0.5 it touches when it is 0.4 short of the corner, since 0.3² + 0.4² = 0.5².
    // That is x = -1.4, a distance of 1.6 from -3, and the normal is (-0.4, 0.3) / 0.5 = (-0.8,
    // 0.6). The ray to the corner meets two sides at once, and the side facing -x is expected to
    // win.
    const std::vector<CastCase> cases = {
        {"ray to box side", {-3, 0}, 0, {1, 0}, 10, "box", 2, {-1, 0}, {-1, 0}},
        {"ray to box top", {0, 3}, 0, {0, -1}, 10, "box", 2, {0, 1}, {0, 1}},
        {"direction need not be unit", {0, 3}, 0, {0, -7}, 10, "box", 2, {0, 1}, {0, 1}},
        {"ray just reaching", {-3, 0}, 0, {1, 0}, 2, "box", 2, {-1, 0}, {-1, 0}},
        {"ray too short", {-3, 0}, 0, {1, 0}, 1.9f, "", 0, {}, {}},
        {"ray to corner", {-2, -2}, 0, {1, 1}, 5, "box", std::sqrt(2.0f), {-1, -1}, {-1, 0}},
        {"ray passing above", {-3, 1.5f}, 0, {1, 0}, 20, "", 0, {}, {}},
        {"ray starting inside box", {0.5f, 0}, 0, {1, 0}, 10, "box", 0, {0.5f, 0}, {-1, 0}},
        {"ray to ball", {3, 0}, 0, {1, 0}, 10, "ball", 1, {4, 0}, {-1, 0}},
        {"ray starting inside ball", {5.5f, 0}, 0, {0, 1}, 10, "ball", 0, {5.5f, 0}, {0, -1}},
        {"endless ray", {-100, 0}, 0, {1, 0}, inf, "box", 99, {-1, 0}, {-1, 0}},
        {"ray pointing away", {-3, 0}, 0, {-1, 0}, inf, "", 0, {}, {}},
        {"point inside box", {0.5f, 0.5f}, 0, {1, 0}, 0, "box", 0, {0.5f, 0.5f}, {-1, 0}},
        {"point in the gap", {2.5f, 0}, 0, {1, 0}, 0, "", 0, {}, {}},
        {"zero direction is a point", {0.5f, 0.5f}, 0, {0, 0}, 5, "box", 0, {0.5f, 0.5f}, {0, 0}},
        {"short ray to box", {-1.2f, 0.5f}, 0, {1, 0}, 0.5f, "box", 0.2f, {-1, 0.5f}, {-1, 0}},
        {"short ray stopping short", {-1.2f, 0.5f}, 0, {1, 0}, 0.1f, "", 0, {}, {}},
        {"short ray down onto box", {0.3f, 1.05f}, 0, {0, -1}, 0.1f, "box", 0.05f, {0.3f, 1}, {0, 1}},
        {"short ray to ball", {3.5f, 0}, 0, {1, 0}, 0.6f, "ball", 0.5f, {4, 0}, {-1, 0}},
        {"short ray inside ball", {5.2f, 0.1f}, 0, {0, -1}, 0.3f, "ball", 0, {5.2f, 0.1f}, {0, 1}},
        {"short ray past ball's bounds only", {3.95f, 0.9f}, 0, {1, 0}, 0.3f, "", 0, {}, {}},
        {"circle to box side", {-3, 0}, 0.5f, {1, 0}, 10, "box", 1.5f, {-1, 0}, {-1, 0}},
        {"circle to box corner", {-3, 1.3f}, 0.5f, {1, 0}, 10, "box", 1.6f, {-1, 1}, {-0.8f, 0.6f}},
        {"circle passing above", {-3, 1.6f}, 0.5f, {1, 0}, 20, "", 0, {}, {}},
        {"circle to ball", {2, 0}, 0.5f, {1, 0}, 10, "ball", 1.5f, {4, 0}, {-1, 0}},
        {"circle overlapping box", {1.3f, 0}, 0.5f, {0, 0}, 0, "box", 0, {1, 0}, {1, 0}},
        {"circle centred inside box", {0, 0}, 0.5f, {1, 0}, 0, "box", 0, {0, 0}, {-1, 0}},
        {"circle overlapping ball", {3.5f, 0}, 0.6f, {0, 0}, 0, "ball", 0, {4, 0}, {-1, 0}},
        {"circle overlapping nothing", {2.5f, 0}, 0.4f, {0, 0}, 0, "", 0, {}, {}},
    };
    for (const CastCase& c : cases) {
        RaycastHit2D h = c.radius > 0 ? scene.CircleCast(c.origin, c.radius, c.direction, c.distance)
                                      : scene.Raycast(c.origin, c.direction, c.distance);
        if (std::string(c.hit).empty()) {
            EXPECT_FALSE(h) << c.name;
            continue;
        }
        ASSERT_TRUE(h) << c.name;
        EXPECT_EQ(h.object()->name, c.hit) << c.name;
        EXPECT_NEAR(h.distance, c.hitDistance, kEps) << c.name;
        ExpectNear(h.point, c.point, c.name);
        ExpectNear(h.normal, c.normal, c.name);
        // The facade answers the same in the current world.
        RaycastHit2D f = c.radius > 0 ? Physics2D::CircleCast(c.origin, c.radius, c.direction, c.distance)
                                      : Physics2D::Raycast(c.origin, c.direction, c.distance);
        // The collider alone is compared, as the numbers were checked on the scene's own answer
        // above.
        EXPECT_EQ(f.collider, h.collider) << c.name;
    }
}

TEST_F(Physics2DTest, MaskEnabledFlagAndTriggersDecideWhatIsSeen) {
    BoxCollider2D* nearBox = Box("near", {2, 0}, {1, 1}, 3);
    Box("far", {6, 0}, {1, 1}, 5);
    nearBox->object().tag = "Enemy";
    const LayerMaskBits l3 = 1u << 3, l5 = 1u << 5;

    // Bit n of a mask admits layer n. The near box begins at x = 1.5 and the far one at 5.5, so
    // "near" is the answer whenever no filter drops it.
    RaycastHit2D h = scene.Raycast({0, 0}, {1, 0}, 10, l3 | l5);
    ASSERT_TRUE(h);
    EXPECT_EQ(h.tag(), "Enemy");
    EXPECT_EQ(scene.Raycast({0, 0}, {1, 0}, 10, l5).object()->name, "far");
    EXPECT_FALSE(scene.Raycast({0, 0}, {1, 0}, 10, 1u << 4));
    // A mask of 0 admits no layer; it isn't a shorthand for all of them.
    EXPECT_FALSE(scene.Raycast({0, 0}, {1, 0}, 10, 0));

    // A layer change is picked up at the next refresh.
    nearBox->object().layer = 5;
    scene.SyncTransforms();
    EXPECT_EQ(scene.Raycast({0, 0}, {1, 0}, 10, l5).object()->name, "near");

    // Switching the collider or its object off and on is seen by the very next query, with no
    // refresh between, unlike the layer change above.
    nearBox->SetEnabled(false);
    EXPECT_EQ(scene.Raycast({0, 0}, {1, 0}, 10).object()->name, "far");
    nearBox->SetEnabled(true);
    nearBox->object().SetActive(false);
    EXPECT_EQ(scene.Raycast({0, 0}, {1, 0}, 10).object()->name, "far");
    nearBox->object().SetActive(true);
    EXPECT_EQ(scene.Raycast({0, 0}, {1, 0}, 10).object()->name, "near");

    nearBox->isTrigger = true;
    scene.SyncTransforms();
    EXPECT_EQ(scene.Raycast({0, 0}, {1, 0}, 10).object()->name, "near");
    // The box begins at 1.5, so this short ray reaches it after 0.1. Short rays and overlap tests
    // have to obey the trigger setting just as long rays do, hence the same check on each below.
    EXPECT_TRUE(scene.Raycast({1.4f, 0}, {1, 0}, 0.5f));
    scene.queriesHitTriggers = false;
    EXPECT_EQ(scene.Raycast({0, 0}, {1, 0}, 10).object()->name, "far");
    EXPECT_FALSE(scene.Raycast({1.4f, 0}, {1, 0}, 0.5f));
    EXPECT_FALSE(scene.CircleCast({2, 0}, 0.2f, {0, 0}, 0));
}

TEST_F(Physics2DTest, ScaleAndMirroringApplyToSizeAndOffset) {
    struct Case {
        const char* name;
        Vec3 scale;
        Vec3 euler;
        // The world bounds expected once scale and turning are applied.
        Vec2 min, max;
    };
    // A box of size (2, 1) offset (1, 0.5) on an object at (10, 0).
    const Case cases[] = {
        {"plain", {1, 1, 1}, {0, 0, 0}, {10, 0}, {12, 1}},
        {"mirrored by scale", {-1, 1, 1}, {0, 0, 0}, {8, 0}, {10, 1}},
        {"mirrored by turning about y", {1, 1, 1}, {0, 180, 0}, {8, 0}, {10, 1}},
        {"turned and mirrored back", {-1, 1, 1}, {0, 180, 0}, {10, 0}, {12, 1}},
        {"scaled", {2, 3, 1}, {0, 0, 0}, {10, 0}, {14, 3}},
        {"flipped upside down", {1, -1, 1}, {0, 0, 0}, {10, -1}, {12, 0}},
        {"quarter turn stays upright", {1, 1, 1}, {0, 0, 90}, {9, 0}, {10, 2}},
    };
    // Plain: the centre is (10, 0) + (1, 0.5) = (11, 0.5) and the half size (1, 0.5), so x runs
    // from 10 to 12 and y from 0 to 1. Quarter turn: the offset becomes (-0.5, 1), the centre
    // (9.5, 1), and the sides swap to 1 by 2, which gives x 9 to 10 and y 0 to 2.
    BoxCollider2D* box = Box("box", {10, 0}, {2, 1}, 0, {1, 0.5f});
    for (const Case& c : cases) {
        box->object().localScale = c.scale;
        box->object().SetLocalEulerAngles(c.euler);
        scene.SyncTransforms();
        // Rays from four sides are aimed through the middle of the expected box, so each one reads
        // a single face and a wrong offset or size shows on the side it affects.
        float midY = (c.min.y + c.max.y) / 2, midX = (c.min.x + c.max.x) / 2;
        EXPECT_NEAR(scene.Raycast({-50, midY}, {1, 0}).point.x, c.min.x, kEps) << c.name;
        EXPECT_NEAR(scene.Raycast({50, midY}, {-1, 0}).point.x, c.max.x, kEps) << c.name;
        EXPECT_NEAR(scene.Raycast({midX, -50}, {0, 1}).point.y, c.min.y, kEps) << c.name;
        EXPECT_NEAR(scene.Raycast({midX, 50}, {0, -1}).point.y, c.max.y, kEps) << c.name;
    }

    // A parent's mirroring and scale carry down to a child's collider; a circle takes the larger scale.
    SceneObject* parent = world.CreateObject("parent");
    // Twenty up, clear of the first box, so the rays at y = 20 can meet nothing but the ball.
    parent->localPosition = {0, 20, 0};
    parent->localScale = {-2, 1, 1};
    SceneObject* child = world.CreateObject("child", parent);
    child->localPosition = {1, 0, 0};
    auto* ball = child->AddComponent<CircleCollider2D>();
    ball->radius = 0.5f;
    ball->offset = {1, 0};
    scene.SyncTransforms();
    // Centre at 0 + (-2) * (1 + 1) = -4, radius 0.5 * 2 = 1.
    EXPECT_NEAR(scene.Raycast({-50, 20}, {1, 0}).point.x, -5, kEps);
    EXPECT_NEAR(scene.Raycast({50, 20}, {-1, 0}).point.x, -3, kEps);
}

TEST_F(Physics2DTest, AllHitsComeNearestFirstAndOncePerCollider) {
    Box("c", {9, 0}, {1, 1});
    Box("a", {3, 0}, {1, 1});
    Box("wide", {6, 0}, {1.5f, 8});  // spans many cells
    Box("aside", {6, 5}, {1, 1});
    Circle("ball", {0, 0}, 1);  // holds the origin
    std::vector<RaycastHit2D> all;
    scene.RaycastAll({0, 0}, {1, 0}, 20, kAllLayers, all);
    std::vector<std::string> names;
    for (auto& h : all)
        names.push_back(h.object()->name);
    // The distances are 0 for the ball around the origin, then 2.5, 5.25 and 8.5. "aside" has its
    // lower edge at y = 4.5 and stays off the ray. The order differs from the order of creation,
    // so it can't come right without sorting.
    EXPECT_EQ(names, (std::vector<std::string>{"ball", "a", "wide", "c"}));
    EXPECT_FLOAT_EQ(all[0].distance, 0);
    EXPECT_FLOAT_EQ(all[1].distance, 2.5f);

    std::array<RaycastHit2D, 2> two;
    // Given a fixed array, the call returns how many hits it stored. Four colliders are in the
    // way, and the two nearest must be the ones kept.
    EXPECT_EQ(scene.RaycastAll({0, 0}, {1, 0}, 20, kAllLayers, two), 2);
    EXPECT_EQ(two[1].object()->name, "a");

    // The circle form, and the container reused without growing.
    size_t capacity = all.capacity();
    // The circle starts inside "wide", which reaches up to y = 4, so that hit is at 0. Its top is
    // at 2.5 and "aside" begins at 4.5, so the second comes after 2.
    scene.CircleCastAll({6, 2}, 0.5f, {0, 1}, 10, kAllLayers, all);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].object()->name, "wide");
    EXPECT_EQ(all[1].object()->name, "aside");
    EXPECT_NEAR(all[1].distance, 2.0f, kEps);
    EXPECT_EQ(all.capacity(), capacity);

    // Around x = 3 the circle reaches from -0.1 to 6.1: it touches the ball and "wide", whose left
    // face is at 5.25, but not "c", which begins at 8.5.
    scene.CircleCastAll({3, 0}, 3.1f, {0, 0}, 0, kAllLayers, all);
    EXPECT_EQ(all.size(), 3u);  // ball, a, wide; overlaps all at distance 0
}

TEST_F(Physics2DTest, MovedCollidersAreSeenAfterARefresh) {
    BoxCollider2D* box = Box("box", {5, 0}, {1, 1});
    EXPECT_TRUE(scene.Raycast({0, 0}, {1, 0}, 10));
    box->object().localPosition = {5, 0.3f, 0};  // a small step: same cells
    box->SyncTransform();
    // The old top was at 0.5 and the new one is at 0.8, so a ray at 0.75 hits only if the move was
    // taken in.
    EXPECT_NEAR(scene.Raycast({0, 0.75f}, {1, 0}, 10).point.x, 4.5f, kEps);
    box->object().localPosition = {300, -40, 0};  // far outside the grid built so far
    world.StepFixed();
    EXPECT_FALSE(scene.Raycast({0, 0}, {1, 0}, 10));
    // The left face is now at 299.5, which is 9.5 from the start at 290.
    EXPECT_NEAR(scene.Raycast({290, -40}, {1, 0}, 20).distance, 9.5f, kEps);
    box->object().localPosition = {2, 0, 0};
    // From here a query takes in pending moves by itself: the box was moved on the line before,
    // and no refresh is called.
    scene.autoSyncTransforms = true;
    EXPECT_NEAR(scene.Raycast({0, 0}, {1, 0}, 10).distance, 1.5f, kEps);
}

TEST_F(Physics2DTest, HitsLetGoOfDestroyedColliders) {
    BoxCollider2D* box = Box("box", {2, 0}, {1, 1});
    // Kept past the collider's destruction on purpose: the hit must then turn false and give a
    // null object and an empty tag, so a caller may hold one across frames.
    RaycastHit2D h = scene.Raycast({0, 0}, {1, 0}, 10);
    ASSERT_TRUE(h);
    world.Destroy(&box->object());
    world.StepFixed();
    EXPECT_FALSE(h);
    EXPECT_EQ(h.object(), nullptr);
    EXPECT_EQ(h.tag(), "");
    EXPECT_FALSE(scene.Raycast({0, 0}, {1, 0}, 10));
    EXPECT_EQ(scene.colliderCount(), 0u);
}

// Keeps the other object's name for each enter event in order of arrival. Repeats are kept, since
// the tests count returns by them.
struct TriggerLog : Behaviour {
    DM_KIND(TriggerLog)
public:
    std::vector<std::string> seen;
    void OnTriggerEnter2D(Collider2D& other) override { seen.push_back(other.object().name); }
};

TEST_F(Physics2DTest, TriggerEnterIsRaisedOncePerPairUntilTheySeparate) {
    BoxCollider2D* coin = Box("coin", {0, 0}, {1, 1});
    coin->isTrigger = true;
    auto* coinLog = coin->object().AddComponent<TriggerLog>();
    CircleCollider2D* hero = Circle("hero", {5, 0}, 0.5f);
    auto* heroLog = hero->object().AddComponent<TriggerLog>();
    BoxCollider2D* wall = Box("wall", {0.5f, 0}, {1, 1});  // solid against the solid hero: never reported
    auto* wallLog = wall->object().AddComponent<TriggerLog>();
    // The coin also touches the wall, solid against trigger.
    world.StepFixed();
    // The coin covers x from -0.5 to 0.5 and the wall from 0 to 1, so they overlap at once; the
    // hero at 5 is clear of both.
    EXPECT_EQ(coinLog->seen, std::vector<std::string>{"wall"});
    EXPECT_EQ(wallLog->seen, std::vector<std::string>{"coin"});
    EXPECT_TRUE(heroLog->seen.empty());

    // The hero now covers 0.4 to 1.4 and overlaps both coin and wall. Two steps run in contact,
    // yet one event is expected on each side of the coin and hero pair.
    hero->object().localPosition = {0.9f, 0, 0};
    world.StepFixed();
    world.StepFixed();
    EXPECT_EQ(coinLog->seen, (std::vector<std::string>{"wall", "hero"}));
    EXPECT_EQ(heroLog->seen, std::vector<std::string>{"coin"});
    EXPECT_TRUE(wallLog->seen.size() == 1);

    // One step apart is enough to end the contact, so the return below counts as a new entry.
    // Without that step between the moves the pair would never be seen to separate.
    hero->object().localPosition = {3, 0, 0};
    world.StepFixed();
    hero->object().localPosition = {0.5f, 0, 0};
    world.StepFixed();
    EXPECT_EQ(heroLog->seen, (std::vector<std::string>{"coin", "coin"}));

    // A disabled receiver hears nothing, a disabled collider makes no contact.
    heroLog->SetEnabled(false);
    hero->object().localPosition = {3, 0, 0};
    world.StepFixed();
    hero->object().localPosition = {0.5f, 0, 0};
    world.StepFixed();
    EXPECT_EQ(heroLog->seen.size(), 2u);
    // The wall once and the hero three times: disabling the hero's log silences that log alone,
    // and the coin still hears of the third entry.
    EXPECT_EQ(coinLog->seen.size(), 4u);
    coin->SetEnabled(false);
    hero->object().localPosition = {3, 0, 0};
    world.StepFixed();
    hero->object().localPosition = {0.5f, 0, 0};
    world.StepFixed();
    EXPECT_EQ(coinLog->seen.size(), 4u);
}

// Deactivates its own object from inside the event, so the set of active colliders changes while
// contacts are still being reported.
struct Despawn : Behaviour {
    DM_KIND(Despawn)
public:
    int calls = 0;
    void OnTriggerEnter2D(Collider2D&) override {
        ++calls;
        object().SetActive(false);
    }
};

TEST_F(Physics2DTest, TriggerHandlerMayDeactivateItsObject) {
    BoxCollider2D* coin = Box("coin", {0, 0}, {1, 1});
    coin->isTrigger = true;
    auto* d = coin->object().AddComponent<Despawn>();
    // Two heroes touch the coin in the same frame: the coin goes once, both heroes still hear of it.
    auto* log1 = Box("hero1", {0.5f, 0}, {1, 1})->object().AddComponent<TriggerLog>();
    auto* log2 = Box("hero2", {-0.5f, 0}, {1, 1})->object().AddComponent<TriggerLog>();
    world.StepFixed();
    // Going inactive after the first hero stops the coin's handler from being called for the
    // second. The heroes share the edge x = 0 but are both solid, so they don't report each other.
    EXPECT_EQ(d->calls, 1);
    // A collider on an inactive object isn't counted, which leaves the two heroes.
    EXPECT_EQ(scene.colliderCount(), 2u);
    EXPECT_EQ(log1->seen, std::vector<std::string>{"coin"});
    EXPECT_EQ(log2->seen, std::vector<std::string>{"coin"});
    world.StepFixed();
    EXPECT_EQ(d->calls, 1);
}

// The grid must give what a scan of every collider gives, for rays of every length and slope.
TEST_F(Physics2DTest, GridAgreesWithAFullScan) {
    std::mt19937 rng(7);
    const Shapes street = RandomStreet(rng);
    const auto& boxes = street.boxes;
    const auto& circles = street.circles;
    std::uniform_real_distribution<float> ux(-20, 20), uy(-5, 5), ua(0, 2 * kPi), ul(0, 30);
    int hits = 0;
    std::vector<RaycastHit2D> all;
    for (int i = 0; i < 3000; ++i) {
        // Starts reach to 24 across and 7.5 up or down, past the range of the shapes' centres, so
        // some rays begin outside the street and enter it.
        Vec2 o{ux(rng) * 1.2f, uy(rng) * 1.5f};
        float a = ua(rng);
        Vec2 d{std::cos(a), std::sin(a)};
        if (i % 5 == 0) d = {d.x > 0 ? 1.0f : -1.0f, 0};  // plenty of axis-aligned rays too
        // One in seven is endless. Of the others, odd numbers are at most 0.3 long and even ones
        // up to 30, so both very short and long rays are compared.
        float len = i % 7 == 0 ? kInfiniteDistance : ul(rng) * (i % 2 ? 0.01f : 1.0f);
        float best = kInfiniteDistance;
        size_t count = 0;
        for (const auto& b : boxes) {
            // The stretch t0 to t1 of the ray is cut down to the part within the box's x range,
            // then its y range; if nothing is left the ray misses. From -3 along +x to a box from
            // -1 to 1, ta = 2 and tb = 4, so t0 ends at 2. As t0 starts at 0, a ray that begins
            // inside gets distance 0.
            float t0 = 0, t1 = len;
            bool ok = true;
            for (int ax = 0; ax < 2 && ok; ++ax) {
                float oo = ax ? o.y : o.x, dd = ax ? d.y : d.x, lo = ax ? b.min.y : b.min.x,
                      hi = ax ? b.max.y : b.max.x;
                // A ray parallel to this pair of sides is between them for its whole length or not
                // at all, and dividing by 0 has to be avoided.
                if (dd == 0) {
                    ok = oo >= lo && oo <= hi;
                    continue;
                }
                float ta = (lo - oo) / dd, tb = (hi - oo) / dd;
                t0 = std::max(t0, std::min(ta, tb));
                t1 = std::min(t1, std::max(ta, tb));
                ok = t0 <= t1;
            }
            if (ok) {
                best = std::min(best, t0);
                ++count;
            }
        }
        for (const auto& c : circles) {
            // With d of unit length, touching the circle means t² + 2bt + cq = 0, and the smaller
            // root is the entry. From (3, 0) along +x to a circle of radius 1 at (5, 0), b = -2
            // and cq = 3, so t = 2 - 1 = 1. A cq of 0 or less means the start is already inside,
            // and a positive b means the ray points away.
            Vec2 m = o - c.c;
            float cq = m.SqrLength() - c.r * c.r, b = Vec2::Dot(m, d);
            if (cq <= 0) {
                best = 0;
                ++count;
            } else if (b <= 0 && b * b - cq >= 0) {
                float t = -b - std::sqrt(b * b - cq);
                if (t <= len) {
                    best = std::min(best, t);
                    ++count;
                }
            }
        }
        RaycastHit2D h = scene.Raycast(o, d, len);
        // best stays infinite when the scan found nothing. An endless ray is no exception, as its
        // hits have finite distances.
        ASSERT_EQ(static_cast<bool>(h), best < kInfiniteDistance) << "ray " << i;
        if (i % 10 == 0) {
            scene.RaycastAll(o, d, len, kAllLayers, all);
            EXPECT_EQ(all.size(), count) << "ray " << i;
            for (size_t k = 1; k < all.size(); ++k)
                EXPECT_LE(all[k - 1].distance, all[k].distance) << "ray " << i;
            if (h && !all.empty()) {
                EXPECT_NEAR(all[0].distance, h.distance, 1e-5f) << "ray " << i;
            }
        }
        if (h) {
            ++hits;
            EXPECT_NEAR(h.distance, best, 1e-3f) << "ray " << i << " length " << len;
        }
    }
    // A floor on the number of hits, so the comparison can't pass on rays that mostly miss.
    EXPECT_GT(hits, 500);
}

// Reference sweeps in double precision: how far a circle of radius r travels from o along the unit
// direction d before it touches the shape, within len; infinite when it never does.
constexpr double kNever = std::numeric_limits<double>::infinity();

struct D2 {
    double x, y;
};
// Widening from float to double is exact, so the reference starts from the very numbers the scene
// was given.
D2 Wide(Vec2 v) {
    return {static_cast<double>(v.x), static_cast<double>(v.y)};
}

// A moving circle against a disc is the same as a moving point against a disc with both radii
// added, so r here is the sum. For a box corner, which has no size, it is the moving circle's
// radius alone.
double SweepToDisc(D2 o, D2 d, double len, D2 c, double r) {
    double mx = o.x - c.x, my = o.y - c.y;
    double cq = mx * mx + my * my - r * r;
    if (cq <= 0) return 0;
    double b = mx * d.x + my * d.y, disc = b * b - cq;
    // Moving away, or passing by at more than r. What remains has cq above 0, so the root is
    // smaller than -b and t below comes out positive.
    if (b > 0 || disc < 0) return kNever;
    double t = -b - std::sqrt(disc);
    return t <= len ? t : kNever;
}

// Narrows the travel to the part between each pair of sides, as the ray scan does, and gives 0 for
// a start inside. The caller grows the rectangle, so o can be treated as a point.
double SweepToRect(D2 o, D2 d, double len, D2 lo, D2 hi) {
    double t0 = 0, t1 = len;
    const double los[2] = {lo.x, lo.y}, his[2] = {hi.x, hi.y}, oo[2] = {o.x, o.y}, dd[2] = {d.x, d.y};
    for (int ax = 0; ax < 2; ++ax) {
        if (dd[ax] == 0) {
            if (oo[ax] < los[ax] || oo[ax] > his[ax]) return kNever;
            continue;
        }
        double ta = (los[ax] - oo[ax]) / dd[ax], tb = (his[ax] - oo[ax]) / dd[ax];
        t0 = std::max(t0, std::min(ta, tb));
        t1 = std::min(t1, std::max(ta, tb));
        if (t0 > t1) return kNever;
    }
    return t0;
}

// The box grown by r with rounded corners: two grown rectangles and four corner discs.
double SweepToBox(D2 o, D2 d, double len, double r, D2 mn, D2 mx) {
    // The vector from the start to the nearest point of the box; it is zero inside. If it is no
    // longer than r the circle already touches, which settles the overlaps before any sweep.
    double qx = std::clamp(o.x, mn.x, mx.x) - o.x, qy = std::clamp(o.y, mn.y, mx.y) - o.y;
    if (qx * qx + qy * qy <= r * r) return 0;
    // First contact with a union of shapes is the earliest contact with one of its parts. For a
    // box from -1 to 1 and r = 0.5, one rectangle is 3 by 2, the other 2 by 3, and the discs of
    // radius 0.5 fill the rounded corners between them.
    double t = std::min(SweepToRect(o, d, len, {mn.x - r, mn.y}, {mx.x + r, mx.y}),
                        SweepToRect(o, d, len, {mn.x, mn.y - r}, {mx.x, mx.y + r}));
    for (D2 corner : {mn, mx, D2{mn.x, mx.y}, D2{mx.x, mn.y}})
        t = std::min(t, SweepToDisc(o, d, len, corner, r));
    return t;
}

// Circle casts of several radii, in every direction and of every length (none is an overlap test),
// against the same scan. A cast that grazes a shape may go either way, so each answer is checked
// against the reference for radii a hair smaller and larger: what the smaller circle meets must be
// met, what the larger misses must be missed, and distances fall between the two.
TEST_F(Physics2DTest, CircleCastsAgreeWithAFullScan) {
    std::mt19937 rng(11);
    const Shapes street = RandomStreet(rng);
    std::uniform_real_distribution<float> ux(-24, 24), uy(-7, 7), ua(0, 2 * kPi), ul(0, 30);
    const float radii[] = {0.05f, 0.3f, 1.0f, 2.5f};
    // kHair is how far the radius is moved each way for the reference; kSlack is what float
    // rounding may add to a distance on top of that.
    constexpr double kHair = 1e-4, kSlack = 2e-4;
    // Each shape's reference distance for a circle of radius r; shapes are boxes, then circles.
    auto sweep = [&](size_t shape, Vec2 o, Vec2 d, float len, double r) {
        const double l = static_cast<double>(len);
        if (shape < street.boxes.size())
            return SweepToBox(Wide(o), Wide(d), l, r, Wide(street.boxes[shape].min),
                              Wide(street.boxes[shape].max));
        const auto& c = street.circles[shape - street.boxes.size()];
        return SweepToDisc(Wide(o), Wide(d), l, Wide(c.c), static_cast<double>(c.r) + r);
    };
    // Recovers the shape's number from the object's name: "b12" is 12, and "c12" is 300 + 12 =
    // 312, as circles follow the boxes.
    auto shapeOf = [&](const RaycastHit2D& h) {
        const std::string& name = h.object()->name;
        size_t i = std::stoul(name.substr(1));
        return name[0] == 'b' ? i : street.boxes.size() + i;
    };
    const size_t shapes = street.boxes.size() + street.circles.size();
    int hits = 0, overlaps = 0;
    std::vector<RaycastHit2D> all;
    for (int i = 0; i < 3000; ++i) {
        const float r = radii[i % 4];
        const double rd = static_cast<double>(r);
        Vec2 o{ux(rng), uy(rng)};
        float a = ua(rng);
        Vec2 d{std::cos(a), std::sin(a)};
        if (i % 5 == 0) d = {0, d.y > 0 ? 1.0f : -1.0f};
        // One in seven is endless, and one in nine of the rest has length 0. Otherwise odd numbers
        // stay within 0.6 and even ones within 30.
        float len = i % 7 == 0 ? kInfiniteDistance : i % 9 == 0 ? 0 : ul(rng) * (i % 2 ? 0.02f : 1.0f);
        const std::string what = "cast " + std::to_string(i) + " radius " + std::to_string(r);
        // The nearest for the smaller circle (must be met) and for the larger (nothing nearer).
        double inner = kNever, outer = kNever;
        size_t mustMeet = 0, mayMeet = 0;
        for (size_t k = 0; k < shapes; ++k) {
            // A larger circle touches a shape no later than a smaller one, so tOut is at most tIn,
            // and the true distance for r lies between them.
            double tIn = sweep(k, o, d, len, rd - kHair), tOut = sweep(k, o, d, len, rd + kHair);
            inner = std::min(inner, tIn);
            outer = std::min(outer, tOut);
            mustMeet += tIn < kNever;
            mayMeet += tOut < kNever;
        }
        RaycastHit2D h = scene.CircleCast(o, r, d, len);
        // If the smaller circle misses and the larger one meets something, neither check applies
        // and both answers are accepted.
        if (inner < kNever) {
            ASSERT_TRUE(h) << what;
        }
        if (outer == kNever) {
            ASSERT_FALSE(h) << what;
        }
        if (h) {
            ++hits;
            overlaps += h.distance == 0;
            const double t = static_cast<double>(h.distance);
            EXPECT_GE(t, outer - kSlack) << what;
            EXPECT_LE(t, inner + kSlack) << what;
            // The collider reported is one the circle meets there, not merely one in the way.
            size_t k = shapeOf(h);
            EXPECT_GE(t, sweep(k, o, d, len, rd + kHair) - kSlack) << what;
            EXPECT_LE(t, sweep(k, o, d, len, rd - kHair) + kSlack) << what;
            // Where they touch: on the circle's rim there, the normal from the point towards its centre.
            Vec2 centre = o + d * h.distance;
            // After some travel the circle has just touched, so the point is r from the centre,
            // and a unit normal gives a dot product of r only if it points straight at the centre.
            // At distance 0 the shapes may overlap deeply, so the point need only lie within the
            // circle, and the normal isn't checked.
            if (h.distance > 0) {
                EXPECT_NEAR((h.point - centre).Length(), r, 1e-3f) << what;
                EXPECT_NEAR(Vec2::Dot(h.normal, centre - h.point), r, 1e-3f) << what;
            } else {
                EXPECT_LE((h.point - centre).Length(), r + 1e-3f) << what;
            }
        }
        if (i % 10 == 0) {
            scene.CircleCastAll(o, r, d, len, kAllLayers, all);
            // Shapes met by the smaller circle must be in the list, and those missed by the larger
            // must not, so the two counts bound its size.
            EXPECT_GE(all.size(), mustMeet) << what;
            EXPECT_LE(all.size(), mayMeet) << what;
            for (size_t j = 0; j < all.size(); ++j) {
                size_t k = shapeOf(all[j]);
                const double tj = static_cast<double>(all[j].distance);
                EXPECT_GE(tj, sweep(k, o, d, len, rd + kHair) - kSlack) << what;
                EXPECT_LE(tj, sweep(k, o, d, len, rd - kHair) + kSlack) << what;
                if (j > 0) {
                    EXPECT_LE(all[j - 1].distance, all[j].distance) << what;
                }
            }
            if (h && !all.empty()) {
                // Exact equality: the single cast and the first entry of the full list must agree
                // to the last digit, without the slack given to the reference.
                EXPECT_EQ(all[0].distance, h.distance) << what;
            }
        }
    }
    EXPECT_GT(hits, 1000);
    // Overlaps are counted apart from other hits, so the zero distance rule is known to have been
    // tested often enough.
    EXPECT_GT(overlaps, 200);
}

// A mover's ray and its re-cast from outside the mover's box, made in one walk, must give what the
// two casts give one after the other, to the bit: from inside and outside the own box (and from
// boxes that moved since the last refresh), with triggers on the mover's own object, other colliders
// overlapping it, masks with and without its layer, long rays and re-casts that are not short.
TEST_F(Physics2DTest, MoverRaycastGivesWhatItsTwoCastsGive) {
    std::mt19937 rng(5);
    constexpr int kMoverLayer = 3;
    std::uniform_real_distribution<float> ux(-20, 20), uy(-5, 5), uw(0.3f, 1.2f), u01(0, 1);
    std::vector<BoxCollider2D*> movers;
    for (int i = 0; i < 40; ++i) {
        // Half the movers come before the street's colliders, half after: equal distances go to the
        // earlier collider, so a start inside both a mover and a street box may go either way.
        if (i == 20) RandomStreet(rng);
        // A trigger on the mover's own object, made before or after its box.
        SceneObject* o = world.CreateObject("m" + std::to_string(i));
        o->localPosition = {ux(rng), uy(rng)};
        o->layer = kMoverLayer;
        // One mover in four gets its trigger first, one in four gets it last, and the odd ones get
        // none. The first hit on a mover's object can thus be its trigger as well as its box.
        if (i % 4 == 0) o->AddComponent<CircleCollider2D>()->isTrigger = true;
        auto* b = o->AddComponent<BoxCollider2D>();
        b->size = {uw(rng), uw(rng)};
        if (i % 4 == 2) o->AddComponent<CircleCollider2D>()->isTrigger = true;
        movers.push_back(b);
    }
    // Stores the shapes as they are now. Nothing later in the test asks for another refresh, so
    // the movers shifted just below stay 0.3 away from their stored boxes for all the queries.
    scene.SyncTransforms();
    for (size_t i = 0; i < movers.size(); i += 5)
        movers[i]->object().localPosition.x += 0.3f;  // not seen until the next refresh
    const Vec2 axes[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    // Everything; everything but the movers; and layer 0 alone, which holds the street. With the
    // last two a ray can't meet its own mover, so no second cast is due.
    const LayerMaskBits masks[3] = {kAllLayers, kAllLayers & ~(LayerMaskBits{1} << kMoverLayer), 1};
    // Compares bits, not values: 0 and -0 count as different, and a NaN would equal itself. The
    // casts to 64 bits compile only while Vec2 is trivially copyable and 8 bytes long.
    auto same = [](const RaycastHit2D& a, const RaycastHit2D& b) {
        return a.collider.get() == b.collider.get() &&
               std::bit_cast<uint32_t>(a.distance) == std::bit_cast<uint32_t>(b.distance) &&
               std::bit_cast<uint64_t>(a.point) == std::bit_cast<uint64_t>(b.point) &&
               std::bit_cast<uint64_t>(a.normal) == std::bit_cast<uint64_t>(b.normal);
    };
    int restarted = 0, hits = 0;
    for (int i = 0; i < 6000; ++i) {
        BoxCollider2D* own = movers[rng() % movers.size()];
        const SceneObject& self = own->object();
        const Vec2 dir = axes[rng() % 4];
        ColliderGeometry2D g = own->ComputeGeometry();
        // One start in eight is anywhere on the street; the others are inside the mover's own box,
        // at least 0.02 from its sides. The smallest side is 0.3, which still leaves 0.26 to
        // choose from.
        Vec2 origin = i % 8 == 0 ? Vec2{ux(rng), uy(rng)}
                                 : Vec2{g.min.x + 0.02f + u01(rng) * (g.max.x - g.min.x - 0.04f),
                                        g.min.y + 0.02f + u01(rng) * (g.max.y - g.min.y - 0.04f)};
        float length = i % 11 == 0 ? 0 : i % 13 == 0 ? 3 : u01(rng) * 0.6f;
        Vec2 restart = origin + dir * (u01(rng) * 0.1f);
        // Swapping the parts of an axis direction gives one at right angles to it: for (1, 0) the
        // start moves by 0.001 in y.
        if (i % 17 == 0) restart.x += 0.001f * dir.y, restart.y += 0.001f * dir.x;  // off the line
        // This can fall below 0: at i = 0 the length is 0, so the second cast gets -0.02. Both
        // ways of asking must treat that alike.
        float restartLength = i % 7 == 0 ? length - 0.02f : u01(rng) * 0.6f;
        LayerMaskBits mask = masks[i % 3];
        scene.queriesHitTriggers = i % 2 == 0;
        RaycastHit2D first = scene.Raycast(origin, dir, length, mask);
        // The second cast is due only when the first meets the mover's own object, by any of its
        // colliders. Otherwise the first answer stands, even if it is a miss.
        bool again = first && first.object() == &self;
        RaycastHit2D want = again ? scene.Raycast(restart, dir, restartLength, mask) : first;
        MoverHit got = scene.MoverRaycast(origin, dir, length, restart, restartLength, mask, self, own);
        ASSERT_EQ(got.restarted, again) << "query " << i;
        ASSERT_EQ(static_cast<bool>(got.hit), static_cast<bool>(want)) << "query " << i;
        EXPECT_TRUE(same(got.hit, want)) << "query " << i;
        restarted += again;
        hits += static_cast<bool>(want);
    }
    // Both floors matter: without enough second casts the test would mostly compare plain rays,
    // and without enough hits mostly misses.
    EXPECT_GT(restarted, 800);
    EXPECT_GT(hits, 4000);
}

// A plain TEST, not TEST_F, because the fixture would create a world and the facade would then
// have one to ask.
TEST(Physics2DFacade, WithoutAWorldFindsNothing) {
    EXPECT_EQ(World::Current(), nullptr);
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {1, 0}));
    // Begins with three entries, so the last check shows that the call empties the caller's list
    // even with no world to search.
    std::vector<RaycastHit2D> all(3);
    Physics2D::CircleCastAll({0, 0}, 1, {1, 0}, 1, kAllLayers, all);
    EXPECT_TRUE(all.empty());
}

TEST_F(Physics2DTest, UnusableInputFindsNothing) {
    Box("box", {0, 0}, {2, 2});
    const float nan = std::nanf("");
    EXPECT_FALSE(scene.Raycast({nan, 0}, {1, 0}, 10));
    EXPECT_FALSE(scene.Raycast({-3, 0}, {nan, 0}, 10));
    // With a usable direction along +x this short ray would reach the box side at -1 after 0.2, so
    // the miss comes from the direction alone. The infinite one below is refused in the same way.
    EXPECT_FALSE(scene.Raycast({-1.2f, 0}, {nan, 0}, 0.5f));
    EXPECT_FALSE(scene.Raycast({-1.2f, 0}, {kInfiniteDistance, 0}, 0.5f));
    EXPECT_FALSE(scene.CircleCast({-1.2f, 0}, 0.5f, {nan, 0}, 0));
    EXPECT_FALSE(scene.Raycast({-3, 0}, {1, 0}, nan));
    EXPECT_FALSE(scene.Raycast({-3, 0}, {1, 0}, -5));  // a negative length is an overlap at the origin
    // The start lies in the box, so the overlap that a negative length stands for is found.
    EXPECT_TRUE(scene.Raycast({0, 0}, {1, 0}, -5));
    EXPECT_FALSE(scene.CircleCast({-3, 0}, nan, {1, 0}, 10));
    // A collider with unusable geometry sits out without upsetting the rest.
    BoxCollider2D* bad = Box("bad", {0, 0}, {1, 1});
    bad->object().localPosition = {nan, 0, 0};
    scene.SyncTransforms();
    // The unusable box was made last and shares the scene with the first one; the ray must still
    // find "box", so one bad position can't spoil the answers for the others.
    EXPECT_EQ(scene.Raycast({-3, 0}, {1, 0}, 10).object()->name, "box");
}

}  // namespace
}  // namespace dm
