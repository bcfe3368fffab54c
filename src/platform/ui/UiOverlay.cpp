#include "platform/ui/UiOverlay.h"

#include <algorithm>
#include <memory>

#include "platform/render/Camera.h"
#include "platform/render/RenderService.h"

namespace dm {

namespace {

// The part of dst inside clip, and the same part of the source rectangle.
bool Crop(Rect dst, Rect clip, IntRect& src, RectF& out) {
    Rect shown = dst.Intersect(clip);
    if (shown.w <= 0 || shown.h <= 0 || dst.w <= 0 || dst.h <= 0) return false;
    float sx = static_cast<float>(src.w) / dst.w, sy = static_cast<float>(src.h) / dst.h;
    int x0 = src.x + static_cast<int>((shown.x - dst.x) * sx + 0.5f);
    int y0 = src.y + static_cast<int>((shown.y - dst.y) * sy + 0.5f);
    int x1 = src.x + static_cast<int>((shown.xMax() - dst.x) * sx + 0.5f);
    int y1 = src.y + static_cast<int>((shown.yMax() - dst.y) * sy + 0.5f);
    src = {x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
    out = {shown.x, shown.y, shown.w, shown.h};
    return true;
}

}  // namespace

void UiOverlay::Install(World& world) {
    auto overlay = std::make_shared<UiOverlay>();
    RenderService& render = world.Service<RenderService>();
    UiSystem& ui = world.Service<UiSystem>();
    render.AddOverlay(
        [overlay, &ui](DrawSurface& surface) {
            overlay->Begin(surface);
            ui.Draw(*overlay);
        },
        1000);
    ui.SetSpriteSizeSource([](const Sprite* s) -> std::optional<Vec2> {
        if (!s) return std::nullopt;
        return Vec2{static_cast<float>(s->width()), static_cast<float>(s->height())};
    });
    World* w = &world;
    // The UI lays out on the letterboxed screen the world is drawn in, at whatever size the output has.
    ui.SetScreenSizeSource([w] {
        IntRect s = w->Service<RenderService>().screenRect();
        return std::pair{s.w, s.h};
    });
    ui.SetScreenToWorld([w](Vec2 screen) {
        Camera* cam = w->Service<RenderService>().mainCamera();
        if (!cam) return Vec3{screen.x, screen.y, 0};
        // The UI counts from the top; the camera from the bottom.
        return cam->ScreenToWorldPoint({screen.x, static_cast<float>(cam->pixelHeight) - screen.y, 0});
    });
}

void UiOverlay::Begin(DrawSurface& surface) {
    surface_ = &surface;
}

void UiOverlay::DrawImage(const UiImageDraw& d) {
    if (!surface_) return;
    Rect dst = d.dst;
    float fill = mathf::Clamp01(d.fillAmount);
    if (!d.sprite || !d.sprite->texture) {
        Rect shown{d.flipX ? dst.xMax() - dst.w * fill : dst.x, dst.y, dst.w * fill, dst.h};
        shown = shown.Intersect(d.clip);
        if (shown.w > 0 && shown.h > 0) surface_->FillRect({shown.x, shown.y, shown.w, shown.h}, d.tint);
        return;
    }
    IntRect src = d.sprite->rect;
    if (fill < 1) {
        // The left part of the picture fills the left part of the rect.
        int w = std::max(0, static_cast<int>(static_cast<float>(src.w) * fill + 0.5f));
        if (w == 0) return;
        if (d.flipX) src.x += src.w - w;
        src.w = w;
        float dw = dst.w * fill;
        if (d.flipX) dst.x = dst.xMax() - dw;
        dst.w = dw;
    }
    Quad q;
    q.flipX = d.flipX;
    q.flipY = d.flipY;
    q.tint = d.tint;
    if (d.rotation != 0) {
        // Turned pictures are not clipped; scroll views hold none.
        q.dst = {dst.x, dst.y, dst.w, dst.h};
        q.angle = -d.rotation;
        q.centre = {d.pivot.x - dst.x, d.pivot.y - dst.y};
        surface_->DrawImage(*d.sprite->texture, src, q);
        return;
    }
    if (d.flipX || d.flipY) {
        q.dst = {dst.x, dst.y, dst.w, dst.h};  // mirrored pictures skip the clip for simplicity
        surface_->DrawImage(*d.sprite->texture, src, q);
        return;
    }
    if (!Crop(dst, d.clip, src, q.dst)) return;
    surface_->DrawImage(*d.sprite->texture, src, q);
}

void UiOverlay::DrawText(const UiTextDraw& d) {
    if (!surface_ || !d.image || d.image->empty()) return;
    IntRect src{0, 0, d.image->width(), d.image->height()};
    Quad q;
    Rect dst{d.dst.x, d.dst.y, static_cast<float>(src.w), static_cast<float>(src.h)};
    if (!Crop(dst, d.clip, src, q.dst)) return;
    surface_->DrawImage(*d.image, src, q);
}

}  // namespace dm
