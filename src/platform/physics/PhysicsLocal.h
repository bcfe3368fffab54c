#pragma once
// The physics scene's insides, shared by its files: the grid walks and entry tests that every query
// uses. Not for use outside src/platform/physics.

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/physics/Physics2D.h"

namespace dm {

inline constexpr uint32_t kTriggerBit = 1;
inline constexpr uint32_t kCircleBit = 2;
// Beyond this the cells grow instead, so a stray far-away collider cannot blow up the grid.
inline constexpr double kMaxCells = 1 << 15;
// Empty cells kept around the colliders so that movers stay inside the grid for a while.
inline constexpr int kPadCells = 2;
// Stands in for 1 / 0 in slab tests, finite so that 0 times it stays 0.
inline constexpr float kFlatSlab = 1e30f;
inline constexpr uint32_t kBlock = 4;
// An empty lane in the per-lane nearest; above every entry's bits read as a signed number.
inline constexpr int32_t kNoLane = 0x7fffffff;
// Padding in a cell: on no layer, never a circle, and no proxy's index.
inline constexpr uint32_t kBlankBits = ~uint32_t{0} << 2;

inline bool Finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
inline bool Finite(const ColliderGeometry2D& g) {
    return Finite(g.min) && Finite(g.max) && Finite(g.center);
}
inline LayerMaskBits LayerBit(int layer) {
    return layer >= 0 && layer < Layers::kCount ? LayerMaskBits{1} << layer : 0;
}

inline bool Overlaps(const ColliderGeometry2D& a, bool aCircle, const ColliderGeometry2D& b, bool bCircle) {
    if (a.min.x > b.max.x || b.min.x > a.max.x || a.min.y > b.max.y || b.min.y > a.max.y) return false;
    if (!aCircle && !bCircle) return true;
    if (aCircle && bCircle) {
        float r = a.radius + b.radius;
        return (a.center - b.center).SqrLength() <= r * r;
    }
    const ColliderGeometry2D& box = aCircle ? b : a;
    const ColliderGeometry2D& circle = aCircle ? a : b;
    Vec2 q{std::clamp(circle.center.x, box.min.x, box.max.x),
           std::clamp(circle.center.y, box.min.y, box.max.y)};
    return (circle.center - q).SqrLength() <= circle.radius * circle.radius;
}

// Ray from o along unit d against a circle; false when it misses within length. t = 0 when o is inside.
inline bool RayCircle(Vec2 o, Vec2 d, float length, Vec2 c, float r, float& t) {
    Vec2 m = o - c;
    float cq = m.SqrLength() - r * r;
    if (cq <= 0) {
        t = 0;
        return true;
    }
    float b = Vec2::Dot(m, d);
    if (b > 0) return false;
    float disc = b * b - cq;
    if (disc < 0) return false;
    t = std::max(-b - std::sqrt(disc), 0.0f);
    return t <= length;
}

// Ray from o along unit d against an upright box that does not contain o. axis is the slab entered.
inline bool RaySlabs(Vec2 o, Vec2 d, Vec2 inv, float length, float minX, float minY, float maxX, float maxY,
                     float& t, int& axis) {
    float tmin = 0, tmax = length;
    axis = -1;
    if (d.x != 0) {
        float t1 = (minX - o.x) * inv.x, t2 = (maxX - o.x) * inv.x;
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tmin) {
            tmin = t1;
            axis = 0;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    } else if (o.x < minX || o.x > maxX) {
        return false;
    }
    if (d.y != 0) {
        float t1 = (minY - o.y) * inv.y, t2 = (maxY - o.y) * inv.y;
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tmin) {
            tmin = t1;
            axis = 1;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    } else if (o.y < minY || o.y > maxY) {
        return false;
    }
    t = tmin;
    return true;
}

inline Vec2 SlabNormal(int axis, Vec2 d) {
    if (axis == 0) return {d.x > 0 ? -1.0f : 1.0f, 0};
    if (axis == 1) return {0, d.y > 0 ? -1.0f : 1.0f};
    return -d;
}

// Only the distance, or a negative value for a miss; the winner's point and normal come later.
inline float PhysicsScene2D::EntryDistance(const Cast& c, const Entry& e) const {
    const Vec2 o = c.origin;
    if (!(e.bits & kCircleBit)) {
        if (c.radius <= 0) {
            if (o.x >= e.minX && o.x <= e.maxX && o.y >= e.minY && o.y <= e.maxY) return 0;
            if (c.length <= 0) return -1;
            float t = 0;
            int axis = -1;
            return RaySlabs(o, c.dir, c.inv, c.length, e.minX, e.minY, e.maxX, e.maxY, t, axis) ? t : -1;
        }
        const float r = c.radius;
        float qx = std::clamp(o.x, e.minX, e.maxX) - o.x, qy = std::clamp(o.y, e.minY, e.maxY) - o.y;
        if (qx * qx + qy * qy <= r * r) return 0;
        if (c.length <= 0) return -1;
    }
    Candidate cand;
    return TestEntry(c, e, cand) ? cand.distance : -1;
}

inline RaycastHit2D PhysicsScene2D::ToHit(const Candidate& c) const {
    RaycastHit2D h;
    h.point = c.point;
    h.normal = c.normal;
    h.distance = c.distance;
    h.collider = proxies_[c.proxy].collider;
    return h;
}

template <class Visit>
void PhysicsScene2D::WalkRay(const Cast& c, Visit&& visit) const {
    // Clip the ray to the grid, then step from cell to cell in the order the ray crosses them.
    const float gx1 = originX_ + static_cast<float>(cols_) * cell_,
                gy1 = originY_ + static_cast<float>(rows_) * cell_;
    const Vec2 o = c.origin, d = c.dir;
    float t0 = 0;
    float t1 = c.length;
    bool inside = o.x >= originX_ && o.x < gx1 && o.y >= originY_ && o.y < gy1;
    if (inside && t1 < cell_) {
        // A short ray that ends in the cell it starts in (most mover rays) needs no stepping.
        Vec2 e = o + d * t1;
        float fx1 = (e.x - originX_) * invCell_, fy1 = (e.y - originY_) * invCell_;
        if (fx1 >= 0 && fy1 >= 0) {
            int ix = static_cast<int>((o.x - originX_) * invCell_),
                iy = static_cast<int>((o.y - originY_) * invCell_);
            if (ix == static_cast<int>(fx1) && iy == static_cast<int>(fy1)) {
                visit(static_cast<size_t>(iy) * static_cast<size_t>(cols_) + static_cast<size_t>(ix),
                      kInfiniteDistance);
                return;
            }
        }
    }
    if (!inside) {
        if (c.length <= 0) return;
        int axis = -1;
        if (!RaySlabs(o, d, c.inv, c.length, originX_, originY_, gx1, gy1, t0, axis)) return;
    }
    if (!std::isfinite(t1)) {
        // An endless ray ends where it leaves the grid.
        float tx = d.x > 0 ? (gx1 - o.x) * c.inv.x : d.x < 0 ? (originX_ - o.x) * c.inv.x : kInfiniteDistance;
        float ty = d.y > 0 ? (gy1 - o.y) * c.inv.y : d.y < 0 ? (originY_ - o.y) * c.inv.y : kInfiniteDistance;
        t1 = std::min(tx, ty);
    }
    Vec2 p = o + d * t0;
    int ix = std::clamp(static_cast<int>(std::max((p.x - originX_) * invCell_, 0.0f)), 0, cols_ - 1);
    int iy = std::clamp(static_cast<int>(std::max((p.y - originY_) * invCell_, 0.0f)), 0, rows_ - 1);
    const int stepX = d.x > 0 ? 1 : d.x < 0 ? -1 : 0, stepY = d.y > 0 ? 1 : d.y < 0 ? -1 : 0;
    float tMaxX = kInfiniteDistance, tMaxY = kInfiniteDistance, dtX = kInfiniteDistance,
          dtY = kInfiniteDistance;
    if (stepX != 0) {
        tMaxX = (originX_ + static_cast<float>(ix + (stepX > 0)) * cell_ - o.x) * c.inv.x;
        dtX = cell_ * std::fabs(c.inv.x);
    }
    if (stepY != 0) {
        tMaxY = (originY_ + static_cast<float>(iy + (stepY > 0)) * cell_ - o.y) * c.inv.y;
        dtY = cell_ * std::fabs(c.inv.y);
    }
    for (;;) {
        float tNext = std::min(tMaxX, tMaxY);
        if (!visit(static_cast<size_t>(iy) * static_cast<size_t>(cols_) + static_cast<size_t>(ix), tNext))
            return;
        if (tNext > t1) return;
        if (tMaxX < tMaxY) {
            ix += stepX;
            if (ix < 0 || ix >= cols_) return;
            tMaxX += dtX;
        } else {
            iy += stepY;
            if (iy < 0 || iy >= rows_) return;
            tMaxY += dtY;
        }
    }
}

template <class Visit>
void PhysicsScene2D::WalkArea(const Cast& c, Visit&& visit) const {
    Vec2 end = c.origin + c.dir * c.length;
    float lx = c.length > 0 && c.dir.x != 0 ? std::min(c.origin.x, end.x) : c.origin.x;
    float hx = c.length > 0 && c.dir.x != 0 ? std::max(c.origin.x, end.x) : c.origin.x;
    float ly = c.length > 0 && c.dir.y != 0 ? std::min(c.origin.y, end.y) : c.origin.y;
    float hy = c.length > 0 && c.dir.y != 0 ? std::max(c.origin.y, end.y) : c.origin.y;
    float fx0 = (lx - c.radius - originX_) * invCell_, fx1 = (hx + c.radius - originX_) * invCell_;
    float fy0 = (ly - c.radius - originY_) * invCell_, fy1 = (hy + c.radius - originY_) * invCell_;
    const float cols = static_cast<float>(cols_), rows = static_cast<float>(rows_);
    if (!(fx1 >= 0 && fy1 >= 0 && fx0 < cols && fy0 < rows)) return;
    int x0 = static_cast<int>(std::max(fx0, 0.0f)), y0 = static_cast<int>(std::max(fy0, 0.0f));
    int x1 = static_cast<int>(std::min(fx1, cols - 1)), y1 = static_cast<int>(std::min(fy1, rows - 1));
    for (int cy = y0; cy <= y1; ++cy)
        for (int cx = x0; cx <= x1; ++cx)
            if (visit(static_cast<size_t>(cy) * static_cast<size_t>(cols_) + static_cast<size_t>(cx))) return;
}

template <class Test>
bool PhysicsScene2D::FirstHitWith(const Cast& c, Candidate& best, Test&& test) const {
    Entry winner{};
    bool found = false;
    float bestT = 0;
    // True once nothing can beat the winner: a start inside is as near as a hit gets.
    auto scan = [&](size_t cell) {
        for (uint32_t k = cellStart_[cell], n = cellStart_[cell + 1]; k < n; ++k) {
            Entry e = At(k);
            if (!(e.layerBit & c.mask) || (e.bits & c.excludeBits)) continue;
            float t = test(e);
            if (t < 0) continue;
            // Equal distances go to the earlier collider, so that answers repeat.
            if (!found || t < bestT || (t == bestT && e.bits < winner.bits)) {
                winner = e;
                found = true;
                bestT = t;
                if (t == 0) return true;
            }
        }
        return false;
    };
    if (c.radius > 0) {
        WalkArea(c, scan);
    } else {
        WalkRay(c, [&](size_t cell, float tNext) {
            // What lies in later cells is farther than where the ray leaves this one.
            return !scan(cell) && !(found && bestT < tNext);
        });
    }
    return found && TestEntry(c, winner, best);
}

}  // namespace dm
