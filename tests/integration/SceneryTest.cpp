// The street of the real content as the camera takes it: every strip of the street and of the
// mission's scenery set fills the view from edge to edge, ahead and when the camera scrolls back
// as far as it may.

#include <algorithm>
#include <vector>

#include "integration/GameFixture.h"

#include "core/PrefKeys.h"
#include "core/Scripts.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "player/Tommy.h"
#include "world/AutoGenerateBackground.h"
#include "world/BackgroundParallax.h"
#include "world/CameraMove.h"
#include "world/SortingLayerBaseOnYAxis.h"

namespace dm::testing {
namespace {

class Scenery : public GameFixture, public ::testing::WithParamInterface<int> {
protected:
    // Where the live strips leave the view uncovered: empty when every strip covers it.
    std::vector<std::string> Gaps(const Camera& cam) {
        const float x = cam.object().position().x;
        const float half = cam.orthographicHalfWidth();
        std::vector<std::string> gaps;
        auto check = [&](const auto& g) {
            if (!g.object().activeInHierarchy()) return;
            std::vector<Bounds2> boxes;
            for (const Ref<SceneObject>& p : g.activeSprites)
                if (const SpriteRenderer* r = p ? p->GetComponent<SpriteRenderer>() : nullptr)
                    boxes.push_back(r->bounds());
            std::sort(boxes.begin(), boxes.end(),
                      [](const Bounds2& a, const Bounds2& b) { return a.min.x < b.min.x; });
            float covered = x - half;  // the view is covered from its left edge up to here
            for (const Bounds2& b : boxes)
                if (b.min.x <= covered + 0.01f) covered = std::max(covered, b.max.x);
            if (covered < x + half)
                gaps.push_back(g.object().name + " from " + std::to_string(covered) + " with the camera at " +
                               std::to_string(x));
        };
        std::vector<AutoGenerateBackground*> sprites;
        std::vector<BackgroundParallax*> segments;
        world->FindObjectsOfType(sprites);
        world->FindObjectsOfType(segments);
        for (auto* g : sprites)
            check(*g);
        for (auto* g : segments)
            check(*g);
        return gaps;
    }
};

TEST_P(Scenery, EveryStripFillsTheViewAheadAndWhenTheCameraScrollsBack) {
    world->prefs().SetInt(PrefKeys::CurrentMission, GetParam());
    Load("GamePlay");
    Frames(30);  // a strip lays one piece a frame until it holds its preload
    Camera* cam = Camera::main(*world);
    ASSERT_TRUE(cam);
    auto* follow = cam->object().GetComponent<CameraMove>();
    ASSERT_TRUE(follow);
    const float back = follow->distanceCameraCanBack;
    ASSERT_GT(back, 0);
    // The camera is moved here, faster than it follows the hero but within a piece a frame: on for
    // 40 units, back as far as it may go, and on again.
    follow->StopCamera();
    const float step = 0.2f;
    auto glide = [&](float to) {
        const float from = cam->object().position().x;
        const int frames = static_cast<int>(std::abs(to - from) / step) + 1;
        for (int i = 1; i <= frames; ++i) {
            Vec3 p = cam->object().position();
            p.x = from + (to - from) * static_cast<float>(i) / static_cast<float>(frames);
            cam->object().SetPosition(p);
            Frames(1);
            const std::vector<std::string> gaps = Gaps(*cam);
            ASSERT_TRUE(gaps.empty()) << gaps.front();
        }
    };
    glide(40);
    glide(40 - back);
    glide(50);
}

// Whoever walks the street draws in front of it, however far up the street it goes: the hero at the
// street's far edge still sorts above every strip of scenery and the sky.
TEST_P(Scenery, TheHeroAtTheFarEdgeOfTheStreetDrawsInFrontOfTheScenery) {
    EnterMission(GetParam());
    Frames(30);
    const SceneObject* top = world->Find("Main Camera")->FindChild("StreetTop");
    const Tommy* hero = Scripts::_tommy.get();
    ASSERT_TRUE(top && hero);
    const auto* wall = top->GetComponent<BoxCollider2D>();
    const auto* sorter = hero->object().GetComponent<SortingLayerBaseOnYAxis>();
    ASSERT_TRUE(wall && sorter && !sorter->defaultSortingLayers.empty());
    const float farEdge = wall->ComputeGeometry().min.y;
    const int base =
        *std::min_element(sorter->defaultSortingLayers.begin(), sorter->defaultSortingLayers.end());
    const int heroOrder = SortingOrderAt(base, farEdge, sorter->offset);
    std::vector<SpriteRenderer*> scenery;
    world->Find("Scenery")->GetComponentsInChildren(scenery, true);
    ASSERT_FALSE(scenery.empty());
    for (const SpriteRenderer* r : scenery)
        EXPECT_LT(r->sortingOrder, heroOrder) << r->object().name;
}

// Even and odd missions take the two scenery sets.
INSTANTIATE_TEST_SUITE_P(Sets, Scenery, ::testing::Values(1, 2));

}  // namespace
}  // namespace dm::testing
