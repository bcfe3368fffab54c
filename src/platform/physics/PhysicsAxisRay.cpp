#include <bit>
#include "platform/physics/PhysicsLocal.h"

namespace dm {

// Movers and bullets cast rays along the axes, no longer than a cell: these need one or two cells
// and a test per block of four with no branch on the outcome. u is the ray's axis, v the other.
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline bool
PhysicsScene2D::ShortAxisRay(Vec2 o, int axis, float sign, float length, LayerMaskBits mask,
                             Candidate& best) const {
    // Indexed by axis rather than chosen by branches: the axis of a random ray is unpredictable.
    const float oc[2] = {o.x, o.y};
    const float* start = start_;
    const float* cells = cellsF_;
    const size_t* stride = stride_;
    const int other = 1 - axis;
    const float u = oc[axis], v = oc[other];
    float fu0 = (u - start[axis]) * invCell_, fu1 = (u + sign * length - start[axis]) * invCell_;
    const float fv = (v - start[other]) * invCell_;
    const float uLo = std::min(fu0, fu1), uHi = std::max(fu0, fu1);
    if (!(fv >= 0 && fv < cells[other] && uHi >= 0 && uLo < cells[axis])) return false;
    const size_t vCell = static_cast<size_t>(fv) * stride[other];
    const size_t cu0 = static_cast<size_t>(std::max(uLo, 0.0f)),
                 cu1 = static_cast<size_t>(std::min(uHi, cells[axis] - 1));
    const size_t uStride = stride[axis];
    const int uMin = 4 * axis, uMax = uMin + 8, vMin = 4 * other, vMax = vMin + 8;
    const uint32_t exclude = queriesHitTriggers ? 0 : kTriggerBit;
    Vec2 d;
    (&d.x)[axis] = sign;

    float bestT = kInfiniteDistance;
    uint32_t bestBits = ~uint32_t{0};
    auto consider = [&](uint32_t bits, float t) {
        if (bits & kCircleBit) {
            const ColliderGeometry2D& g = proxies_[bits >> 2].geom;
            if (!RayCircle(o, d, length, g.center, g.radius, t)) return;
        }
        // Equal distances go to the earlier collider, so that answers repeat.
        if (t < bestT || (t == bestT && bits < bestBits)) {
            bestT = t;
            bestBits = bits;
        }
    };
#if defined(__SSE2__)
    const __m128 vu = _mm_set1_ps(u), vv = _mm_set1_ps(v), vs = _mm_set1_ps(sign), vl = _mm_set1_ps(length);
    const __m128 zero = _mm_setzero_ps();
    const __m128i vmask = _mm_set1_epi32(static_cast<int>(mask)),
                  vexcl = _mm_set1_epi32(static_cast<int>(exclude));
    const __m128i izero = _mm_setzero_si128();
    const __m128i vcircle = _mm_set1_epi32(static_cast<int>(kCircleBit)), vnone = _mm_set1_epi32(kNoLane);
    const __m128 vinf = _mm_set1_ps(kInfiniteDistance);
    __m128 laneT = vinf;
    __m128i laneId = vnone;
#endif
    for (size_t cu = cu0; cu <= cu1; ++cu) {
        size_t cell = vCell + cu * uStride;
        for (uint32_t k = cellStart_[cell], n = cellStart_[cell + 1]; k < n; k += kBlock) {
            const Block& b = blocks_[k >> 2];
#if defined(__SSE2__)
            __m128 tA = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(b.coord + uMin), vu), vs);
            __m128 tB = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(b.coord + uMax), vu), vs);
            __m128 tIn = _mm_max_ps(_mm_min_ps(tA, tB), zero);
            __m128 tOut = _mm_min_ps(_mm_max_ps(tA, tB), vl);
            __m128 across = _mm_and_ps(_mm_cmple_ps(_mm_load_ps(b.coord + vMin), vv),
                                       _mm_cmpge_ps(_mm_load_ps(b.coord + vMax), vv));
            __m128i layerBits = _mm_load_si128(reinterpret_cast<const __m128i*>(b.layerBit));
            __m128i bits = _mm_load_si128(reinterpret_cast<const __m128i*>(b.bits));
            __m128i unseen = _mm_cmpeq_epi32(_mm_and_si128(layerBits, vmask), izero);
            __m128 ok = _mm_andnot_ps(_mm_castsi128_ps(unseen), _mm_and_ps(_mm_cmple_ps(tIn, tOut), across));
            if (exclude)
                ok = _mm_and_ps(ok, _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(bits, vexcl), izero)));
            if (hasCircles_) {
                // Circles met by their bounds get the exact test; they are few, so this rarely runs.
                __m128 round = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(bits, vcircle), vcircle));
                if (int lanes = _mm_movemask_ps(_mm_and_ps(ok, round))) {
                    alignas(16) float t[4];
                    _mm_store_ps(t, tIn);
                    for (unsigned m = static_cast<unsigned>(lanes); m; m &= m - 1) {
                        int l = std::countr_zero(m);
                        consider(b.bits[l], t[l]);
                    }
                    ok = _mm_andnot_ps(round, ok);
                }
            }
            // Boxes: the nearest per lane, kept with selects (hit or miss is a coin toss on random rays).
            __m128i okBits = _mm_castps_si128(ok);
            __m128 t = _mm_or_ps(_mm_and_ps(ok, tIn), _mm_andnot_ps(ok, vinf));
            __m128i id = _mm_or_si128(_mm_and_si128(okBits, bits), _mm_andnot_si128(okBits, vnone));
            __m128 less =
                _mm_or_ps(_mm_cmplt_ps(t, laneT),
                          _mm_and_ps(_mm_cmpeq_ps(t, laneT), _mm_castsi128_ps(_mm_cmplt_epi32(id, laneId))));
            __m128i lessBits = _mm_castps_si128(less);
            laneT = _mm_or_ps(_mm_and_ps(less, t), _mm_andnot_ps(less, laneT));
            laneId = _mm_or_si128(_mm_and_si128(lessBits, id), _mm_andnot_si128(lessBits, laneId));
