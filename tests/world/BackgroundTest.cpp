/*
 * Checks two generators that build an endless strip of background pieces, and a layer that drifts
 * with the camera. The strip tests run once with sprites and once with templates, and both must
 * behave alike. Make creates the generator, frames let it lay or recycle pieces, and moving the
 * camera decides which piece is too far behind. The strip function reads the live queue of
 * whichever generator was made.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CaseName.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/World.h"
#include "world/AutoGenerateBackground.h"
#include "world/BackgroundParallax.h"
#include "world/ParallaxLayer.h"

namespace dm {
namespace {

constexpr float kWidth = 2;  // every piece kind of these strips is two units wide

// A camera and one strip generator of either kind, with pieces two units wide.
class Strip : public ::testing::TestWithParam<bool> {
protected:
    Strip() {
        SceneObject* cam = w.CreateObject("Main Camera");
        cam->tag = "MainCamera";
        camera = cam->AddComponent<Camera>();
        picture.name = "slab";
        // 64 pixels at 32 to the unit give the 2 units of kWidth. The template strip is told the
        // same width through segmentLenght.
        picture.rect = {0, 0, 64, 16};
        picture.pixelsPerUnit = 32;
        segment = w.CreateTemplate("Slab");
        segment->AddComponent<SpriteRenderer>();
    }

    // Sprites when the parameter is false, templates when true.
    void Make(int preload, bool random = false, int kinds = 2, float distance = 5) {
        World::Batch batch(w);
        generatorObj = w.CreateObject("Strip");
        // Away from the origin, so that mixing up local and world positions shows: local -3 is
        // world 97.
        generatorObj->localPosition = {100, 0, 0};
        // Generic because the two generators are separate types that share these field names.
        auto setStrip = [&](auto* g) {
            g->startPostion = {-4, 1.5f, 7};
            g->numberPreload = preload;
            g->isRandom = random;
            g->distanceDeActive = distance;
        };
        if (GetParam()) {
            auto* g = generatorObj->AddComponent<BackgroundParallax>();
            setStrip(g);
            g->segmentLenght = kWidth;
            g->segments.assign(static_cast<size_t>(kinds), Ref<SceneObject>(segment));
            strip = [g] { return Pieces(g->activeSprites); };
        } else {
            auto* g = generatorObj->AddComponent<AutoGenerateBackground>();
            setStrip(g);
            g->sprites.assign(static_cast<size_t>(kinds), &picture);
            strip = [g] { return Pieces(g->activeSprites); };
        }
    }
    static std::vector<SceneObject*> Pieces(const std::deque<Ref<SceneObject>>& q) {
        std::vector<SceneObject*> out;
        for (auto& r : q)
            out.push_back(r.get());
        return out;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            w.StepFixed();
    }
    void CameraAt(float x) { camera->object().SetPosition({x, 0, -10}); }

    World w;
    Camera* camera = nullptr;
    Sprite picture;
    SceneObject* segment = nullptr;
    SceneObject* generatorObj = nullptr;
    std::function<std::vector<SceneObject*>()> strip;
};

// With a preload of 5 the count goes 1, 2, 3, 4, 5 and then stays. The centres lie at -3, -1, 1, 3
// and 5, as the start of -4 is the first piece's left edge. The start's z of 7 is not passed on to
// the pieces.
TEST_P(Strip, LaysOnePiecePerFrameUntilPreloadedAbuttingFromTheStartOnOneLevel) {
    Make(5);
    CameraAt(100);
    for (int i = 1; i <= 7; ++i) {
        Frames(1);
        EXPECT_EQ(strip().size(), static_cast<size_t>(std::min(i, 5))) << "frame " << i;
    }
    const auto pieces = strip();
    for (size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_FLOAT_EQ(pieces[i]->localPosition.x, -4 + kWidth * 0.5f + kWidth * static_cast<float>(i));
        EXPECT_FLOAT_EQ(pieces[i]->localPosition.y, 1.5f) << "the strip stays level";
        EXPECT_EQ(pieces[i]->localPosition.z, 0) << "pieces lie at z 0";
        EXPECT_EQ(pieces[i]->parent(), generatorObj);
        EXPECT_TRUE(pieces[i]->activeSelf());
    }
}

TEST_P(Strip, RandomGapsLieBetweenZeroAndThreeUnits) {
    Make(40, true);
    CameraAt(100);
    Frames(40);
    const auto pieces = strip();
    ASSERT_EQ(pieces.size(), 40u);
    float widest = 0;
    for (size_t i = 1; i < pieces.size(); ++i) {
        // Both pieces are 2 wide, so the distance between their centres less one width is the
        // empty space between them.
        const float gap = pieces[i]->localPosition.x - pieces[i - 1]->localPosition.x - kWidth;
        EXPECT_GE(gap, 0) << i;
        EXPECT_LE(gap, 3) << i;
        widest = std::max(widest, gap);
    }
    EXPECT_GT(widest, 0.5f) << "gaps are drawn, not all zero";
}

// The first piece lies at world x 97 and the distance is 5. At camera x 102 it stays, since these
// values are exact and the limit itself does not count, and at 102.01 it goes.
TEST_P(Strip, RecyclesOnlyStrictlyBeyondTheDistanceAndLaysTheFreedPieceAgain) {
    // With one kind of piece, the freed one fits the next place to be filled.
    Make(3, false, 1, 5);
    CameraAt(100);
    Frames(3);
    const auto pieces = strip();
    ASSERT_EQ(pieces.size(), 3u);
    const float first = pieces[0]->position().x;  // 97
    const size_t objects = w.objectCount();

    CameraAt(first + 5);  // exactly at the distance: it stays
    Frames(2);
    EXPECT_EQ(strip().front(), pieces[0]);
    EXPECT_EQ(strip().size(), 3u);

    CameraAt(first + 5.01f);
    // This frame takes the piece away and lays none, so the strip is briefly down to two. The next
    // frame fills the gap.
    Frames(1);
    EXPECT_FALSE(pieces[0]->activeSelf()) << "recycled";
    EXPECT_EQ(strip().size(), 2u);
    Frames(1);
    const auto again = strip();
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again.back(), pieces[0]) << "the freed piece is laid at the right end";
    EXPECT_TRUE(pieces[0]->activeSelf());
    // The fourth place, centred at local x 3. Laying goes on from the right end and does not
    // return to the start.
    EXPECT_FLOAT_EQ(pieces[0]->localPosition.x, -4 + kWidth * 3.5f);
    EXPECT_EQ(w.objectCount(), objects) << "no new scene object";
}

TEST_P(Strip, NoPieceKindsOrNoPreloadLeaveTheStripEmpty) {
    struct Case {
        int preload;
        int kinds;
    };
    // No preload, a negative one, and a preload with no kinds to choose from. The last must not
    // try to pick from an empty list.
    for (Case c : {Case{0, 2}, Case{-3, 2}, Case{4, 0}}) {
        Make(c.preload, false, c.kinds);
        Frames(3);
        EXPECT_TRUE(strip().empty()) << c.preload << " preload, " << c.kinds << " kinds";
    }
}

INSTANTIATE_TEST_SUITE_P(Background, Strip, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& i) {
    return std::string(i.param ? "Templates" : "Sprites");
});

// The layer counts from where the camera stood at the start, x 2, not from 0. The camera moves 8,
// so the layer moves 8 x 0.25 = 2, from -1 to 1.
TEST(ParallaxLayerTest, DriftsAfterTheCameraByItsShare) {
    World w;
    SceneObject* cam = w.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>();
    cam->SetPosition({2, 1, -10});
    SceneObject* layer = w.CreateObject("Far");
    layer->SetPosition({-1, 3, 0});
    layer->AddComponent<ParallaxLayer>()->factor = 0.25f;
    w.StepFixed();
    cam->SetPosition({10, 1, -10});
    w.StepFixed();
    EXPECT_FLOAT_EQ(layer->position().x, -1 + 8 * 0.25f);
    EXPECT_FLOAT_EQ(layer->position().y, 3);
}

}  // namespace
}  // namespace dm
