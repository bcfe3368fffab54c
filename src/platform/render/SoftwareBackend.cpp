#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/render/Render.h"

namespace dm {

namespace {

// x / 255 rounded, exact for 0..65025; the vector path below computes the same.
inline int Div255(int x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}
inline uint8_t Mul255(int a, int b) {
    return static_cast<uint8_t>(Div255(a * b));
}

// Straight-alpha "over", as SDL's blend mode does it.
inline void Blend(Rgba8& d, Rgba8 s) {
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

// n pixels of one colour, sixteen bytes a store: as cheap as clearing them.
inline void FillPixels(Rgba8* d, size_t n, Rgba8 v) {
    size_t i = 0;
#if defined(__SSE2__)
    uint32_t word;
    std::memcpy(&word, &v, sizeof word);
    const __m128i c = _mm_set1_epi32(static_cast<int>(word));
    for (; i + 16 <= n; i += 16) {
        auto* p = reinterpret_cast<__m128i*>(d + i);
        _mm_storeu_si128(p, c);
        _mm_storeu_si128(p + 1, c);
        _mm_storeu_si128(p + 2, c);
        _mm_storeu_si128(p + 3, c);
    }
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), c);
#endif
    std::fill(d + i, d + n, v);
}

#if defined(__SSE2__)
// Four pixels blended over four. Pixel art is mostly wholly opaque or wholly clear: such pixels are
// copied or kept as they are, and only the rest is worked out.
struct Blend4 {
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const __m128i zero = _mm_setzero_si128();
    const __m128i c128 = _mm_set1_epi16(128), c255 = _mm_set1_epi16(255);
    const __m128i alphaWord = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);  // alpha lanes of two pixels

    // Two pixels widened to 16 bits a channel.
    __m128i Two(__m128i s16, __m128i d16) const {
        // Each pixel's alpha in all four of its lanes.
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xff), 0xff);
        __m128i ia = _mm_sub_epi16(c255, a);
        // The alpha channel itself blends as 255 * a + d * (255 - a).
        s16 = _mm_or_si128(_mm_andnot_si128(_mm_cmpeq_epi16(alphaWord, c255), s16),
                           _mm_and_si128(alphaWord, c255));
        __m128i x = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(s16, a), _mm_mullo_epi16(d16, ia)), c128);
        return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
    }

    void operator()(Rgba8* d, __m128i sv) const {
        const __m128i sa = _mm_and_si128(sv, alpha);
        const __m128i opaque = _mm_cmpeq_epi32(sa, alpha), clear = _mm_cmpeq_epi32(sa, zero);
        const int opaqueBits = _mm_movemask_epi8(opaque);
        if (opaqueBits == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), sv);
            return;
        }
        const int clearBits = _mm_movemask_epi8(clear);
        if (clearBits == 0xffff) return;
        auto* p = reinterpret_cast<__m128i*>(d);
        const __m128i dv = _mm_loadu_si128(p);
        if ((opaqueBits | clearBits) == 0xffff) {
            // An edge: each pixel is either taken or kept.
            _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(opaque, sv), _mm_andnot_si128(opaque, dv)));
            return;
        }
        __m128i lo = Two(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero));
        __m128i hi = Two(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero));
        _mm_storeu_si128(p, _mm_packus_epi16(lo, hi));
    }
};
#endif

