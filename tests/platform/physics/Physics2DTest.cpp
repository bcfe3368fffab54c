#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/scene/World.h"

namespace dm {
namespace {

constexpr float kEps = 1e-4f;

class Physics2DTest : public ::testing::Test {
protected:
    World world;
    PhysicsScene2D& scene = world.Service<PhysicsScene2D>();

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
};

void ExpectNear(Vec2 got, Vec2 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, kEps) << what;
    EXPECT_NEAR(got.y, want.y, kEps) << what;
}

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

TEST_F(Physics2DTest, CastsReportPointDistanceAndNormal) {
    Box("box", {0, 0}, {2, 2});  // x and y in [-1, 1]
    Circle("ball", {5, 0}, 1);   // x in [4, 6]
    const float inf = kInfiniteDistance;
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
        EXPECT_EQ(f.collider, h.collider) << c.name;
    }
}

TEST_F(Physics2DTest, MaskEnabledFlagAndTriggersDecideWhatIsSeen) {
    BoxCollider2D* nearBox = Box("near", {2, 0}, {1, 1}, 3);
    Box("far", {6, 0}, {1, 1}, 5);
    nearBox->object().tag = "Enemy";
    const LayerMaskBits l3 = 1u << 3, l5 = 1u << 5;

    RaycastHit2D h = scene.Raycast({0, 0}, {1, 0}, 10, l3 | l5);
    ASSERT_TRUE(h);
    EXPECT_EQ(h.tag(), "Enemy");
    EXPECT_EQ(scene.Raycast({0, 0}, {1, 0}, 10, l5).object()->name, "far");
    EXPECT_FALSE(scene.Raycast({0, 0}, {1, 0}, 10, 1u << 4));
    EXPECT_FALSE(scene.Raycast({0, 0}, {1, 0}, 10, 0));

    // A layer change is picked up at the next refresh.
    nearBox->object().layer = 5;
    scene.SyncTransforms();
    EXPECT_EQ(scene.Raycast({0, 0}, {1, 0}, 10, l5).object()->name, "near");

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
    BoxCollider2D* box = Box("box", {10, 0}, {2, 1}, 0, {1, 0.5f});
    for (const Case& c : cases) {
        box->object().localScale = c.scale;
        box->object().SetLocalEulerAngles(c.euler);
        scene.SyncTransforms();
        float midY = (c.min.y + c.max.y) / 2, midX = (c.min.x + c.max.x) / 2;
        EXPECT_NEAR(scene.Raycast({-50, midY}, {1, 0}).point.x, c.min.x, kEps) << c.name;
        EXPECT_NEAR(scene.Raycast({50, midY}, {-1, 0}).point.x, c.max.x, kEps) << c.name;
        EXPECT_NEAR(scene.Raycast({midX, -50}, {0, 1}).point.y, c.min.y, kEps) << c.name;
        EXPECT_NEAR(scene.Raycast({midX, 50}, {0, -1}).point.y, c.max.y, kEps) << c.name;
    }

    // A parent's mirroring and scale carry down to a child's collider; a circle takes the larger scale.
    SceneObject* parent = world.CreateObject("parent");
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
    EXPECT_EQ(names, (std::vector<std::string>{"ball", "a", "wide", "c"}));
    EXPECT_FLOAT_EQ(all[0].distance, 0);
    EXPECT_FLOAT_EQ(all[1].distance, 2.5f);

    std::array<RaycastHit2D, 2> two;
    EXPECT_EQ(scene.RaycastAll({0, 0}, {1, 0}, 20, kAllLayers, two), 2);
    EXPECT_EQ(two[1].object()->name, "a");

    // The circle form, and the container reused without growing.
    size_t capacity = all.capacity();
    scene.CircleCastAll({6, 2}, 0.5f, {0, 1}, 10, kAllLayers, all);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].object()->name, "wide");
    EXPECT_EQ(all[1].object()->name, "aside");
    EXPECT_NEAR(all[1].distance, 2.0f, kEps);
    EXPECT_EQ(all.capacity(), capacity);

    scene.CircleCastAll({3, 0}, 3.1f, {0, 0}, 0, kAllLayers, all);
    EXPECT_EQ(all.size(), 3u);  // ball, a, wide; overlaps all at distance 0
}

TEST_F(Physics2DTest, MovedCollidersAreSeenAfterARefresh) {
    BoxCollider2D* box = Box("box", {5, 0}, {1, 1});
    EXPECT_TRUE(scene.Raycast({0, 0}, {1, 0}, 10));
    box->object().localPosition = {5, 0.3f, 0};  // a small step: same cells
    box->SyncTransform();
    EXPECT_NEAR(scene.Raycast({0, 0.75f}, {1, 0}, 10).point.x, 4.5f, kEps);
    box->object().localPosition = {300, -40, 0};  // far outside the grid built so far
    world.StepFixed();
    EXPECT_FALSE(scene.Raycast({0, 0}, {1, 0}, 10));
    EXPECT_NEAR(scene.Raycast({290, -40}, {1, 0}, 20).distance, 9.5f, kEps);
    box->object().localPosition = {2, 0, 0};
    scene.autoSyncTransforms = true;
    EXPECT_NEAR(scene.Raycast({0, 0}, {1, 0}, 10).distance, 1.5f, kEps);
}

