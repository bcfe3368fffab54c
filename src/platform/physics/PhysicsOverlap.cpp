/*
 * Answers circle casts. A cast with a positive radius but no travel goes to Overlap, which scans
 * the grid blocks under the circle and keeps the matching collider with the lowest index, not the
 * nearest one; other casts go through MakeCast and FirstHit. Either way the result is a Candidate
 * that ToHit turns into the public hit. Overlap reads the grid as it stands, so CircleCast
 * refreshes first and rules out an empty grid.
 */
#include "platform/physics/PhysicsLocal.h"

namespace dm {

// Circles cast with no length (the flame and the blades): which collider overlaps the circle.
bool PhysicsScene2D::Overlap(Vec2 o, float r, LayerMaskBits mask, Candidate& best) const {
    float fx0 = (o.x - r - originX_) * invCell_, fx1 = (o.x + r - originX_) * invCell_;
    float fy0 = (o.y - r - originY_) * invCell_, fy1 = (o.y + r - originY_) * invCell_;
    // A circle partly off the grid is clamped to the edge cells below; one wholly outside, or with
    // NaN coordinates, ends here before any conversion to an unsigned index.
    if (!(fx1 >= 0 && fy1 >= 0 && fx0 < colsF_ && fy0 < rowsF_)) return false;
    const size_t x0 = static_cast<size_t>(std::max(fx0, 0.0f)),
                 x1 = static_cast<size_t>(std::min(fx1, colsF_ - 1));
    const size_t y0 = static_cast<size_t>(std::max(fy0, 0.0f)),
                 y1 = static_cast<size_t>(std::min(fy1, rowsF_ - 1));
    const size_t cols = static_cast<size_t>(cols_);
    const uint32_t exclude = queriesHitTriggers ? 0 : kTriggerBit;
    uint32_t bestBits = static_cast<uint32_t>(kNoLane);
    // Keeps the lowest bits seen, which means the earliest proxy. A round collider has so far
    // passed only its bounding box test, so the true distance is checked too: for radius 1 at (0,
    // 0) and a query of radius 0.2 at (0.95, 0.95), the box overlaps but 1.805 exceeds 1.2
    // squared, 1.44.
    auto consider = [&](uint32_t bits) {
        if (bits >= bestBits) return;
        if (bits & kCircleBit) {
            const ColliderGeometry2D& g = proxies_[bits >> 2].geom;
            float rr = g.radius + r;
            if ((o - g.center).SqrLength() > rr * rr) return;
        }
        bestBits = bits;
    };
#if defined(__SSE2__)
    const __m128 vx = _mm_set1_ps(o.x), vy = _mm_set1_ps(o.y), vr2 = _mm_set1_ps(r * r),
                 zero = _mm_setzero_ps();
    const __m128i vmask = _mm_set1_epi32(static_cast<int>(mask)),
                  vexcl = _mm_set1_epi32(static_cast<int>(exclude));
    const __m128i izero = _mm_setzero_si128();
    const __m128i vcircle = _mm_set1_epi32(static_cast<int>(kCircleBit)), vnone = _mm_set1_epi32(kNoLane);
    __m128i laneId = vnone;
#endif
    auto scanCell = [&](size_t cell) {
        // Cells start and end on block boundaries, so k steps by whole blocks and k >> 2 is the
        // block's index.
        for (uint32_t k = cellStart_[cell], n = cellStart_[cell + 1]; k < n; k += kBlock) {
            const Block& b = blocks_[k >> 2];
#if defined(__SSE2__)
            // Distance from the centre to each box, per axis: 0 inside its span.
            __m128 ex = _mm_max_ps(_mm_max_ps(_mm_sub_ps(_mm_load_ps(b.coord + kMinX), vx),
                                              _mm_sub_ps(vx, _mm_load_ps(b.coord + kMaxX))),
                                   zero);
            __m128 ey = _mm_max_ps(_mm_max_ps(_mm_sub_ps(_mm_load_ps(b.coord + kMinY), vy),
                                              _mm_sub_ps(vy, _mm_load_ps(b.coord + kMaxY))),
                                   zero);
            __m128 near = _mm_cmple_ps(_mm_add_ps(_mm_mul_ps(ex, ex), _mm_mul_ps(ey, ey)), vr2);
            __m128i layerBits = _mm_load_si128(reinterpret_cast<const __m128i*>(b.layerBit));
            __m128i bits = _mm_load_si128(reinterpret_cast<const __m128i*>(b.bits));
            // Padding has no layer bit, so this drops it whatever the mask. That matters for the
            // signed comparison below, where its bits would read as negative and win.
            __m128i unseen = _mm_cmpeq_epi32(_mm_and_si128(layerBits, vmask), izero);
            __m128i ok = _mm_andnot_si128(unseen, _mm_castps_si128(near));
            if (exclude) ok = _mm_and_si128(ok, _mm_cmpeq_epi32(_mm_and_si128(bits, vexcl), izero));
            if (hasCircles_) {
                __m128i round = _mm_cmpeq_epi32(_mm_and_si128(bits, vcircle), vcircle);
                // Round lanes leave the vector path here: consider tests each one exactly, and
                // they are then cleared from ok so that laneId collects boxes alone.
                if (int lanes = _mm_movemask_ps(_mm_castsi128_ps(_mm_and_si128(ok, round)))) {
                    for (unsigned m = static_cast<unsigned>(lanes); m; m &= m - 1)
                        consider(b.bits[std::countr_zero(m)]);
                    ok = _mm_andnot_si128(round, ok);
                }
            }
            // The earliest collider per lane, kept with selects.
            __m128i id = _mm_or_si128(_mm_and_si128(ok, bits), _mm_andnot_si128(ok, vnone));
            __m128i less = _mm_cmplt_epi32(id, laneId);
            laneId = _mm_or_si128(_mm_and_si128(less, id), _mm_andnot_si128(less, laneId));
#else
            // The same box, layer and trigger tests one lane at a time; here boxes go through
            // consider as well.
            for (uint32_t l = 0; l < 4; ++l) {
                float ex = std::max(std::max(b.coord[kMinX + l] - o.x, o.x - b.coord[kMaxX + l]), 0.0f);
                float ey = std::max(std::max(b.coord[kMinY + l] - o.y, o.y - b.coord[kMaxY + l]), 0.0f);
                if (ex * ex + ey * ey <= r * r && (b.layerBit[l] & mask) && !(b.bits[l] & exclude))
                    consider(b.bits[l]);
            }
#endif
        }
    };
    if (x1 - x0 <= 1 && y1 - y0 <= 1) {
        // A circle no wider than a cell: always the same four cells (repeats are harmless), so
        // that the loops never mispredict.
        const size_t xb = std::min(x0 + 1, static_cast<size_t>(cols_) - 1),
                     yb = std::min(y0 + 1, static_cast<size_t>(rows_) - 1);
        const size_t cells[4] = {y0 * cols + x0, y0 * cols + xb, yb * cols + x0, yb * cols + xb};
        for (size_t cell : cells)
            scanCell(cell);
    } else {
        for (size_t cy = y0; cy <= y1; ++cy)
            for (size_t cx = x0; cx <= x1; ++cx)
                scanCell(cy * cols + cx);
    }
#if defined(__SSE2__)
    alignas(16) int32_t ids[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(ids), laneId);
    // Boxes are waiting in the four lanes and circles already in bestBits; the lowest of them all
    // wins, and an empty lane changes nothing.
    for (int32_t id : ids)
        bestBits = std::min(bestBits, static_cast<uint32_t>(id));
#endif
    if (bestBits == static_cast<uint32_t>(kNoLane)) return false;
    // The nearest point of the winner, and the way out of it.
    const Proxy& p = proxies_[bestBits >> 2];
    best.proxy = bestBits >> 2;
    best.distance = 0;
    Vec2 q = p.circle ? p.geom.center
                      : Vec2{std::clamp(o.x, p.geom.min.x, p.geom.max.x),
                             std::clamp(o.y, p.geom.min.y, p.geom.max.y)};
    Vec2 away = o - q;
    float len = away.Length();
    float inside = p.circle ? p.geom.radius : 0;
    // With the centre inside or on the collider there is no way out to report, and dividing by len
    // could divide by zero. The zero normal tells CircleCast to supply one. Otherwise, for a
    // circle of radius 2 at (0, 0) and o at (5, 0), the normal is (1, 0) and the point (2, 0).
    if (len <= inside) {
        best.point = o;
        best.normal = {};
    } else {
        best.normal = away / len;
        best.point = q + best.normal * inside;
    }
    return true;
}

RaycastHit2D PhysicsScene2D::CircleCast(Vec2 origin, float radius, Vec2 direction, float distance,
                                        LayerMaskBits layerMask) {
    Refresh();
    // One infinite or NaN term makes the whole sum non-finite, so a single check covers all five
    // values; such input takes the general path below.
    if ((distance == 0 || (direction.x == 0 && direction.y == 0)) && radius > 0 &&
        std::isfinite(origin.x + origin.y + radius + direction.x + direction.y)) {
        Candidate best;
        // The empty grid must be caught before Overlap, whose clamp to the last column would
        // otherwise work with -1.
        if (cols_ == 0 || layerMask == 0 || !Overlap(origin, radius, layerMask, best)) return {};
        // An overlap has no direction of travel; a centre inside the collider gets the reverse of the
        // direction given, as a ray would.
        if (best.normal == Vec2{}) best.normal = -direction.Normalized();
        return ToHit(best);
    }
    Cast c;
    Candidate best;
    // FirstHit runs only if MakeCast accepted the input and filled c; a refusal and a miss both
    // return a default hit.
    if (!MakeCast(origin, radius, direction, distance, layerMask, c) || !FirstHit(c, best)) return {};
    return ToHit(best);
}

}  // namespace dm
