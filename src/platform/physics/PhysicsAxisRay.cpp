#include <bit>

#include "platform/physics/PhysicsLocal.h"

namespace dm {

// Movers and bullets cast rays along the axes, no longer than a cell: these need one or two cells
// and a test per block of four with no branch on the outcome. u is the ray's axis, v the other.
// K rays on one line (same v, same direction) share the walk: a mover's ray and its re-cast.
template <int K>
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline void
PhysicsScene2D::ShortAxisRays(const AxisRay (&rays)[K], float v, int axis, float sign, LayerMaskBits mask,
                              Candidate (&best)[K], bool (&found)[K]) const {
    // Indexed by axis rather than chosen by branches: the axis of a random ray is unpredictable.
    const float* start = start_;
    const float* cells = cellsF_;
    const size_t* stride = stride_;
    const int other = 1 - axis;
    const float fv = (v - start[other]) * invCell_;
    // Each ray looks only at the cells of its own bounds, so that it finds what it would alone.
    size_t cu0[K], cu1[K];
    size_t first = ~size_t{0}, last = 0;
    for (int r = 0; r < K; ++r) {
        found[r] = false;
        const float u = rays[r].u;
        const float fu0 = (u - start[axis]) * invCell_,
                    fu1 = (u + sign * rays[r].length - start[axis]) * invCell_;
        const float uLo = std::min(fu0, fu1), uHi = std::max(fu0, fu1);
        if (!(fv >= 0 && fv < cells[other] && uHi >= 0 && uLo < cells[axis])) {
            cu0[r] = 1;  // an empty range
            cu1[r] = 0;
            continue;
        }
        cu0[r] = static_cast<size_t>(std::max(uLo, 0.0f));
        cu1[r] = static_cast<size_t>(std::min(uHi, cells[axis] - 1));
        first = std::min(first, cu0[r]);
        last = std::max(last, cu1[r]);
    }
    if (first > last) return;
    const size_t vCell = static_cast<size_t>(fv) * stride[other];
    const size_t uStride = stride[axis];
    const int uMin = 4 * axis, uMax = uMin + 8, vMin = 4 * other, vMax = vMin + 8;
    const uint32_t exclude = queriesHitTriggers ? 0 : kTriggerBit;
    Vec2 d;
    (&d.x)[axis] = sign;
    Vec2 o[K];
    for (int r = 0; r < K; ++r) {
        (&o[r].x)[axis] = rays[r].u;
        (&o[r].x)[other] = v;
    }

    float bestT[K];
    uint32_t bestBits[K];
    for (int r = 0; r < K; ++r) {
        bestT[r] = kInfiniteDistance;
        bestBits[r] = ~uint32_t{0};
    }
    auto consider = [&](int r, uint32_t bits, float t) {
        if (bits & kCircleBit) {
            const ColliderGeometry2D& g = proxies_[bits >> 2].geom;
            if (!RayCircle(o[r], d, rays[r].length, g.center, g.radius, t)) return;
        }
        // Equal distances go to the earlier collider, so that answers repeat.
        if (t < bestT[r] || (t == bestT[r] && bits < bestBits[r])) {
            bestT[r] = t;
            bestBits[r] = bits;
        }
    };
#if defined(__SSE2__)
    const __m128 vv = _mm_set1_ps(v), vs = _mm_set1_ps(sign);
    __m128 vu[K], vl[K];
    for (int r = 0; r < K; ++r) {
        vu[r] = _mm_set1_ps(rays[r].u);
        vl[r] = _mm_set1_ps(rays[r].length);
    }
    const __m128 zero = _mm_setzero_ps();
    const __m128i vmask = _mm_set1_epi32(static_cast<int>(mask)),
                  vexcl = _mm_set1_epi32(static_cast<int>(exclude));
    const __m128i izero = _mm_setzero_si128();
    const __m128i vcircle = _mm_set1_epi32(static_cast<int>(kCircleBit)), vnone = _mm_set1_epi32(kNoLane);
    const __m128 vinf = _mm_set1_ps(kInfiniteDistance);
    __m128 laneT[K];
    __m128i laneId[K];
    for (int r = 0; r < K; ++r) {
        laneT[r] = vinf;
        laneId[r] = vnone;
    }
    // Keeps the nearest per lane (hit or miss is a coin toss on random rays, so selects, no branches).
    auto keep = [](__m128& lt, __m128i& li, __m128 t, __m128i id) {
        __m128 less = _mm_or_ps(_mm_cmplt_ps(t, lt),
                                _mm_and_ps(_mm_cmpeq_ps(t, lt), _mm_castsi128_ps(_mm_cmplt_epi32(id, li))));
        __m128i lessBits = _mm_castps_si128(less);
        lt = _mm_or_ps(_mm_and_ps(less, t), _mm_andnot_ps(less, lt));
        li = _mm_or_si128(_mm_and_si128(lessBits, id), _mm_andnot_si128(lessBits, li));
    };
#endif
    for (size_t cu = first; cu <= last; ++cu) {
        size_t cell = vCell + cu * uStride;
        for (uint32_t k = cellStart_[cell], n = cellStart_[cell + 1]; k < n; k += kBlock) {
            const Block& b = blocks_[k >> 2];
#if defined(__SSE2__)
            __m128 across = _mm_and_ps(_mm_cmple_ps(_mm_load_ps(b.coord + vMin), vv),
                                       _mm_cmpge_ps(_mm_load_ps(b.coord + vMax), vv));
            __m128i layerBits = _mm_load_si128(reinterpret_cast<const __m128i*>(b.layerBit));
            __m128i bits = _mm_load_si128(reinterpret_cast<const __m128i*>(b.bits));
            __m128i unseen = _mm_cmpeq_epi32(_mm_and_si128(layerBits, vmask), izero);
            __m128 seen = _mm_andnot_ps(_mm_castsi128_ps(unseen), across);
            if (exclude)
                seen = _mm_and_ps(seen, _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(bits, vexcl), izero)));
            const __m128 lo = _mm_load_ps(b.coord + uMin), hi = _mm_load_ps(b.coord + uMax);
            const __m128 round = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(bits, vcircle), vcircle));
            for (int r = 0; r < K; ++r) {
                if (K > 1 && (cu < cu0[r] || cu > cu1[r])) continue;
                __m128 tA = _mm_mul_ps(_mm_sub_ps(lo, vu[r]), vs);
                __m128 tB = _mm_mul_ps(_mm_sub_ps(hi, vu[r]), vs);
                __m128 tIn = _mm_max_ps(_mm_min_ps(tA, tB), zero);
                __m128 tOut = _mm_min_ps(_mm_max_ps(tA, tB), vl[r]);
                __m128 ok = _mm_and_ps(seen, _mm_cmple_ps(tIn, tOut));
                if (hasCircles_) {
                    // Circles met by their bounds get the exact test; they are few, so this rarely runs.
                    if (int lanes = _mm_movemask_ps(_mm_and_ps(ok, round))) {
                        alignas(16) float t[4];
                        _mm_store_ps(t, tIn);
                        for (unsigned m = static_cast<unsigned>(lanes); m; m &= m - 1) {
                            int l = std::countr_zero(m);
                            consider(r, b.bits[l], t[l]);
                        }
                        ok = _mm_andnot_ps(round, ok);
                    }
                }
                // Boxes: the nearest per lane.
                __m128i okBits = _mm_castps_si128(ok);
                __m128 t = _mm_or_ps(_mm_and_ps(ok, tIn), _mm_andnot_ps(ok, vinf));
                __m128i id = _mm_or_si128(_mm_and_si128(okBits, bits), _mm_andnot_si128(okBits, vnone));
                keep(laneT[r], laneId[r], t, id);
            }