#else
            for (uint32_t l = 0; l < 4; ++l) {
                float tA = (b.coord[uMin + l] - u) * sign, tB = (b.coord[uMax + l] - u) * sign;
                float tIn = std::max(std::min(tA, tB), 0.0f), tOut = std::min(std::max(tA, tB), length);
                if (tIn <= tOut && b.coord[vMin + l] <= v && b.coord[vMax + l] >= v &&
                    (b.layerBit[l] & mask) && !(b.bits[l] & exclude))
                    consider(b.bits[l], tIn);
            }
#endif
        }
    }
#if defined(__SSE2__)
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(laneId, vnone)) != 0xffff) {
        // The nearest of the four lanes, in two swaps.
        auto fold = [&](__m128 t, __m128i id) {
            __m128 less =
                _mm_or_ps(_mm_cmplt_ps(t, laneT),
                          _mm_and_ps(_mm_cmpeq_ps(t, laneT), _mm_castsi128_ps(_mm_cmplt_epi32(id, laneId))));
            __m128i lessBits = _mm_castps_si128(less);
            laneT = _mm_or_ps(_mm_and_ps(less, t), _mm_andnot_ps(less, laneT));
            laneId = _mm_or_si128(_mm_and_si128(lessBits, id), _mm_andnot_si128(lessBits, laneId));
        };
        fold(_mm_shuffle_ps(laneT, laneT, _MM_SHUFFLE(1, 0, 3, 2)),
             _mm_shuffle_epi32(laneId, _MM_SHUFFLE(1, 0, 3, 2)));
        fold(_mm_shuffle_ps(laneT, laneT, _MM_SHUFFLE(2, 3, 0, 1)),
             _mm_shuffle_epi32(laneId, _MM_SHUFFLE(2, 3, 0, 1)));
        float t = _mm_cvtss_f32(laneT);
        uint32_t id = static_cast<uint32_t>(_mm_cvtsi128_si32(laneId));
        if (t < bestT || (t == bestT && id < bestBits)) {
            bestT = t;
            bestBits = id;
        }
    }
#endif
    if (bestT == kInfiniteDistance) return false;
    best.proxy = bestBits >> 2;
    best.distance = bestT;
    best.point = o + d * bestT;
    // A face met square on, or a start inside: either way against the ray.
    best.normal = -d;
    if ((bestBits & kCircleBit) && bestT > 0) {
        const ColliderGeometry2D& g = proxies_[best.proxy].geom;
        best.normal = (best.point - g.center) / g.radius;
    }
    return true;
}

RaycastHit2D PhysicsScene2D::Raycast(Vec2 origin, Vec2 direction, float distance, LayerMaskBits layerMask) {
    Refresh();
    Candidate best;
    // Along an axis exactly when one component is zero and the other is not (read as bits: no
    // unpredictable branches on which one).
    const uint32_t bx = std::bit_cast<uint32_t>(direction.x) << 1, by = std::bit_cast<uint32_t>(direction.y)
                                                                        << 1;
    if (((bx == 0) != (by == 0)) & (distance >= 0) & (distance <= cell_) &
        std::isfinite(origin.x + origin.y + direction.x + direction.y)) {
        if (cols_ == 0 || layerMask == 0) return {};
        const int axis = bx == 0;
        const float comp[2] = {direction.x, direction.y};
        const float sign = std::copysign(1.0f, comp[axis]);
        return ShortAxisRay(origin, axis, sign, distance, layerMask, best) ? ToHit(best) : RaycastHit2D{};
    }
    Cast c;
    if (!MakeCast(origin, 0, direction, distance, layerMask, c) || !FirstHit(c, best)) return {};
    return ToHit(best);
}

}  // namespace dm
