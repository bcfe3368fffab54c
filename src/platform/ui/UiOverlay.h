#pragma once
// Draws the world's UI through the render service, as its top overlay: the UI's images and labels
// become quads on whatever back end the world renders with (window, off-screen or none).

#include <cstdint>
#include <unordered_map>

#include "platform/render/Bitmap.h"
#include "platform/render/Render.h"
#include "platform/ui/Ui.h"

namespace dm {

class UiOverlay final : public UiPainter {
public:
    // Connects the world's UI to its renderer: drawing, the sprite sizes for native size, and the
    // main camera's screen-to-world conversion for camera canvases.
    static void Install(World& world);

    void DrawImage(const UiImageDraw& d) override;
    void DrawText(const UiTextDraw& d) override;
    void Begin(DrawSurface& surface);

private:
    struct Label {
        Bitmap pixels;
        uint64_t lastFrame = 0;
    };
    DrawSurface* surface_ = nullptr;
    uint64_t frame_ = 0;
    std::unordered_map<uint64_t, Label> labels_;  // text surfaces by id, dropped when no longer drawn
};

}  // namespace dm
