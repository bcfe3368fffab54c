#pragma once
// Draws the UI into a 32-bit SDL surface on the CPU: images as rectangles of their tint (the fill
// fraction and clipping applied), text by blending the rendered labels. Rotation is not applied.
// Tests read its pixels; a sprite drawer can be plugged in for real sprite pixels.

#include <functional>

#include "platform/ui/Ui.h"

struct SDL_Surface;

namespace dm {

class SoftwarePainter final : public UiPainter {
public:
    explicit SoftwarePainter(SDL_Surface* target) : target_(target) {}

    // Draws images that have a sprite; without one they are drawn as tint rectangles.
    std::function<void(SDL_Surface* target, const UiImageDraw& d)> spriteDrawer;

    void DrawImage(const UiImageDraw& d) override;
    void DrawText(const UiTextDraw& d) override;

    // A new RGBA surface of this size, cleared to transparent black; null on failure.
    static SDL_Surface* CreateTarget(int width, int height);
    // The colour at a pixel as 0xRRGGBBAA (0 outside the surface).
    static uint32_t PixelAt(SDL_Surface* s, int x, int y);

private:
    SDL_Surface* target_;
};

}  // namespace dm
