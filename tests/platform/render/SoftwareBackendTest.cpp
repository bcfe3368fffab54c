/*
 * Checks the software back end against a slow model of itself: random fills and image draws go to
 * both, and the two frames must end up exactly equal. The model in namespace reference finds the
 * covered pixels with EachPixel, picks a colour for each and mixes it in with Blend. A draw's
 * result depends on what lies beneath it, so both sides must start from the same frame and get the
 * same calls in the same order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/render/Render.h"

namespace dm {
namespace {

// The off-screen back end's drawing as first written: one pixel at a time, straight-alpha "over". Slow
// and plainly right; the fast paths must draw exactly what it draws.
namespace reference {

// Divides by 255 with rounding but without a division, for x from 0 to 255 * 255. For 200 * 128 =
// 25600 it adds 128, giving 25728, then (25728 + 100) >> 8 = 100.
int Div255(int x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

void Blend(Rgba8& d, Rgba8 s) {
    // Full and zero alpha are shortcuts that give what the formula below gives. The weights a and
    // ia add up to 255, so a sum is at most 65025, within the range of Div255, and paint over an
    // opaque pixel leaves it opaque.
    if (s.a == 255) {
        d = s;
    } else if (s.a != 0) {
        int a = s.a, ia = 255 - a;
        d.r = static_cast<uint8_t>(Div255(s.r * a + d.r * ia));
        d.g = static_cast<uint8_t>(Div255(s.g * a + d.g * ia));
        d.b = static_cast<uint8_t>(Div255(s.b * a + d.b * ia));
        d.a = static_cast<uint8_t>(Div255(255 * a + d.a * ia));
    }
}

Rgba8 Tinted(Rgba8 p, Rgba8 t) {
    auto m = [](int a, int b) { return static_cast<uint8_t>(Div255(a * b)); };
    return {m(p.r, t.r), m(p.g, t.g), m(p.b, t.b), m(p.a, t.a)};
}

void Span(float lo, float hi, int& first, int& end) {
    // Pixel i has its centre at i + 0.5, so the result is the half-open range of centres in [lo,
    // hi): 2.3 to 5.3 gives ceil(1.8) = 2 and ceil(4.8) = 5, pixels 2, 3 and 4. Rectangles that
    // share an edge thus neither overlap nor leave a gap. The clamp keeps the conversion to int in
    // range.
    first = static_cast<int>(std::ceil(std::clamp(lo, -1e8f, 1e8f) - 0.5f));
    end = static_cast<int>(std::ceil(std::clamp(hi, -1e8f, 1e8f) - 0.5f));
}

// Pixels whose centres fall in the rectangle, inside the viewport.
template <class Fn>
void EachPixel(IntRect vp, float left, float top, float w, float h, Fn fn) {
    int x0, x1, y0, y1;
    Span(left, left + w, x0, x1);
    Span(top, top + h, y0, y1);
    for (int y = std::max(y0, vp.y); y < std::min(y1, vp.y + vp.h); ++y)
        for (int x = std::max(x0, vp.x); x < std::min(x1, vp.x + vp.w); ++x)
            fn(x, y);
}

void FillRect(Bitmap& frame, IntRect vp, RectF r, Color c) {
    const Rgba8 v = ToRgba8(c);
    EachPixel(vp, r.x + static_cast<float>(vp.x), r.y + static_cast<float>(vp.y), r.w, r.h,
              [&](int x, int y) {
                  Rgba8 p = frame.At(x, y);
                  Blend(p, v);
                  frame.Set(x, y, p);
              });
}

// An unturned quad of positive size.
void DrawImage(Bitmap& frame, IntRect vp, const Bitmap& img, IntRect src, const Quad& q) {
    const float left = q.dst.x + static_cast<float>(vp.x), top = q.dst.y + static_cast<float>(vp.y);
    const float sxScale = static_cast<float>(src.w) / q.dst.w, syScale = static_cast<float>(src.h) / q.dst.h;
    const Rgba8 tint = ToRgba8(q.tint);
    EachPixel(vp, left, top, q.dst.w, q.dst.h, [&](int x, int y) {
        // Nearest sampling at the pixel's centre: 4 source columns drawn 2 wide from 0 read
        // columns 1 and 3, or 2 and 0 when flipped. Rounding can push a centre past the last
        // column, hence the clamp to src.w - 1, which keeps neighbouring atlas pixels out.
        float fx = (static_cast<float>(x) + 0.5f - left) * sxScale;
        float fy = (static_cast<float>(y) + 0.5f - top) * syScale;
        int sx = std::clamp(static_cast<int>(std::clamp(fx, 0.0f, 1e8f)), 0, src.w - 1);
        int sy = std::clamp(static_cast<int>(std::clamp(fy, 0.0f, 1e8f)), 0, src.h - 1);
        if (q.flipX) sx = src.w - 1 - sx;
        if (q.flipY) sy = src.h - 1 - sy;
        Rgba8 p = frame.At(x, y);
        Blend(p, Tinted(img.At(src.x + sx, src.y + sy), tint));
        frame.Set(x, y, p);
    });
}

}  // namespace reference

// A picture of the kinds of rows sprites have: long opaque and clear runs, soft edges, speckle.
Bitmap Picture(std::mt19937& rng, int w, int h) {
    Bitmap img(w, h);
    std::uniform_int_distribution<int> byte(0, 255), run(1, 90), kind(0, 5);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w;) {
            const int k = kind(rng), n = std::min(run(rng), w - x);
            for (int i = 0; i < n; ++i, ++x) {
                const auto c = [&] { return static_cast<uint8_t>(byte(rng)); };
                // Kinds 0 and 1 are opaque, 2 is clear, 3 has a random alpha per pixel, and 4 and
                // 5 pick 0 or 255 per pixel. Clear pixels get random colours too, so one that is
                // wrongly drawn would show.
                const uint8_t a = k <= 1 ? 255 : k == 2 ? 0 : k == 3 ? c() : (byte(rng) & 1) * 255;
                img.Set(x, y, {c(), c(), c(), a});
            }
        }
    }
    return img;
}

TEST(SoftwareBackend, DrawsEveryPixelAsTheOnePixelAtATimeDrawingDoes) {
    std::mt19937 rng(7);
    auto uniform = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto whole = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto chance = [&](float p) { return uniform(0, 1) < p; };
    // Wider than a run can be counted in a byte, and odd sizes everywhere.
    Bitmap atlas = Picture(rng, 601, 37);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        const int w = whole(40, 700), h = whole(20, 90);
        const float fw = static_cast<float>(w), fh = static_cast<float>(h);
        SoftwareBackend out(w, h);
        Bitmap expected = out.frame();
        if (round % 3 == 0) {
            // Translucent paint on the picture changes the next draws: their cached rows must follow.
            atlas.Set(whole(0, 600), whole(0, 36), {1, 2, 3, 100});
            atlas.MarkChanged();
        }
        const IntRect vp{whole(-5, w / 3), whole(-5, h / 3), whole(0, w), whole(0, h)};
        out.SetViewport(vp);
        // The model clips to and measures from the viewport the back end reports, not the
        // requested one, which may start at a negative position or stick out.
        const IntRect clipped = out.viewport();
        for (int i = 0; i < 60; ++i) {
            if (chance(0.15f)) {
                const RectF r{uniform(-20, fw), uniform(-20, fh), uniform(0, fw), uniform(0, fh)};
                const Color c{uniform(0, 1), uniform(0, 1), uniform(0, 1), chance(0.5f) ? 1 : uniform(0, 1)};
                out.FillRect(r, c);
                reference::FillRect(expected, clipped, r, c);
                continue;
            }
            IntRect src{whole(0, 590), whole(0, 30), 0, 0};
            src.w = whole(1, atlas.width() - src.x);
            src.h = whole(1, atlas.height() - src.y);
            Quad q;
            // Straight draws have a scale of exactly 1; the others stretch or shrink. Rounding a
            // number from 1 up keeps the size positive, as the model divides by it.
            const bool straight = chance(0.6f);
            q.dst = {std::round(uniform(-80, fw)), std::round(uniform(-30, fh)),
                     straight ? static_cast<float>(src.w) : std::round(uniform(1, 300)),
                     straight ? static_cast<float>(src.h) : std::round(uniform(1, 80))};
            if (chance(0.2f)) q.dst.x += 0.3f;  // off the pixel grid
            q.flipX = chance(0.2f);
            q.flipY = chance(0.2f);
            if (chance(0.25f)) q.tint = {uniform(0, 1), uniform(0, 1), uniform(0, 1), uniform(0.1f, 1)};
            out.DrawImage(atlas, src, q);
            reference::DrawImage(expected, clipped, atlas, src, q);
        }
        int differ = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                differ += !(out.frame().At(x, y) == expected.At(x, y));
        EXPECT_EQ(differ, 0) << "pixels that differ";
    }
}

}  // namespace
}  // namespace dm
