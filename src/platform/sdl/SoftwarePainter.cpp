/*
 * Paints images and text labels into an SDL surface on the CPU. An image's rectangle is cut by its
 * fill fraction and its clip, turned into a half-open pixel box and blended pixel by pixel, unless
 * the plugged-in drawer takes it. Text goes through SDL's own blitter, with the clip set on the
 * target for the time of the call.
 */
#include "platform/sdl/SoftwarePainter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace dm {

namespace {

struct PixelBox {
    int x0, y0, x1, y1;  // half-open
};

// Pixels whose centres lie inside r, limited to the surface.
PixelBox Pixels(const Rect& r, const SDL_Surface* s) {
    // A pixel's centre lies at its index plus 0.5, so this gives the first pixel whose centre is
    // at or past v: 2.5 gives 2, 2.6 gives 3. Both edges use it, so rectangles that touch share no
    // pixel and leave no gap.
    auto lo = [](float v) { return static_cast<int>(std::ceil(v - 0.5f)); };
    PixelBox b{lo(r.x), lo(r.y), lo(r.xMax()), lo(r.yMax())};
    b.x0 = std::max(b.x0, 0);
    b.y0 = std::max(b.y0, 0);
    b.x1 = std::min(b.x1, s->w);
    b.y1 = std::min(b.y1, s->h);
    return b;
}

uint8_t Channel(float v) {
    return static_cast<uint8_t>(std::lround(mathf::Clamp01(v) * 255.0f));
}

}  // namespace

SDL_Surface* SoftwarePainter::CreateTarget(int width, int height) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (s) SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
    return s;
}

uint32_t SoftwarePainter::PixelAt(SDL_Surface* s, int x, int y) {
    // The pixel is read below as one uint32_t, so other pixel sizes are turned away.
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h || s->format->BytesPerPixel != 4) return 0;
    SDL_LockSurface(s);
    uint32_t v =
        *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4);
    SDL_UnlockSurface(s);
    uint8_t r, g, b, a;
    SDL_GetRGBA(v, s->format, &r, &g, &b, &a);
    return static_cast<uint32_t>(r) << 24 | static_cast<uint32_t>(g) << 16 | static_cast<uint32_t>(b) << 8 |
           a;
}

void SoftwarePainter::DrawImage(const UiImageDraw& d) {
    if (!target_ || target_->format->BytesPerPixel != 4) return;
    if (d.sprite && spriteDrawer) {
        spriteDrawer(target_, d);
        return;
    }
    Rect shown = d.dst;
    shown.w *= mathf::Clamp01(d.fillAmount);
    // A mirrored image fills from its other side, as its sprite would.
    if (d.flipX) shown.x = d.dst.xMax() - shown.w;
    PixelBox b = Pixels(shown.Intersect(d.clip), target_);
    float a = mathf::Clamp01(d.tint.a);
    // A clip that misses the image or the surface leaves an empty or inverted box.
    if (b.x0 >= b.x1 || b.y0 >= b.y1 || a <= 0) return;
    SDL_LockSurface(target_);
    for (int y = b.y0; y < b.y1; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target_->pixels) + y * target_->pitch);
        for (int x = b.x0; x < b.x1; ++x) {
            uint8_t r, g, bl, da;
            SDL_GetRGBA(row[x], target_->format, &r, &g, &bl, &da);
            auto mix = [&](float src, uint8_t dst) {
                return src * a + static_cast<float>(dst) / 255.0f * (1 - a);
            };
            row[x] = SDL_MapRGBA(target_->format, Channel(mix(d.tint.r, r)), Channel(mix(d.tint.g, g)),
                                 Channel(mix(d.tint.b, bl)),
                                 Channel(a + static_cast<float>(da) / 255.0f * (1 - a)));
        }
    }
    SDL_UnlockSurface(target_);
}

void SoftwarePainter::DrawText(const UiTextDraw& d) {
    if (!target_ || !d.surface) return;
    PixelBox c = Pixels(d.clip, target_);
    // SDL wants a width and height; an inverted box becomes an empty clip, which lets nothing
    // through.
    SDL_Rect clip{c.x0, c.y0, std::max(0, c.x1 - c.x0), std::max(0, c.y1 - c.y0)};
    SDL_SetClipRect(target_, &clip);
    SDL_Rect dst{static_cast<int>(std::lround(d.dst.x)), static_cast<int>(std::lround(d.dst.y)), d.surface->w,
                 d.surface->h};
    SDL_SetSurfaceBlendMode(d.surface, SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(d.surface, nullptr, target_, &dst);
    // Null opens the clip to the whole surface again, or later drawing would stay cut.
    SDL_SetClipRect(target_, nullptr);
}

}  // namespace dm
