/*
 * Draws UI images and labels on an SDL renderer it does not own. Each draw sets the clip
 * rectangle, paints and clears the clip again, so no clip leaks into the next draw. Label textures
 * are cached by bitmap id: DrawText marks the ones it uses, and EndFrame drops the unmarked ones
 * and clears the marks.
 */
#include "platform/sdl/SdlUiPainter.h"

#include <SDL.h>

#include <cmath>

#include "platform/base/Log.h"
#include "platform/render/Bitmap.h"

namespace dm {

namespace {
// Clamps before scaling so the cast cannot wrap; 0.5 gives 127.5, which rounds to 128.
Uint8 Channel(float v) {
    return static_cast<Uint8>(std::lround(mathf::Clamp01(v) * 255.0f));
}
}  // namespace

// The textures belong to the renderer, so the painter has to go before it.
SdlUiPainter::~SdlUiPainter() {
    for (auto& [id, c] : textures_)
        SDL_DestroyTexture(c.texture);
}

// Rounds the edges, not the size, so that clips sharing an edge meet without a gap: x 10.4 and
// width 5.2 give edges 10 and 16, a width of 6. An empty result returns false and leaves the
// renderer's clip alone.
bool SdlUiPainter::SetClip(const Rect& clip) {
    SDL_Rect r{static_cast<int>(std::lround(clip.x)), static_cast<int>(std::lround(clip.y)),
               static_cast<int>(std::lround(clip.xMax())) - static_cast<int>(std::lround(clip.x)),
               static_cast<int>(std::lround(clip.yMax())) - static_cast<int>(std::lround(clip.y))};
    if (r.w <= 0 || r.h <= 0) return false;
    SDL_RenderSetClipRect(renderer_, &r);
    return true;
}

void SdlUiPainter::DrawImage(const UiImageDraw& d) {
    if (!renderer_ || !SetClip(d.clip)) return;
    if (d.sprite && spriteDrawer) {
        spriteDrawer(renderer_, d);
    } else if (d.tint.a > 0 && d.fillAmount > 0) {
        // A partial fill keeps the left edge, or the right one when flipped: x 100, width 200 and
        // fill 0.25 give a 50 wide bar at 100, or at 250 if flipped.
        Rect r = d.dst;
        r.w *= mathf::Clamp01(d.fillAmount);
        if (d.flipX) r.x = d.dst.xMax() - r.w;
        SDL_Color c{Channel(d.tint.r), Channel(d.tint.g), Channel(d.tint.b), Channel(d.tint.a)};
        // Corners turned about the pivot; screen y grows down, so a counter-clockwise turn is -angle.
        float a = -d.rotation * kDegToRad, cs = std::cos(a), sn = std::sin(a);
        // Turns about the pivot of the whole image, not of the shortened bar. At 90 degrees, a
        // corner 10 to the right of the pivot lands 10 above it.
        auto corner = [&](float x, float y) {
            float dx = x - d.pivot.x, dy = y - d.pivot.y;
            return SDL_Vertex{{d.pivot.x + dx * cs - dy * sn, d.pivot.y + dx * sn + dy * cs}, c, {0, 0}};
        };
        SDL_Vertex v[4] = {corner(r.x, r.y), corner(r.xMax(), r.y), corner(r.xMax(), r.yMax()),
                           corner(r.x, r.yMax())};
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(renderer_, nullptr, v, 4, idx, 6);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void SdlUiPainter::DrawText(const UiTextDraw& d) {
    if (!renderer_ || !d.image || d.image->empty() || !SetClip(d.clip)) return;
    const Bitmap& img = *d.image;
    // Adds an empty entry for a new id, which is why the failure path below erases it; the next
    // draw then tries again.
    Cached& c = textures_[img.id()];
    if (!c.texture) {
        c.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                      img.width(), img.height());
        if (!c.texture || SDL_UpdateTexture(c.texture, nullptr, img.data(), img.width() * 4) != 0) {
            Log::Warning(std::string("UI text: cannot make a texture: ") + SDL_GetError());
            if (c.texture) SDL_DestroyTexture(c.texture);
            textures_.erase(img.id());
            SDL_RenderSetClipRect(renderer_, nullptr);
            return;
        }
        SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
    }
    c.used = true;
    SDL_FRect dst{d.dst.x, d.dst.y, d.dst.w, d.dst.h};
    SDL_RenderCopyF(renderer_, c.texture, nullptr, &dst);
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void SdlUiPainter::EndFrame() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // Clearing the mark makes the label earn its place again in the next frame.
        if (it->second.used) {
            it->second.used = false;
            ++it;
        } else {
            SDL_DestroyTexture(it->second.texture);
            it = textures_.erase(it);
        }
    }
}

}  // namespace dm
