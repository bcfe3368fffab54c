#pragma once
// Draws the UI into a picture on the CPU: images as rectangles of their tint (the fill fraction and
// clipping applied), labels by blending their pictures. Rotation is not applied. Tests read its
// pixels; a sprite drawer can be plugged in for real sprite pixels.

#include <functional>

#include "platform/render/Bitmap.h"
#include "platform/ui/Ui.h"

namespace dm {

class SoftwarePainter final : public UiPainter {
public:
    explicit SoftwarePainter(Bitmap& target) : target_(&target) {}

    // Draws images that have a sprite; without one they are drawn as tint rectangles.
    std::function<void(Bitmap& target, const UiImageDraw& d)> spriteDrawer;

    void DrawImage(const UiImageDraw& d) override;
    void DrawText(const UiTextDraw& d) override;

    // The colour at a pixel as 0xRRGGBBAA (0 outside the picture).
    static uint32_t PixelAt(const Bitmap& b, int x, int y);

private:
    Bitmap* target_;
};

}  // namespace dm
