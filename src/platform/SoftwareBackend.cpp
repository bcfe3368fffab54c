/*
 * Draws on the CPU into frame_: clears, filled rectangles and image quads, with positions measured
 * from the viewport's corner. SetViewport keeps vp_ inside the frame and the drawing methods clip
 * to vp_, so their loops write pixels without further bounds checks. DrawImage rejects bad input
 * and turns negative sizes into flips, then hands over to DrawAxisAligned or DrawRotated. Both go
 * from output pixel centres back to the nearest source pixel and blend the result.
 */
#include <algorithm>
#include <cmath>

#include "platform/Render.h"

namespace dm {

namespace {

// Adding 127 before dividing rounds to the nearest value: 255 times 200 gives exactly 200, and 128
// times 128 gives 64.
inline uint8_t Mul255(int a, int b) { return static_cast<uint8_t>((a * b + 127) / 255); }

// Straight-alpha "over", as SDL's blend mode does it.
inline void Blend(Rgba8& d, Rgba8 s) {
    if (s.a == 255) {
        d = s;
    } else if (s.a != 0) {
        int a = s.a, ia = 255 - a;
        d.r = static_cast<uint8_t>((s.r * a + d.r * ia + 127) / 255);
        d.g = static_cast<uint8_t>((s.g * a + d.g * ia + 127) / 255);
        d.b = static_cast<uint8_t>((s.b * a + d.b * ia + 127) / 255);
        // An opaque destination stays opaque: with d.a at 255 the second term is exactly 255 - a.
        d.a = static_cast<uint8_t>(a + (d.a * ia + 127) / 255);
    }
}

inline Rgba8 Tinted(Rgba8 p, Rgba8 t) {
    return {Mul255(p.r, t.r), Mul255(p.g, t.g), Mul255(p.b, t.b), Mul255(p.a, t.a)};
}

// Pixel columns whose centres fall in [lo, hi): the same rule the GPU uses.
inline void Span(float lo, float hi, int& first, int& end) {
    // For lo 0.5 and hi 2.5 this gives first 0 and end 2, so columns 0 and 1. Rectangles sharing
    // an edge therefore neither overlap nor leave a gap.
    first = static_cast<int>(std::ceil(lo - 0.5f));
    end = static_cast<int>(std::ceil(hi - 0.5f));
}

}  // namespace

SoftwareBackend::SoftwareBackend(int w, int h) { Resize(w, h); }

void SoftwareBackend::Resize(int w, int h) {
    w = std::clamp(w, 1, 16384);
    h = std::clamp(h, 1, 16384);
    frame_ = Image(w, h, {0, 0, 0, 255});
    // Resizing drops the old picture and resets the viewport to the whole frame, so a smaller
    // viewport has to be set again afterwards.
    vp_ = {0, 0, w, h};
}

void SoftwareBackend::SetViewport(IntRect r) {
    // Kept inside the output so that every write below lands in the picture.
    int x0 = std::clamp(r.x, 0, width()), y0 = std::clamp(r.y, 0, height());
    // A rectangle hanging over the edge is trimmed, not moved: x -10 with width 30 becomes x 0
    // with width 20. A negative size gives an empty viewport.
    int x1 = std::clamp(r.x + std::max(r.w, 0), x0, width()), y1 = std::clamp(r.y + std::max(r.h, 0), y0, height());
    vp_ = {x0, y0, x1 - x0, y1 - y0};
}

void SoftwareBackend::Clear(Color c) {
    Rgba8 v = ToRgba8(c);
    // Fills the whole frame, whatever the viewport is.
    std::fill(frame_.data(), frame_.data() + static_cast<size_t>(width()) * static_cast<size_t>(height()), v);
    frame_.MarkChanged();
}

void SoftwareBackend::FillRect(RectF r, Color c) {
    Rgba8 v = ToRgba8(c);
    if (v.a == 0) return;
    int x0, x1, y0, y1;
    Span(r.x + static_cast<float>(vp_.x), r.x + r.w + static_cast<float>(vp_.x), x0, x1);
    Span(r.y + static_cast<float>(vp_.y), r.y + r.h + static_cast<float>(vp_.y), y0, y1);
    // After clipping, an empty or negative-sized rectangle has its end at or before its start, so
    // the loops do not run.
    x0 = std::max(x0, vp_.x), y0 = std::max(y0, vp_.y);
    x1 = std::min(x1, vp_.x + vp_.w), y1 = std::min(y1, vp_.y + vp_.h);
    for (int y = y0; y < y1; ++y) {
        Rgba8* row = frame_.row(y);
        for (int x = x0; x < x1; ++x) Blend(row[x], v);
    }
}

void SoftwareBackend::DrawImage(const Image& img, IntRect src, const Quad& quad) {
    // Only the part of the source that exists is read.
    if (src.x < 0 || src.y < 0 || src.w <= 0 || src.h <= 0 || src.x + src.w > img.width() || src.y + src.h > img.height())
        return;
    Quad q = quad;
    // The steps run in this order because x needs the still negative width and the centre needs
    // the positive one. With x 100, width -20 and centre 5, the result is x 80, width 20, centre
    // 15: still 5 in from the edge at 100.
    if (q.dst.w < 0) q.dst.x += q.dst.w, q.dst.w = -q.dst.w, q.flipX = !q.flipX, q.centre.x = q.dst.w - q.centre.x;
    if (q.dst.h < 0) q.dst.y += q.dst.h, q.dst.h = -q.dst.h, q.flipY = !q.flipY, q.centre.y = q.dst.h - q.centre.y;
    // Written as "not greater than zero" so that NaN sizes are turned away too.
    if (!(q.dst.w > 0) || !(q.dst.h > 0) || !std::isfinite(q.dst.x) || !std::isfinite(q.dst.y)) return;
    if (ToRgba8(q.tint).a == 0) return;
    // Whole turns reduce to 0 and take the faster unrotated path. An infinite angle becomes NaN
    // here and is stopped by the finite check below.
    float a = std::fmod(q.angle, 360.0f);
    if (a < 0) a += 360.0f;
    if (!std::isfinite(a)) return;
    if (a == 0.0f)
        DrawAxisAligned(img, src, q);
    else
        DrawRotated(img, src, q);
}

void SoftwareBackend::DrawAxisAligned(const Image& img, IntRect src, const Quad& q) {
    const float ox = static_cast<float>(vp_.x), oy = static_cast<float>(vp_.y);
    const float left = q.dst.x + ox, top = q.dst.y + oy;
    int x0, x1, y0, y1;
    Span(left, left + q.dst.w, x0, x1);
    Span(top, top + q.dst.h, y0, y1);
    int cx0 = std::max(x0, vp_.x), cy0 = std::max(y0, vp_.y);
    int cx1 = std::min(x1, vp_.x + vp_.w), cy1 = std::min(y1, vp_.y + vp_.h);
    if (cx0 >= cx1 || cy0 >= cy1) return;

    // Source column per output column, at each pixel's centre.
    const float sxScale = static_cast<float>(src.w) / q.dst.w, syScale = static_cast<float>(src.h) / q.dst.h;
    columns_.resize(static_cast<size_t>(cx1 - cx0));
    bool straight = !q.flipX;  // columns run one to one: read the source row as it is
    for (int x = cx0; x < cx1; ++x) {
        // A source 4 wide drawn 8 wide has scale 0.5, so the column at offset 3 reads 3.5 * 0.5 =
        // 1.75, source column 1. The clamp catches rounding at the edges.
        int s = static_cast<int>((static_cast<float>(x) + 0.5f - left) * sxScale);
        s = std::clamp(s, 0, src.w - 1);
        if (q.flipX) s = src.w - 1 - s;
        columns_[static_cast<size_t>(x - cx0)] = src.x + s;
        // One repeated or skipped column is enough to rule out reading the row directly.
        if (x > cx0 && columns_[static_cast<size_t>(x - cx0)] != columns_[static_cast<size_t>(x - cx0 - 1)] + 1)
            straight = false;
    }
    const Rgba8 tint = ToRgba8(q.tint);
    const bool plain = tint == Rgba8{255, 255, 255, 255};
    const int* cols = columns_.data();
    const int n = cx1 - cx0;
    for (int y = cy0; y < cy1; ++y) {
        int sy = static_cast<int>((static_cast<float>(y) + 0.5f - top) * syScale);
        sy = std::clamp(sy, 0, src.h - 1);
        if (q.flipY) sy = src.h - 1 - sy;
        const Rgba8* srow = img.row(src.y + sy);
        Rgba8* drow = frame_.row(y) + cx0;
        // The tint and column pattern are the same for all rows, so the choice of loop costs one
        // test per row, not per pixel.
        if (plain && straight) {
            const Rgba8* s = srow + cols[0];
            for (int i = 0; i < n; ++i) Blend(drow[i], s[i]);
        } else if (plain) {
            for (int i = 0; i < n; ++i) Blend(drow[i], srow[cols[i]]);
        } else {
            for (int i = 0; i < n; ++i) {
                Rgba8 p = srow[cols[i]];
                if (p.a) Blend(drow[i], Tinted(p, tint));
            }
        }
    }
}

void SoftwareBackend::DrawRotated(const Image& img, IntRect src, const Quad& q) {
    const float ox = static_cast<float>(vp_.x), oy = static_cast<float>(vp_.y);
    const float cx = q.dst.x + ox + q.centre.x, cy = q.dst.y + oy + q.centre.y;
    const float rad = q.angle * kDegToRad, c = std::cos(rad), s = std::sin(rad);
    // Bounding box of the turned rectangle.
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    // Bit 0 of k picks the right edge and bit 1 the bottom, which covers the four corners.
    for (int k = 0; k < 4; ++k) {
        float lx = ((k & 1) ? q.dst.w : 0) - q.centre.x, ly = ((k & 2) ? q.dst.h : 0) - q.centre.y;
        float wx = cx + lx * c - ly * s, wy = cy + lx * s + ly * c;
        minX = std::min(minX, wx), maxX = std::max(maxX, wx);
        minY = std::min(minY, wy), maxY = std::max(maxY, wy);
    }
    int x0, x1, y0, y1;
    Span(minX, maxX, x0, x1);
    Span(minY, maxY, y0, y1);
    x0 = std::max(x0, vp_.x), y0 = std::max(y0, vp_.y);
    x1 = std::min(x1, vp_.x + vp_.w), y1 = std::min(y1, vp_.y + vp_.h);
    const Rgba8 tint = ToRgba8(q.tint);
    const bool plain = tint == Rgba8{255, 255, 255, 255};
    const float sxScale = static_cast<float>(src.w) / q.dst.w, syScale = static_cast<float>(src.h) / q.dst.h;
    for (int y = y0; y < y1; ++y) {
        Rgba8* drow = frame_.row(y);
        for (int x = x0; x < x1; ++x) {
            // Turn the pixel centre back into the unturned rectangle.
            float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
            // The inverse of the rotation used for the corners, with the centre added back so that
            // lx and ly count from the rectangle's own corner.
            float lx = dx * c + dy * s + q.centre.x, ly = -dx * s + dy * c + q.centre.y;
            // The bounding box is larger than the turned rectangle, so pixels in its corners are
            // skipped here. This also keeps the source indices from going negative.
            if (lx < 0 || ly < 0 || lx >= q.dst.w || ly >= q.dst.h) continue;
            int sx = std::min(static_cast<int>(lx * sxScale), src.w - 1);
            int sy = std::min(static_cast<int>(ly * syScale), src.h - 1);
            if (q.flipX) sx = src.w - 1 - sx;
            if (q.flipY) sy = src.h - 1 - sy;
            Rgba8 p = img.At(src.x + sx, src.y + sy);
            if (p.a) Blend(drow[x], plain ? p : Tinted(p, tint));
        }
    }
}

}  // namespace dm
