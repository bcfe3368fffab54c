/*
 * Turns a query into a Cast with a unit or zero direction and finds what it meets in the grid.
 * MakeCast comes first; when it returns false there is nothing to search and the Cast may be only
 * partly filled. FirstHit compares distances alone and works out point and normal for the winner,
 * while AllHits runs the full TestEntry once per collider and sorts the finds in scratch_. AllHits
 * also changes stamp_ and the proxies' stamps, so two such queries on one scene must not overlap.
 */
#include "platform/physics/PhysicsLocal.h"

namespace dm {

// Casts in any direction, of rays and circles: first hit and all hits.

bool PhysicsScene2D::MakeCast(Vec2 origin, float radius, Vec2 direction, float distance, LayerMaskBits mask,
                              Cast& c) const {
    // One sum is not finite when any part is not.
    if (!std::isfinite(origin.x + origin.y + direction.x + direction.y + radius) || std::isnan(distance))
        return false;
    c.origin = origin;
    // A negative radius counts as 0, which makes the cast a ray.
    c.radius = std::max(radius, 0.0f);
    c.mask = mask;
    c.excludeBits = queriesHitTriggers ? 0 : kTriggerBit;
    // The sign is the difference of two comparisons: (0, -3) becomes (0, -1), and a zero direction
    // stays zero.
    if ((direction.x == 0) | (direction.y == 0)) {
        // Movers and bullets cast along the axes; those need no square root or division.
        c.dir = {static_cast<float>((direction.x > 0) - (direction.x < 0)),
                 static_cast<float>((direction.y > 0) - (direction.y < 0))};
    } else {
        float len = direction.Length();
        c.dir = len > 0 ? direction / len : Vec2{};
    }
    // A huge factor where the direction is 0 keeps the slab test free of branches: the slab then
    // spans everything or nothing (an overflow to infinity is fine).
    if ((c.dir.x == 0) | (c.dir.y == 0))
        c.inv = {c.dir.x != 0 ? c.dir.x : kFlatSlab, c.dir.y != 0 ? c.dir.y : kFlatSlab};  // 1 / (+-1) = +-1
    else
        c.inv = {1.0f / c.dir.x, 1.0f / c.dir.y};
    bool moving = c.dir.x != 0 || c.dir.y != 0;
    // A negative distance or a zero direction gives length 0, an overlap test at the origin. An
    // infinite distance is kept.
    c.length = moving && distance > 0 ? distance : 0;
    return mask != 0 && cols_ > 0;
}

bool PhysicsScene2D::TestEntry(const Cast& c, const Entry& e, Candidate& out) const {
    // The low two bits are flags: proxy 5 as a circle and a trigger is 5 << 2 | 2 | 1 = 23, and 23
    // >> 2 gives 5 back.
    uint32_t index = e.bits >> 2;
    out.proxy = index;
    const Vec2 o = c.origin, d = c.dir;
    if (!(e.bits & kCircleBit)) {
        if (c.radius <= 0) {
            if (o.x >= e.minX && o.x <= e.maxX && o.y >= e.minY && o.y <= e.maxY) {
                out.distance = 0;
                out.point = o;
                out.normal = -d;
                return true;
            }
            if (c.length <= 0) return false;
            float t = 0;
            int axis = -1;
            if (!RaySlabs(o, d, c.inv, c.length, e.minX, e.minY, e.maxX, e.maxY, t, axis)) return false;
            out.distance = t;
            out.point = o + d * t;
            out.normal = SlabNormal(axis, d);
            return true;
        }
        // A circle against a box: the box grown by the radius, with rounded corners.
        const float r = c.radius;
        // The box's point nearest the circle's centre. With the centre inside the box it is the
        // centre itself, so d2 is 0 and the normal has to come from the direction instead.
        Vec2 q{std::clamp(o.x, e.minX, e.maxX), std::clamp(o.y, e.minY, e.maxY)};
        Vec2 away = o - q;
        float d2 = away.SqrLength();
        if (d2 <= r * r) {
            out.distance = 0;
            out.point = q;
            out.normal = d2 > 0 ? away / std::sqrt(d2) : -d;
            return true;
        }
        if (c.length <= 0) return false;
        float t = 0;
        int axis = -1;
        // The grown box encloses the rounded shape, so missing it is a sure miss. Meeting it
        // settles nothing yet near the corners.
        if (!RaySlabs(o, d, c.inv, c.length, e.minX - r, e.minY - r, e.maxX + r, e.maxY + r, t, axis))
            return false;
        Vec2 p = o + d * t;
        // An entry point level with one of the box's own sides means that side was met. For a box
        // from 0 to 2 on both axes and radius 1, a cast along +x entering at (-1, 1) touches at
        // (0, 1); one entering at (-1, -0.5) is level with neither span and goes on to the corner
        // test at (0, 0).
        bool inX = p.x >= e.minX && p.x <= e.maxX, inY = p.y >= e.minY && p.y <= e.maxY;
        if (inX || inY) {
            out.distance = t;
            out.normal = SlabNormal(axis, d);
            out.point = p - out.normal * r;
            return true;
        }
        Vec2 corner{p.x < e.minX ? e.minX : e.maxX, p.y < e.minY ? e.minY : e.maxY};
        // Missing the corner's circle means missing the box too: the way from the corner square to
        // the rest of the grown box lies wholly within r of the corner.
        if (!RayCircle(o, d, c.length, corner, r, t)) return false;
        out.distance = t;
        out.normal = (o + d * t - corner) / r;
        out.point = corner;
        return true;
    }
    const ColliderGeometry2D& g = proxies_[index].geom;
    float t = 0;
    // Growing the collider by the cast's radius turns the moving circle into a ray: radii 1 and
    // 0.5 touch when the centres are 1.5 apart.
    if (!RayCircle(o, d, c.length, g.center, g.radius + c.radius, t)) return false;
    out.distance = t;
    if (t == 0) {
        // Overlapping at the start: the collider's point nearest the centre.
        Vec2 m = o - g.center;
        // A centre outside the collider's own circle has ml above g.radius, so the division cannot
        // be by zero. With radius 1 at (0, 0) and a cast circle of radius 1 at (1.5, 0), the
        // normal is (1, 0) and the point (1, 0).
        float ml = m.Length();
        if (ml <= g.radius) {
            out.normal = -d;
            out.point = o;
        } else {
            out.normal = m / ml;
            out.point = g.center + out.normal * g.radius;
        }
        return true;
    }
    Vec2 centroid = o + d * t;
    Vec2 n = centroid - g.center;
    float nl = n.Length();
    out.normal = nl > 0 ? n / nl : -d;
    out.point = g.center + out.normal * g.radius;
    return true;
}

bool PhysicsScene2D::FirstHit(const Cast& c, Candidate& best) const {
    if (c.radius > 0)
        return FirstHitWith(c, best, [this, &c](const Entry& e) { return EntryDistance(c, e); });
    // Rays: four slab tests at once without branches; only a block with a hit is looked at further.
    const float ox = c.origin.x, oy = c.origin.y, ix = c.inv.x, iy = c.inv.y;
    // Infinity also stands for "nothing found yet" and is tested for after the search.
    float bestT = kInfiniteDistance;
    uint32_t bestBits = ~uint32_t{0};
    uint32_t winner = 0;
    auto consider = [&](uint32_t k, float t) {
        Entry e = At(k);
        if (e.bits & kCircleBit) {
            // The t passed in is only the distance to the circle's bounds, whose corners a ray can
            // cross without meeting the circle. The exact distance replaces it, negative for a
            // miss.
            t = EntryDistance(c, e);
            if (t < 0) return;
        }
        // Equal distances go to the earlier collider, so that answers repeat.
        if (t < bestT || (t == bestT && e.bits < bestBits)) {
            bestT = t;
            bestBits = e.bits;
            winner = k;
        }
    };
#if defined(__SSE2__)
    const __m128 vox = _mm_set1_ps(ox), voy = _mm_set1_ps(oy), vix = _mm_set1_ps(ix), viy = _mm_set1_ps(iy);
    const __m128 vl = _mm_set1_ps(c.length), zero = _mm_setzero_ps();
    const __m128i vmask = _mm_set1_epi32(static_cast<int>(c.mask)),
                  vexcl = _mm_set1_epi32(static_cast<int>(c.excludeBits));
    const __m128i izero = _mm_setzero_si128();
#endif
    auto scanCell = [&](size_t cell) {
        // Lane l of a block is taken as entry k + l, which holds only if each cell's entries start
        // at a multiple of four.
        for (uint32_t k = cellStart_[cell], n = cellStart_[cell + 1]; k < n; k += kBlock) {
            const Block& b = blocks_[k >> 2];
#if defined(__SSE2__)
            __m128 tx1 = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(b.coord + kMinX), vox), vix);
            __m128 tx2 = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(b.coord + kMaxX), vox), vix);
            __m128 ty1 = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(b.coord + kMinY), voy), viy);
            __m128 ty2 = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(b.coord + kMaxY), voy), viy);
            // The ray is in the box from its last slab entry to its first slab exit. From x = 0
            // along +x with length 4, a box from 3 to 5 gives 3 and min(5, 4) = 4, a hit at 3.
            // Clamping the entry to 0 makes a start inside count as 0 and rules out boxes behind,
            // whose exit is negative.
            __m128 tIn = _mm_max_ps(_mm_max_ps(_mm_min_ps(tx1, tx2), _mm_min_ps(ty1, ty2)), zero);
            __m128 tOut = _mm_min_ps(_mm_min_ps(_mm_max_ps(tx1, tx2), _mm_max_ps(ty1, ty2)), vl);
            __m128i layerBits = _mm_load_si128(reinterpret_cast<const __m128i*>(b.layerBit));
            __m128i bits = _mm_load_si128(reinterpret_cast<const __m128i*>(b.bits));
            __m128i seen =
                _mm_cmpeq_epi32(_mm_and_si128(layerBits, vmask), izero);  // all ones: not on the mask
            __m128i kept = _mm_cmpeq_epi32(_mm_and_si128(bits, vexcl), izero);
            __m128 ok = _mm_andnot_ps(_mm_castsi128_ps(seen),
                                      _mm_and_ps(_mm_castsi128_ps(kept), _mm_cmple_ps(tIn, tOut)));
            int lanes = _mm_movemask_ps(ok);
            if (lanes) {
                alignas(16) float t[4];
                _mm_store_ps(t, tIn);
                for (uint32_t l = 0; l < 4; ++l)
                    if (lanes & (1 << l)) consider(k + l, t[l]);
            }
