/*
 * Checks how a sprite's or effect's drawing order is derived from its height, so that higher
 * objects get lower orders. The first test covers the bare formula with its limits; the fixture
 * tests then drive the two components, which either sort once or keep following an object frame by
 * frame. Their expected values are written as the authored order less the height times 10000.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "platform/particles/Particles.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/World.h"
#include "world/FXSortingLayerBaseOnYAxis.h"
#include "world/SortingLayerBaseOnYAxis.h"

namespace dm {
namespace {

TEST(SortingLayerTest, OrderIsTheBaseLessTheTruncatedHeightTimesTheOffset) {
    struct Case {
        int base;
        float height;
        int expected;
    };
    // For 0.25 the product is 2500, and 5 - 2500 = -2495. A height of 0.00009 gives 0.9, which
    // truncates to 0 on either side of zero. Results too large for an int stop at its limits, and
    // NaN leaves the base unchanged.
    const Case cases[] = {
        {5, 0.25f, -2495},    {5, -0.25f, 2505}, {0, 1.23456f, -12345},
        {7, 0.00009f, 7},     {7, -0.00009f, 7}, {0, 1e30f, INT_MIN},
        {0, -1e30f, INT_MAX}, {3, NAN, 3},       {INT_MIN, 0.5f, INT_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SortingOrderAt(c.base, c.height, 10000), c.expected) << c.base << " at " << c.height;
}

class SortingFixture : public ::testing::Test {
protected:
    // A character with two parts drawn in the authored order 1, 2 (the second one inactive).
    SceneObject* MakeCharacter() {
        SceneObject* o = w.CreateObject("Zombie");
        o->AddComponent<SpriteRenderer>()->sortingOrder = 1;
        SceneObject* arm = w.CreateObject("Arm", o);
        arm->AddComponent<SpriteRenderer>()->sortingOrder = 2;
        arm->SetActive(false);
        // Goes on last: elementSprites is filled before Initial is called, so the parts must
        // already exist.
        sorter = o->AddComponent<SortingLayerBaseOnYAxis>();
        return o;
    }
    int Order(size_t i) const { return sorter->elementSprites[i]->sortingOrder; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            w.StepFixed();
    }

    World w;
    SortingLayerBaseOnYAxis* sorter = nullptr;
};

TEST_F(SortingFixture, InitialSortsEveryPartAndKeepsTheirOrderAmongThemselves) {
    MakeCharacter();
    ASSERT_EQ(sorter->elementSprites.size(), 2u) << "inactive parts are sorted too";
    for (float h : {-3.0f, -0.25f, 0.0f, 0.25f, 2.5f}) {
        sorter->Initial(h, TypeSorting::Initial);
        EXPECT_EQ(Order(0) + 1, Order(1)) << h;
    }
    // The result counts from the authored order 1 even after five earlier sorts, so offsets do not
    // add up.
    sorter->Initial(0.25f, TypeSorting::Initial);
    EXPECT_EQ(Order(0), 1 - 2500);
}

TEST_F(SortingFixture, UpdateFollowsTheObjectsHeightPastAThousandthOnly) {
    SceneObject* o = MakeCharacter();
    o->SetPosition({0, 1, 0});
    // The height passed in is 0, but in Update mode the object's own height of 1 decides.
    sorter->Initial(0, TypeSorting::Update);
    EXPECT_EQ(Order(0), 1 - 10000) << "at once from its own height";
    // A move of 0.0005 is under the threshold; following it would give 1 - 10005.
    o->SetPosition({0, 1.0005f, 0});
    Frames(2);
    EXPECT_EQ(Order(0), 1 - 10000);
    o->SetPosition({0, 1.002f, 0});
    Frames(2);
    EXPECT_EQ(Order(0), 1 - 10020);
}

TEST_F(SortingFixture, InitialAgainStopsTheRunningUpdate) {
    SceneObject* o = MakeCharacter();
    sorter->Initial(0, TypeSorting::Update);
    sorter->Initial(0, TypeSorting::Update);
    sorter->Initial(0.5f, TypeSorting::Initial);
    // A routine left over from either Update call would pick up this height and give 1 - 30000.
    o->SetPosition({0, 3, 0});
    Frames(3);
    EXPECT_EQ(Order(0), 1 - 5000) << "no update routine is left running";
}

TEST_F(SortingFixture, EffectsFollowTheirVictimUntilItIsGone) {
    SceneObject* victim = w.CreateObject("Hero");
    SceneObject* fx = w.CreateObject("Blood");
    fx->AddComponent<ParticleSystem>();
    fx->AddComponent<ParticleSystemRenderer>()->sortingOrder = 3;
    auto* fxs = fx->AddComponent<FXSortingLayerBaseOnYAxis>();
    auto order = [&] { return fxs->particleRenders[0]->sortingOrder; };

    // The first order uses the height passed in, though the victim stands at 0. Later moves are
    // measured from the victim's own height: 0.005 is far from 0.5, yet changes nothing.
    fxs->Initial(0.5f, victim);
    EXPECT_EQ(order(), 3 - 5000);
    victim->SetPosition({0, 0.005f, 0});
    Frames(2);
    EXPECT_EQ(order(), 3 - 5000) << "moves under a hundredth are not followed";
    victim->SetPosition({0, 0.02f, 0});
    Frames(2);
    EXPECT_EQ(order(), 3 - 200);

    // The effect keeps its last order when the victim goes, rather than falling back to the
    // authored 3.
    w.Destroy(victim);
    Frames(2);
    EXPECT_FALSE(fxs->updateFXRoutine) << "the follow stops with its victim";
    EXPECT_EQ(order(), 3 - 200);

    // Without a victim the given height is still applied once, -1 adding 10000, but no routine
    // starts.
    fxs->Initial(-1, fxs->followTranform);  // the victim is already gone
    EXPECT_EQ(order(), 3 + 10000);
    EXPECT_FALSE(fxs->updateFXRoutine);
}

}  // namespace
}  // namespace dm