TEST_F(Physics2DTest, HitsLetGoOfDestroyedColliders) {
    BoxCollider2D* box = Box("box", {2, 0}, {1, 1});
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
    EXPECT_EQ(coinLog->seen, std::vector<std::string>{"wall"});
    EXPECT_EQ(wallLog->seen, std::vector<std::string>{"coin"});
    EXPECT_TRUE(heroLog->seen.empty());

    hero->object().localPosition = {0.9f, 0, 0};
    world.StepFixed();
    world.StepFixed();
    EXPECT_EQ(coinLog->seen, (std::vector<std::string>{"wall", "hero"}));
    EXPECT_EQ(heroLog->seen, std::vector<std::string>{"coin"});
    EXPECT_TRUE(wallLog->seen.size() == 1);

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
    EXPECT_EQ(coinLog->seen.size(), 4u);
    coin->SetEnabled(false);
    hero->object().localPosition = {3, 0, 0};
    world.StepFixed();
    hero->object().localPosition = {0.5f, 0, 0};
    world.StepFixed();
    EXPECT_EQ(coinLog->seen.size(), 4u);
}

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
    EXPECT_EQ(d->calls, 1);
    EXPECT_EQ(scene.colliderCount(), 2u);
    EXPECT_EQ(log1->seen, std::vector<std::string>{"coin"});
    EXPECT_EQ(log2->seen, std::vector<std::string>{"coin"});
    world.StepFixed();
    EXPECT_EQ(d->calls, 1);
}

// The grid must give what a scan of every collider gives, for rays of every length and slope.
TEST_F(Physics2DTest, GridAgreesWithAFullScan) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> ux(-20, 20), uy(-5, 5), us(0.05f, 3), ua(0, 2 * kPi), ul(0, 30);
    struct B {
        Vec2 min, max;
    };
    std::vector<B> boxes;
    for (int i = 0; i < 300; ++i) {
        Vec2 p{ux(rng), uy(rng)}, s{us(rng), us(rng)};
        Box("b" + std::to_string(i), p, s);
        boxes.push_back({p - s * 0.5f, p + s * 0.5f});
    }
    struct C {
        Vec2 c;
        float r;
    };
    std::vector<C> circles;
    for (int i = 0; i < 60; ++i) {
        C c{{ux(rng), uy(rng)}, us(rng) * 0.5f};
        Circle("c" + std::to_string(i), c.c, c.r);
        circles.push_back(c);
    }
    int hits = 0;
    std::vector<RaycastHit2D> all;
    for (int i = 0; i < 3000; ++i) {
        Vec2 o{ux(rng) * 1.2f, uy(rng) * 1.5f};
        float a = ua(rng);
        Vec2 d{std::cos(a), std::sin(a)};
        if (i % 5 == 0) d = {d.x > 0 ? 1.0f : -1.0f, 0};  // plenty of axis-aligned rays too
        float len = i % 7 == 0 ? kInfiniteDistance : ul(rng) * (i % 2 ? 0.01f : 1.0f);
        float best = kInfiniteDistance;
        size_t count = 0;
        for (const B& b : boxes) {
            float t0 = 0, t1 = len;
            bool ok = true;
            for (int ax = 0; ax < 2 && ok; ++ax) {
                float oo = ax ? o.y : o.x, dd = ax ? d.y : d.x, lo = ax ? b.min.y : b.min.x,
                      hi = ax ? b.max.y : b.max.x;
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
        for (const C& c : circles) {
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
    EXPECT_GT(hits, 500);
}

TEST(Physics2DFacade, WithoutAWorldFindsNothing) {
    EXPECT_EQ(World::Current(), nullptr);
    EXPECT_FALSE(Physics2D::Raycast({0, 0}, {1, 0}));
    std::vector<RaycastHit2D> all(3);
    Physics2D::CircleCastAll({0, 0}, 1, {1, 0}, 1, kAllLayers, all);
    EXPECT_TRUE(all.empty());
}

TEST_F(Physics2DTest, UnusableInputFindsNothing) {
    Box("box", {0, 0}, {2, 2});
    const float nan = std::nanf("");
    EXPECT_FALSE(scene.Raycast({nan, 0}, {1, 0}, 10));
    EXPECT_FALSE(scene.Raycast({-3, 0}, {nan, 0}, 10));
    EXPECT_FALSE(scene.Raycast({-1.2f, 0}, {nan, 0}, 0.5f));
    EXPECT_FALSE(scene.Raycast({-1.2f, 0}, {kInfiniteDistance, 0}, 0.5f));
    EXPECT_FALSE(scene.CircleCast({-1.2f, 0}, 0.5f, {nan, 0}, 0));
    EXPECT_FALSE(scene.Raycast({-3, 0}, {1, 0}, nan));
    EXPECT_FALSE(scene.Raycast({-3, 0}, {1, 0}, -5));  // a negative length is an overlap at the origin
    EXPECT_TRUE(scene.Raycast({0, 0}, {1, 0}, -5));
    EXPECT_FALSE(scene.CircleCast({-3, 0}, nan, {1, 0}, 10));
    // A collider with unusable geometry sits out without upsetting the rest.
    BoxCollider2D* bad = Box("bad", {0, 0}, {1, 1});
    bad->object().localPosition = {nan, 0, 0};
    scene.SyncTransforms();
    EXPECT_EQ(scene.Raycast({-3, 0}, {1, 0}, 10).object()->name, "box");
}

}  // namespace
}  // namespace dm