#else
            for (uint32_t l = 0; l < 4; ++l) {
                float tx1 = (b.coord[kMinX + l] - ox) * ix, tx2 = (b.coord[kMaxX + l] - ox) * ix;
                float ty1 = (b.coord[kMinY + l] - oy) * iy, ty2 = (b.coord[kMaxY + l] - oy) * iy;
                float tIn = std::max(std::max(std::min(tx1, tx2), std::min(ty1, ty2)), 0.0f);
                float tOut = std::min(std::min(std::max(tx1, tx2), std::max(ty1, ty2)), c.length);
                if (tIn <= tOut && (b.layerBit[l] & c.mask) && !(b.bits[l] & c.excludeBits))
                    consider(k + l, tIn);
            }
#endif
        }
    };
    if (c.length <= cell_) {
        // A ray no longer than a cell (mover rays, points) only needs the cells of its bounds.
        Vec2 e = c.origin + c.dir * c.length;
        // In cells, not world units: with cells of 1 and the grid starting at 0, a ray from x =
        // 2.5 to 3.5 needs columns 2 and 3.
        float fx0 = (std::min(ox, e.x) - originX_) * invCell_,
              fx1 = (std::max(ox, e.x) - originX_) * invCell_;
        float fy0 = (std::min(oy, e.y) - originY_) * invCell_,
              fy1 = (std::max(oy, e.y) - originY_) * invCell_;
        // Tested and clamped as floats, because converting a float that does not fit an int is
        // undefined.
        if (fx1 < 0 || fy1 < 0 || fx0 >= colsF_ || fy0 >= rowsF_) return false;
        int x0 = static_cast<int>(std::max(fx0, 0.0f)), x1 = static_cast<int>(std::min(fx1, colsF_ - 1));
        int y0 = static_cast<int>(std::max(fy0, 0.0f)), y1 = static_cast<int>(std::min(fy1, rowsF_ - 1));
        for (int cy = y0; cy <= y1; ++cy)
            for (int cx = x0; cx <= x1; ++cx)
                scanCell(static_cast<size_t>(cy) * static_cast<size_t>(cols_) + static_cast<size_t>(cx));
    } else {
        // The walk goes on while the visitor returns true. A hit at 2.4 in a cell left at 3 ends
        // it; a hit at exactly 3 does not, so an equally distant earlier collider in the next cell
        // can still win.
        WalkRay(c, [&](size_t cell, float tNext) {
            scanCell(cell);
            // What lies in later cells is farther than where the ray leaves this one.
            return bestT >= tNext;
        });
    }
    if (bestT == kInfiniteDistance) return false;
    Entry w = At(winner);
    if (w.bits & kCircleBit) return TestEntry(c, w, best);
    best.proxy = w.bits >> 2;
    best.distance = bestT;
    best.point = c.origin + c.dir * bestT;
    if (bestT == 0) {
        best.normal = -c.dir;
    } else {
        // The face met belongs to the slab entered last: entries at 3 in x and 1 in y give an x
        // face. A tie goes to x.
        float lx = std::min((w.minX - ox) * ix, (w.maxX - ox) * ix);
        float ly = std::min((w.minY - oy) * iy, (w.maxY - oy) * iy);
        best.normal = SlabNormal(lx >= ly ? 0 : 1, c.dir);
    }
    return true;
}

