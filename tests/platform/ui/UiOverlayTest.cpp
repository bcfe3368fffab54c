#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/render/RenderService.h"
#include "platform/ui/UiFixture.h"
#include "platform/ui/UiOverlay.h"

using namespace dm;
using namespace dm::test;

namespace {

// An off-screen picture of any size shows the UI as the window does: the 1280x720 layout scaled into
// the letterboxed screen.
TEST(UiOverlayTest, TheUiScalesWithTheOffScreenPicture) {
    struct Case {
        int w, h;
        IntRect screen;  // the letterboxed game screen in the picture
        float scale;     // pixels per canvas unit
    };
    const std::vector<Case> cases = {
        {1280, 720, {0, 0, 1280, 720}, 1},
        {800, 600, {0, 75, 800, 450}, 0.625f},
        {2400, 1080, {240, 0, 1920, 1080}, 1.5f},
    };
    for (const Case& c : cases) {
        UiScene s;
        auto* backend = new SoftwareBackend(c.w, c.h);
        s.world.Service<RenderService>().SetBackend(std::unique_ptr<RenderBackend>(backend));
        UiOverlay::Install(s.world);
        // A red square 20 units in from the bottom-left corner, a blue one from the top-right.
        s.Rect("Low", 20, 20, 100, 100)->GetComponent<Image>()->color = {1, 0, 0, 1};
        SceneObject* high = s.Rect("High", -20, -20, 100, 100);
        auto* rt = high->GetComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = {1, 1};
        high->GetComponent<Image>()->color = {0, 0, 1, 1};
        s.Step();

        std::string what = std::to_string(c.w) + "x" + std::to_string(c.h);
        EXPECT_EQ(s.ui().screenWidth(), c.screen.w) << what;
        EXPECT_EQ(s.ui().screenHeight(), c.screen.h) << what;
        const Bitmap& f = backend->frame();
        auto at = [&](float x, float yFromBottom) {  // canvas units from the screen's bottom-left
            return f.At(c.screen.x + static_cast<int>(x * c.scale),
                        c.screen.y + c.screen.h - 1 - static_cast<int>(yFromBottom * c.scale));
        };
        EXPECT_EQ(at(70, 70), (Rgba8{255, 0, 0, 255})) << what;
        EXPECT_EQ(at(1210, 650), (Rgba8{0, 0, 255, 255})) << what;
        EXPECT_NE(at(10, 10), (Rgba8{255, 0, 0, 255})) << what << ": the margin is scaled too";
        if (c.screen.y > 0) {
            EXPECT_EQ(f.At(c.w / 2, c.screen.y - 1), (Rgba8{0, 0, 0, 255})) << what << ": bar";
        }
        if (c.screen.x > 0) {
            EXPECT_EQ(f.At(c.screen.x - 1, c.h / 2), (Rgba8{0, 0, 0, 255})) << what << ": bar";
        }
    }
}

}  // namespace
