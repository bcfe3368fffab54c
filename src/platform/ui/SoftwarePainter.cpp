/*
 * Blends tinted rectangles and label pictures into a Bitmap with straight alpha. Both drawing
 * paths reduce their rectangle and clip to a half-open pixel box inside the target, then pass the
 * covered pixels through Blend. A plugged-in drawer takes over images that have a sprite, and the
 * target is then left to it.
 */
#include "platform/ui/SoftwarePainter.h"

#include <algorithm>
#include <cmath>

namespace dm {

namespace {

struct PixelBox {
    int x0, y0, x1, y1;  // half-open
};

// Pixels whose centres lie inside r, limited to the picture.
PixelBox Pixels(const Rect& r, const Bitmap& b) {
    // Rounds to the first pixel whose centre is at or past v. A span from 0.4 to 3.6 gives 0 and
    // 4, so pixels 0 to 3 are covered.
    auto lo = [](float v) { return static_cast<int>(std::ceil(v - 0.5f)); };
    PixelBox p{lo(r.x), lo(r.y), lo(r.xMax()), lo(r.yMax())};
    p.x0 = std::max(p.x0, 0);
    p.y0 = std::max(p.y0, 0);
    p.x1 = std::min(p.x1, b.width());
    p.y1 = std::min(p.y1, b.height());
    return p;
}

uint8_t Channel(float v) {
    return static_cast<uint8_t>(std::lround(mathf::Clamp01(v) * 255.0f));
}

// Source over destination, both straight (not premultiplied) alpha, a in 0..1.
Rgba8 Blend(float r, float g, float b, float a, Rgba8 dst) {
    // White at alpha 0.5 over black gives 0.5, stored as 128; over an opaque pixel the alpha stays
    // 1, as 0.5 + 1 * 0.5.
    auto mix = [&](float src, uint8_t d) { return src * a + static_cast<float>(d) / 255.0f * (1 - a); };
    return {Channel(mix(r, dst.r)), Channel(mix(g, dst.g)), Channel(mix(b, dst.b)),
            Channel(a + static_cast<float>(dst.a) / 255.0f * (1 - a))};
}

}  // namespace

uint32_t SoftwarePainter::PixelAt(const Bitmap& b, int x, int y) {
    if (x < 0 || y < 0 || x >= b.width() || y >= b.height()) return 0;
    Rgba8 c = b.At(x, y);
    return static_cast<uint32_t>(c.r) << 24 | static_cast<uint32_t>(c.g) << 16 |
           static_cast<uint32_t>(c.b) << 8 | c.a;
}

void SoftwarePainter::DrawImage(const UiImageDraw& d) {
    if (d.sprite && spriteDrawer) {
        spriteDrawer(*target_, d);
        return;
    }
    Rect shown = d.dst;
    shown.w *= mathf::Clamp01(d.fillAmount);
    // A mirrored image fills from its other side, as its sprite would.
    if (d.flipX) shown.x = d.dst.xMax() - shown.w;
    PixelBox b = Pixels(shown.Intersect(d.clip), *target_);
    float a = mathf::Clamp01(d.tint.a);
    if (b.x0 >= b.x1 || b.y0 >= b.y1 || a <= 0) return;
    for (int y = b.y0; y < b.y1; ++y) {
        Rgba8* row = target_->row(y);
        for (int x = b.x0; x < b.x1; ++x)
            row[x] = Blend(d.tint.r, d.tint.g, d.tint.b, a, row[x]);
    }
    // Not reached for an empty box or a clear tint, which leave the picture as it was.
    target_->MarkChanged();
}

void SoftwarePainter::DrawText(const UiTextDraw& d) {
    if (!d.image) return;
    const Bitmap& img = *d.image;
    // The origin is rounded to whole pixels and the size comes from the picture, so labels are
    // copied one to one and not scaled.
    int ox = static_cast<int>(std::lround(d.dst.x)), oy = static_cast<int>(std::lround(d.dst.y));
    // Cutting by the label's own box keeps y - oy and x - ox inside the picture. With ox at -3,
    // target column 0 reads label column 3.
    PixelBox c = Pixels(d.clip.Intersect({static_cast<float>(ox), static_cast<float>(oy),
                                          static_cast<float>(img.width()), static_cast<float>(img.height())}),
                        *target_);
    for (int y = c.y0; y < c.y1; ++y) {
        const Rgba8* src = img.row(y - oy);
        Rgba8* row = target_->row(y);
        for (int x = c.x0; x < c.x1; ++x) {
            Rgba8 s = src[x - ox];
            if (s.a == 0) continue;
            row[x] = Blend(static_cast<float>(s.r) / 255.0f, static_cast<float>(s.g) / 255.0f,
                           static_cast<float>(s.b) / 255.0f, static_cast<float>(s.a) / 255.0f, row[x]);
        }
    }
    target_->MarkChanged();
}

}  // namespace dm