void PhysicsScene2D::AllHits(const Cast& c) {
    scratch_.clear();
    // A collider has an entry in each cell it covers, and its stamp shows that this query has
    // already tested it. When the counter wraps to 0, old stamps could match new numbers, so all
    // are cleared and counting restarts at 1, which no cleared proxy holds.
    if (++stamp_ == 0) {
        for (Proxy& p : proxies_)
            p.stamp = 0;
        stamp_ = 1;
    }
    auto scan = [&](size_t cell) {
        Candidate cand;
        for (uint32_t k = cellStart_[cell], n = cellStart_[cell + 1]; k < n; ++k) {
            Entry e = At(k);
            // Blank entries have to be skipped before their bits are used as a proxy index.
            if (!(e.layerBit & c.mask) || (e.bits & c.excludeBits) || e.bits == kBlankBits) continue;
            Proxy& p = proxies_[e.bits >> 2];
            if (p.stamp == stamp_) continue;
            // Set before the test, so a miss is not repeated in other cells either. One test is
            // enough, as it uses the collider's whole shape and not the part in this cell.
            p.stamp = stamp_;
            if (TestEntry(c, e, cand)) scratch_.push_back(cand);
        }
        return false;
    };
    if (c.radius > 0)
        WalkArea(c, scan);
    else
        WalkRay(c, [&](size_t cell, float) {
            scan(cell);
            return true;
        });
    // Cells are visited in an order that says little about exact distance, and std::sort does not
    // keep equal items in order. The proxy index settles ties: at the same distance, proxy 4 comes
    // before proxy 7.
    std::sort(scratch_.begin(), scratch_.end(), [](const Candidate& a, const Candidate& b) {
        return a.distance < b.distance || (a.distance == b.distance && a.proxy < b.proxy);
    });
}

}  // namespace dm
