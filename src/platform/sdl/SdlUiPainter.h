#pragma once
// Draws the UI through an SDL_Renderer (the window, or a software renderer on a surface): images as
// rectangles of their tint, rotated about their pivots, or through a sprite drawer when one is
// plugged in; labels as textures made once per rendered label and kept while it is drawn.

#include <functional>
#include <unordered_map>

#include "platform/ui/Ui.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace dm {

class SdlUiPainter final : public UiPainter {
public:
    explicit SdlUiPainter(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~SdlUiPainter() override;
    SdlUiPainter(const SdlUiPainter&) = delete;
    SdlUiPainter& operator=(const SdlUiPainter&) = delete;

    // Draws images that have a sprite (the clip rect is already set on the renderer).
    std::function<void(SDL_Renderer* renderer, const UiImageDraw& d)> spriteDrawer;

    void DrawImage(const UiImageDraw& d) override;
    void DrawText(const UiTextDraw& d) override;
    // Lets go of label textures not drawn since the previous call; once per frame, after drawing.
    void EndFrame();
    size_t textureCount() const { return textures_.size(); }

private:
    bool SetClip(const Rect& clip);
    struct Cached {
        SDL_Texture* texture = nullptr;
        bool used = false;
    };
    SDL_Renderer* renderer_;
    std::unordered_map<uint64_t, Cached> textures_;
};

}  // namespace dm
