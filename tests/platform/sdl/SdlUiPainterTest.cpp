/*
 * The painter draws UI scenes into a memory surface, and the tests read pixels back from it. A
 * scene's Draw sends its images and labels to the painter, and EndFrame closes a frame so that
 * textures no longer in use can go. Pixel positions are in screen space, with y growing downwards.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/sdl/SdlUiPainter.h"
#include "platform/ui/UiFixture.h"
#include "platform/ui/UiText.h"

using namespace dm;
using namespace dm::test;

namespace {

// SDL's software renderer drawing into a surface: the same path as the window, without a display.
struct RendererTarget {
    // Must be declared before the renderer: members are destroyed in reverse, and the renderer
    // draws into this surface until it is gone.
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface{
        SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_RGBA32), &SDL_FreeSurface};
    std::unique_ptr<SDL_Renderer, decltype(&SDL_DestroyRenderer)> renderer{
        SDL_CreateSoftwareRenderer(surface.get()), &SDL_DestroyRenderer};
    // The colour at a pixel as 0xRRGGBBAA.
    uint32_t At(int x, int y) {
        // Rows are pitch bytes apart, which may exceed 1280 * 4. RGBA32 fixes the byte order as R,
        // G, B, A on any machine.
        const auto* p = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
        return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
               static_cast<uint32_t>(p[2]) << 8 | p[3];
    }
};

TEST(SdlUiPainterTest, DrawsFillsAboutTheirPivotsTurned) {
    UiScene s;
    SceneObject* bar = s.Rect("Bar", 640, 360, 200, 50);  // screen x 540..740, y 335..385
    bar->GetComponent<RectTransform>()->pivot = {0.5f, 0.5f};
    auto* image = bar->GetComponent<Image>();
    image->color = {0, 1, 0, 1};
    // Half of the 200 pixel width fills x 540..640, so 560 is green and 700 stays empty.
    image->fillAmount = 0.5f;
    RendererTarget t;
    ASSERT_TRUE(t.renderer);
    SdlUiPainter painter(t.renderer.get());
    s.ui().Draw(painter);
    EXPECT_EQ(t.At(560, 360), 0x00ff00ffu);
    EXPECT_EQ(t.At(700, 360), 0u) << "the unfilled half";

    // A quarter turn counter-clockwise brings the filled left half below the pivot.
    bar->SetLocalEulerAngles({0, 0, 90});
    // Clears the first draw's green, which would otherwise still be at 560, 360 for the last
    // check.
    SDL_FillRect(t.surface.get(), nullptr, 0);
    s.ui().Draw(painter);
    // Turned, the bar covers x 615..665 and y 260..460, with its filled half at y 360..460.
    EXPECT_EQ(t.At(640, 440), 0x00ff00ffu);
    EXPECT_EQ(t.At(640, 280), 0u);
    EXPECT_EQ(t.At(560, 360), 0u);
}

TEST(SdlUiPainterTest, LabelTexturesAreKeptWhileDrawn) {
    UiScene s;
    if (!s.ui().fonts().available()) GTEST_SKIP() << "no system font: " << s.ui().fonts().error();
    SceneObject* o = s.Rect("Coins", 0, 0, 400, 100, nullptr, false);  // screen y 620..720
    auto* label = o->AddComponent<Text>();
    label->text = "62";
    label->fontSize = 60;
    RendererTarget t;
    SdlUiPainter painter(t.renderer.get());
    for (int i = 0; i < 3; ++i) {
        s.ui().Draw(painter);
        painter.EndFrame();
    }
    EXPECT_EQ(painter.textureCount(), 1u);
    bool drawn = false;
    // Glyph shapes depend on the font found, so any pixel with some alpha in the label's left 100
    // columns will do.
    for (int y = 620; y < 720 && !drawn; ++y)
        for (int x = 0; x < 100 && !drawn; ++x)
            drawn = (t.At(x, y) & 0xff) != 0;
    EXPECT_TRUE(drawn);
    o->SetActive(false);
    s.ui().Draw(painter);
    painter.EndFrame();
    EXPECT_EQ(painter.textureCount(), 0u) << "a label no longer drawn gives its texture back";
}

}  // namespace