// A row of pixels blended over a row. Sixteen at a time where the processor allows, so that the usual
// runs of opaque or clear pixels cost one test per sixteen.
inline void BlendRow(Rgba8* d, const Rgba8* s, int n) {
    int i = 0;
#if defined(__SSE2__)
    const Blend4 blend;
    for (; i + 16 <= n; i += 16) {
        const auto* p = reinterpret_cast<const __m128i*>(s + i);
        const __m128i s0 = _mm_loadu_si128(p), s1 = _mm_loadu_si128(p + 1), s2 = _mm_loadu_si128(p + 2),
                      s3 = _mm_loadu_si128(p + 3);
        const __m128i every = _mm_and_si128(_mm_and_si128(s0, s1), _mm_and_si128(s2, s3));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(every, blend.alpha), blend.alpha)) == 0xffff) {
            auto* q = reinterpret_cast<__m128i*>(d + i);
            _mm_storeu_si128(q, s0);
            _mm_storeu_si128(q + 1, s1);
            _mm_storeu_si128(q + 2, s2);
            _mm_storeu_si128(q + 3, s3);
            continue;
        }
        const __m128i any = _mm_or_si128(_mm_or_si128(s0, s1), _mm_or_si128(s2, s3));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(any, blend.alpha), blend.zero)) == 0xffff)
            continue;
        blend(d + i, s0);
        blend(d + i + 4, s1);
        blend(d + i + 8, s2);
        blend(d + i + 12, s3);
    }
    for (; i + 4 <= n; i += 4)
        blend(d + i, _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
#endif
    for (; i < n; ++i)
        Blend(d[i], s[i]);
}

inline Rgba8 Tinted(Rgba8 p, Rgba8 t) {
    return {Mul255(p.r, t.r), Mul255(p.g, t.g), Mul255(p.b, t.b), Mul255(p.a, t.a)};
}

// Pixel columns whose centres fall in [lo, hi): the same rule the GPU uses.
// Clamped first: a float beyond int's range must not reach the conversion.
inline void Span(float lo, float hi, int& first, int& end) {
    first = static_cast<int>(std::ceil(std::clamp(lo, -1e8f, 1e8f) - 0.5f));
    end = static_cast<int>(std::ceil(std::clamp(hi, -1e8f, 1e8f) - 0.5f));
}

}  // namespace

SoftwareBackend::SoftwareBackend(int w, int h) {
    Resize(w, h);
}

void SoftwareBackend::Resize(int w, int h) {
    w = std::clamp(w, 1, 16384);
    h = std::clamp(h, 1, 16384);
    frame_ = Bitmap(w, h, {0, 0, 0, 255});
    vp_ = {0, 0, w, h};
}

void SoftwareBackend::SetViewport(IntRect r) {
    // Kept inside the output so that every write below lands in the picture.
    int x0 = std::clamp(r.x, 0, width()), y0 = std::clamp(r.y, 0, height());
    int x1 = std::clamp(r.x + std::max(r.w, 0), x0, width()),
        y1 = std::clamp(r.y + std::max(r.h, 0), y0, height());
    vp_ = {x0, y0, x1 - x0, y1 - y0};
}

void SoftwareBackend::Clear(Color c) {
    FillPixels(frame_.data(), static_cast<size_t>(width()) * static_cast<size_t>(height()), ToRgba8(c));
    frame_.MarkChanged();
}

void SoftwareBackend::FillRect(RectF r, Color c) {
    Rgba8 v = ToRgba8(c);
    if (v.a == 0) return;
    int x0, x1, y0, y1;
    Span(r.x + static_cast<float>(vp_.x), r.x + r.w + static_cast<float>(vp_.x), x0, x1);
    Span(r.y + static_cast<float>(vp_.y), r.y + r.h + static_cast<float>(vp_.y), y0, y1);
    x0 = std::max(x0, vp_.x), y0 = std::max(y0, vp_.y);
    x1 = std::min(x1, vp_.x + vp_.w), y1 = std::min(y1, vp_.y + vp_.h);
    if (x0 >= x1) return;
    for (int y = y0; y < y1; ++y) {
        Rgba8* row = frame_.row(y);
        if (v.a == 255)
            FillPixels(row + x0, static_cast<size_t>(x1 - x0), v);
        else
            for (int x = x0; x < x1; ++x)
                Blend(row[x], v);
    }
}