#else
            for (int r = 0; r < K; ++r) {
                if (K > 1 && (cu < cu0[r] || cu > cu1[r])) continue;
                const float u = rays[r].u, length = rays[r].length;
                for (uint32_t l = 0; l < 4; ++l) {
                    float tA = (b.coord[uMin + l] - u) * sign, tB = (b.coord[uMax + l] - u) * sign;
                    float tIn = std::max(std::min(tA, tB), 0.0f), tOut = std::min(std::max(tA, tB), length);
                    if (tIn <= tOut && b.coord[vMin + l] <= v && b.coord[vMax + l] >= v &&
                        (b.layerBit[l] & mask) && !(b.bits[l] & exclude))
                        consider(r, b.bits[l], tIn);
                }
            }
#endif
        }
    }
    for (int r = 0; r < K; ++r) {
#if defined(__SSE2__)
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(laneId[r], vnone)) != 0xffff) {
            // The nearest of the four lanes, in two swaps.
            keep(laneT[r], laneId[r], _mm_shuffle_ps(laneT[r], laneT[r], _MM_SHUFFLE(1, 0, 3, 2)),
                 _mm_shuffle_epi32(laneId[r], _MM_SHUFFLE(1, 0, 3, 2)));
            keep(laneT[r], laneId[r], _mm_shuffle_ps(laneT[r], laneT[r], _MM_SHUFFLE(2, 3, 0, 1)),
                 _mm_shuffle_epi32(laneId[r], _MM_SHUFFLE(2, 3, 0, 1)));
            float t = _mm_cvtss_f32(laneT[r]);
            uint32_t id = static_cast<uint32_t>(_mm_cvtsi128_si32(laneId[r]));
            if (t < bestT[r] || (t == bestT[r] && id < bestBits[r])) {
                bestT[r] = t;
                bestBits[r] = id;
            }
        }
