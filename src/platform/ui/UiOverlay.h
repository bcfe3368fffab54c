#pragma once
// Draws the world's UI through the render service, as its top overlay: the UI's images and labels
// become quads on whatever back end the world renders with (window, off-screen or none).

#include "platform/render/Render.h"
#include "platform/ui/Ui.h"

namespace dm {

class UiOverlay final : public UiPainter {
public:
    // Connects the world's UI to its renderer: drawing, the screen it lays out on, the sprite sizes
    // for native size, and the main camera's screen-to-world conversion for camera canvases.
    static void Install(World& world);

    void DrawImage(const UiImageDraw& d) override;
    void DrawText(const UiTextDraw& d) override;
    void Begin(DrawSurface& surface);

private:
    DrawSurface* surface_ = nullptr;
};

}  // namespace dm