void SoftwareBackend::DrawImage(const Bitmap& img, IntRect src, const Quad& quad) {
    // Only the part of the source that exists is read.
    if (src.x < 0 || src.y < 0 || src.w <= 0 || src.h <= 0 || src.x + src.w > img.width() ||
        src.y + src.h > img.height())
        return;
    Quad q = quad;
    if (q.dst.w < 0)
        q.dst.x += q.dst.w, q.dst.w = -q.dst.w, q.flipX = !q.flipX, q.centre.x = q.dst.w - q.centre.x;
    if (q.dst.h < 0)
        q.dst.y += q.dst.h, q.dst.h = -q.dst.h, q.flipY = !q.flipY, q.centre.y = q.dst.h - q.centre.y;
    if (!(q.dst.w > 0) || !(q.dst.h > 0) || !std::isfinite(q.dst.x) || !std::isfinite(q.dst.y)) return;
    if (ToRgba8(q.tint).a == 0) return;
    float a = std::fmod(q.angle, 360.0f);
    if (a < 0) a += 360.0f;
    if (!std::isfinite(a)) return;
    if (a == 0.0f)
        DrawAxisAligned(img, src, q);
    else
        DrawRotated(img, src, q);
}

void SoftwareBackend::DrawAxisAligned(const Bitmap& img, IntRect src, const Quad& q) {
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
        float fx = (static_cast<float>(x) + 0.5f - left) * sxScale;
        int s = std::clamp(static_cast<int>(std::clamp(fx, 0.0f, 1e8f)), 0, src.w - 1);
        if (q.flipX) s = src.w - 1 - s;
        columns_[static_cast<size_t>(x - cx0)] = src.x + s;
        if (x > cx0 &&
            columns_[static_cast<size_t>(x - cx0)] != columns_[static_cast<size_t>(x - cx0 - 1)] + 1)
            straight = false;
    }
    const Rgba8 tint = ToRgba8(q.tint);
    const bool plain = tint == Rgba8{255, 255, 255, 255};
    const int* cols = columns_.data();
    const int n = cx1 - cx0;
    // Scaled, mirrored or tinted rows are laid out once per source row, then blended like a plain one;
    // a picture drawn four times its size reuses each laid-out row four times.
    if (!(plain && straight)) rowBuf_.resize(static_cast<size_t>(n));
    int laidOut = -1;
    for (int y = cy0; y < cy1; ++y) {
        float fy = (static_cast<float>(y) + 0.5f - top) * syScale;
        int sy = std::clamp(static_cast<int>(std::clamp(fy, 0.0f, 1e8f)), 0, src.h - 1);
        if (q.flipY) sy = src.h - 1 - sy;
        const Rgba8* srow = img.row(src.y + sy);
        Rgba8* drow = frame_.row(y) + cx0;
        if (plain && straight) {
            BlendRow(drow, srow + cols[0], n);
            continue;
        }
        if (sy != laidOut) {
            laidOut = sy;
            if (plain)
                for (int i = 0; i < n; ++i)
                    rowBuf_[static_cast<size_t>(i)] = srow[cols[i]];
            else
                for (int i = 0; i < n; ++i)
                    rowBuf_[static_cast<size_t>(i)] = Tinted(srow[cols[i]], tint);
        }
        BlendRow(drow, rowBuf_.data(), n);
    }
}

void SoftwareBackend::DrawRotated(const Bitmap& img, IntRect src, const Quad& q) {
    const float ox = static_cast<float>(vp_.x), oy = static_cast<float>(vp_.y);
    const float cx = q.dst.x + ox + q.centre.x, cy = q.dst.y + oy + q.centre.y;
    const float rad = q.angle * kDegToRad, c = std::cos(rad), s = std::sin(rad);
    // Bounding box of the turned rectangle.
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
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
            float lx = dx * c + dy * s + q.centre.x, ly = -dx * s + dy * c + q.centre.y;
            if (lx < 0 || ly < 0 || lx >= q.dst.w || ly >= q.dst.h) continue;
            int sx = std::min(static_cast<int>(std::min(lx * sxScale, 1e8f)), src.w - 1);
            int sy = std::min(static_cast<int>(std::min(ly * syScale, 1e8f)), src.h - 1);
            if (q.flipX) sx = src.w - 1 - sx;
            if (q.flipY) sy = src.h - 1 - sy;
            Rgba8 p = img.At(src.x + sx, src.y + sy);
            if (p.a) Blend(drow[x], plain ? p : Tinted(p, tint));
        }
    }
}

}  // namespace dm