#endif
        if (bestT[r] == kInfiniteDistance) continue;
        found[r] = true;
        Candidate& c = best[r];
        c.proxy = bestBits[r] >> 2;
        c.distance = bestT[r];
        c.point = o[r] + d * bestT[r];
        // A face met square on, or a start inside: either way against the ray.
        c.normal = -d;
        if ((bestBits[r] & kCircleBit) && bestT[r] > 0) {
            const ColliderGeometry2D& g = proxies_[c.proxy].geom;
            c.normal = (c.point - g.center) / g.radius;
        }
    }
}

namespace {
// Along an axis exactly when one component is zero and the other is not (read as bits: no
// unpredictable branches on which one); then axis is the one that is not zero.
bool AlongAnAxis(Vec2 direction, int& axis) {
    const uint32_t bx = std::bit_cast<uint32_t>(direction.x) << 1, by = std::bit_cast<uint32_t>(direction.y)
                                                                        << 1;
    axis = bx == 0;
    return (bx == 0) != (by == 0);
}
}  // namespace

bool PhysicsScene2D::IsShortAxisRay(Vec2 origin, Vec2 direction, float distance, int& axis) const {
    const bool along = AlongAnAxis(direction, axis);
    const bool finite = std::isfinite(origin.x + origin.y + direction.x + direction.y);
    return along & finite & (distance >= 0) & (distance <= cell_);
}

#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline bool
PhysicsScene2D::FirstRayHit(Vec2 origin, Vec2 direction, float distance, LayerMaskBits layerMask,
                            Candidate& best) const {
    int axis = 0;
    if (IsShortAxisRay(origin, direction, distance, axis)) {
        if (cols_ == 0 || layerMask == 0) return false;
        const float comp[2] = {direction.x, direction.y}, oc[2] = {origin.x, origin.y};
        const AxisRay rays[1] = {{oc[axis], distance}};
        Candidate found[1];
        bool any[1];
        ShortAxisRays(rays, oc[1 - axis], axis, std::copysign(1.0f, comp[axis]), layerMask, found, any);
        best = found[0];
        return any[0];
    }
    Cast c;
    return MakeCast(origin, 0, direction, distance, layerMask, c) && FirstHit(c, best);
}

RaycastHit2D PhysicsScene2D::Raycast(Vec2 origin, Vec2 direction, float distance, LayerMaskBits layerMask) {
    Refresh();
    Candidate best;
    return FirstRayHit(origin, direction, distance, layerMask, best) ? ToHit(best) : RaycastHit2D{};
}

MoverHit PhysicsScene2D::MoverRaycast(Vec2 origin, Vec2 direction, float distance, Vec2 restart,
                                      float restartDistance, LayerMaskBits layerMask, const SceneObject& self,
                                      const Collider2D* ownBox) {
    Refresh();
    // Both casts in one walk when the first starts in the own box and so will likely meet it.
    bool inside = false;
    if (ownBox && ownBox->scene_ == this) {
        const Proxy& p = proxies_[static_cast<size_t>(ownBox->proxy_)];
        inside = (p.layerBit & layerMask) && origin.x >= p.geom.min.x && origin.x <= p.geom.max.x &&
                 origin.y >= p.geom.min.y && origin.y <= p.geom.max.y;
    }
    int axis = 0, restartAxis = 0;
    const float oc[2] = {origin.x, origin.y}, rc[2] = {restart.x, restart.y};
    Candidate best[2];
    if (inside && IsShortAxisRay(origin, direction, distance, axis) &&
        IsShortAxisRay(restart, direction, restartDistance, restartAxis) &&
        std::bit_cast<uint32_t>(oc[1 - axis]) == std::bit_cast<uint32_t>(rc[1 - axis])) {
        if (cols_ == 0 || layerMask == 0) return {};
        const float comp[2] = {direction.x, direction.y};
        const AxisRay rays[2] = {{oc[axis], distance}, {rc[axis], restartDistance}};
        bool found[2];
        ShortAxisRays(rays, oc[1 - axis], axis, std::copysign(1.0f, comp[axis]), layerMask, best, found);
        if (!found[0]) return {};
        if (&proxies_[best[0].proxy].collider->object() != &self) return {ToHit(best[0]), false};
        return {found[1] ? ToHit(best[1]) : RaycastHit2D{}, true};
    }
    if (!FirstRayHit(origin, direction, distance, layerMask, best[0])) return {};
    if (&proxies_[best[0].proxy].collider->object() != &self) return {ToHit(best[0]), false};
    if (!FirstRayHit(restart, direction, restartDistance, layerMask, best[1])) return {{}, true};
    return {ToHit(best[1]), true};
}

}  // namespace dm
