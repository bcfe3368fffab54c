#include "platform/physics/Physics2D.h"

#include <algorithm>
#include <bit>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dm {

namespace {

constexpr uint32_t kTriggerBit = 1;
constexpr uint32_t kCircleBit = 2;
// Beyond this the cells grow instead, so a stray far-away collider cannot blow up the grid.
constexpr double kMaxCells = 1 << 15;
// Empty cells kept around the colliders so that movers stay inside the grid for a while.
constexpr int kPadCells = 2;
// Stands in for 1 / 0 in slab tests, finite so that 0 times it stays 0.
constexpr float kFlatSlab = 1e30f;
constexpr uint32_t kBlock = 4;
// An empty lane in the per-lane nearest; above every entry's bits read as a signed number.
constexpr int32_t kNoLane = 0x7fffffff;
// Padding in a cell: on no layer, never a circle, and no proxy's index.
constexpr uint32_t kBlankBits = ~uint32_t{0} << 2;

bool Finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
bool Finite(const ColliderGeometry2D& g) {
    return Finite(g.min) && Finite(g.max) && Finite(g.center);
}
LayerMaskBits LayerBit(int layer) {
    return layer >= 0 && layer < Layers::kCount ? LayerMaskBits{1} << layer : 0;
}

bool Overlaps(const ColliderGeometry2D& a, bool aCircle, const ColliderGeometry2D& b, bool bCircle) {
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
bool RayCircle(Vec2 o, Vec2 d, float length, Vec2 c, float r, float& t) {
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

Vec2 SlabNormal(int axis, Vec2 d) {
    if (axis == 0) return {d.x > 0 ? -1.0f : 1.0f, 0};
    if (axis == 1) return {0, d.y > 0 ? -1.0f : 1.0f};
    return -d;
}

bool LessPair(const std::pair<uint64_t, uint64_t>& a, const std::pair<uint64_t, uint64_t>& b) {
    return a < b;
}
uint64_t Key(Handle h) {
    return uint64_t{h.index} << 32 | h.generation;
}

}  // namespace

PhysicsScene2D::PhysicsScene2D(World& world) : world_(world) {
    world_.AddHook(this);
}

PhysicsScene2D::~PhysicsScene2D() {
    world_.RemoveHook(this);
    for (Proxy& p : proxies_) {
        p.collider->scene_ = nullptr;
        p.collider->proxy_ = -1;
    }
}

// ---- colliders --------------------------------------------------------------------------------

void PhysicsScene2D::Add(Collider2D& c) {
    if (c.proxy_ >= 0) return;
    Proxy p{};
    p.collider = &c;
    p.geom = c.ComputeGeometry();
    p.layerBit = LayerBit(c.object().layer);
    p.trigger = c.isTrigger;
    p.circle = c.shape() == ColliderShape2D::Circle;
    c.proxy_ = static_cast<int>(proxies_.size());
    proxies_.push_back(p);
    gridDirty_ = true;
    // Whoever enabled it may place it before the next query (a pool spawn does).
    stale_ = true;
}

void PhysicsScene2D::Remove(Collider2D& c) {
    if (c.proxy_ < 0) return;
    size_t i = static_cast<size_t>(c.proxy_);
    if (i != proxies_.size() - 1) {
        proxies_[i] = proxies_.back();
        proxies_[i].collider->proxy_ = static_cast<int>(i);
    }
    proxies_.pop_back();
    c.proxy_ = -1;
    gridDirty_ = true;
}

void PhysicsScene2D::SyncTransforms() {
    stale_ = false;
    for (uint32_t i = 0; i < proxies_.size(); ++i)
        SyncOne(i);
    if (gridDirty_) Rebuild();
}

void PhysicsScene2D::SyncOne(uint32_t i) {
    Proxy& p = proxies_[i];
    ColliderGeometry2D g = p.collider->ComputeGeometry();
    LayerMaskBits bit = LayerBit(p.collider->object().layer);
    bool trigger = p.collider->isTrigger;
    if (g == p.geom && bit == p.layerBit && trigger == p.trigger) return;
    p.geom = g;
    p.layerBit = bit;
    p.trigger = trigger;
    if (gridDirty_) return;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool usable = Finite(g) && CellRange(g, x0, y0, x1, y1);
    if (!usable && !p.inGrid) return;
    if (!usable || !p.inGrid || x0 != p.cx0 || y0 != p.cy0 || x1 != p.cx1 || y1 != p.cy1) {
        gridDirty_ = true;
        return;
    }
    // Still over the same cells (the usual case for a mover): update its copies in place.
    uint32_t bits = i << 2 | (p.circle ? kCircleBit : 0) | (trigger ? kTriggerBit : 0);
    for (int cy = y0; cy <= y1; ++cy)
        for (int cx = x0; cx <= x1; ++cx) {
            size_t cell = static_cast<size_t>(cy) * static_cast<size_t>(cols_) + static_cast<size_t>(cx);
            for (uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k)
                if (At(k).bits >> 2 == i) {
                    Put(k, {g.min.x, g.min.y, g.max.x, g.max.y, bit, bits});
                    break;
                }
        }
}

bool PhysicsScene2D::CellRange(const ColliderGeometry2D& g, int& x0, int& y0, int& x1, int& y1) const {
    float fx0 = (g.min.x - originX_) * invCell_, fy0 = (g.min.y - originY_) * invCell_;
    float fx1 = (g.max.x - originX_) * invCell_, fy1 = (g.max.y - originY_) * invCell_;
    // Compared as floats first so that nothing out of range is ever converted.
    if (!(fx0 >= 0 && fy0 >= 0 && fx1 < static_cast<float>(cols_) && fy1 < static_cast<float>(rows_)))
        return false;
    x0 = static_cast<int>(fx0);
    y0 = static_cast<int>(fy0);
    x1 = static_cast<int>(fx1);
    y1 = static_cast<int>(fy1);
    return true;
}

void PhysicsScene2D::Rebuild() {
    gridDirty_ = false;
    Vec2 lo{kInfiniteDistance, kInfiniteDistance}, hi{-kInfiniteDistance, -kInfiniteDistance};
    for (Proxy& p : proxies_) {
        p.inGrid = Finite(p.geom);
        if (!p.inGrid) continue;
        lo = {std::min(lo.x, p.geom.min.x), std::min(lo.y, p.geom.min.y)};
        hi = {std::max(hi.x, p.geom.max.x), std::max(hi.y, p.geom.max.y)};
    }
    blocks_.clear();
    if (!(lo.x <= hi.x)) {
        cols_ = rows_ = 0;
        colsF_ = rowsF_ = 0;
        cellsF_[0] = cellsF_[1] = 0;
        cellStart_.assign(1, 0);
        return;
    }
    float cell = std::isfinite(cellSize) && cellSize > 1e-4f ? cellSize : 1.0f;
    double cols = 0, rows = 0;
    for (;;) {
        double c = static_cast<double>(cell);
        cols = std::floor((static_cast<double>(hi.x) - static_cast<double>(lo.x)) / c) + 1 + 2 * kPadCells;
        rows = std::floor((static_cast<double>(hi.y) - static_cast<double>(lo.y)) / c) + 1 + 2 * kPadCells;
        if (cols * rows <= kMaxCells) break;
        cell *= 2;
    }
    cell_ = cell;
    invCell_ = 1.0f / cell;
    cols_ = static_cast<int>(cols);
    rows_ = static_cast<int>(rows);
    colsF_ = static_cast<float>(cols_);
    rowsF_ = static_cast<float>(rows_);
    cellsF_[0] = colsF_;
    cellsF_[1] = rowsF_;
    stride_[1] = static_cast<size_t>(cols_);
    originX_ = lo.x - static_cast<float>(kPadCells) * cell;
    originY_ = lo.y - static_cast<float>(kPadCells) * cell;
    start_[0] = originX_;
    start_[1] = originY_;

    size_t cellCount = static_cast<size_t>(cols_) * static_cast<size_t>(rows_);
    cellStart_.assign(cellCount + 1, 0);
    for (Proxy& p : proxies_) {
        if (!p.inGrid) continue;
        // Rounding at the far edge can still fall outside; such a collider sits out this grid.
        if (!CellRange(p.geom, p.cx0, p.cy0, p.cx1, p.cy1)) {
            p.inGrid = false;
            continue;
        }
        for (int cy = p.cy0; cy <= p.cy1; ++cy)
            for (int cx = p.cx0; cx <= p.cx1; ++cx)
                ++cellStart_[static_cast<size_t>(cy) * static_cast<size_t>(cols_) + static_cast<size_t>(cx) +
                             1];
    }
    // Every cell holds whole blocks of kBlock entries, at least one, padded with blanks: a ray then
    // scans a fixed number of entries and its loop is not mispredicted on random rays.
    for (size_t c = 0; c < cellCount; ++c) {
        uint32_t n = std::max<uint32_t>((cellStart_[c + 1] + kBlock - 1) / kBlock, 1) * kBlock;
        cellStart_[c + 1] = cellStart_[c] + n;
    }
    Block blank;
    for (int l = 0; l < 4; ++l) {
        blank.coord[kMinX + l] = blank.coord[kMinY + l] = kInfiniteDistance;
        blank.coord[kMaxX + l] = blank.coord[kMaxY + l] = -kInfiniteDistance;
        blank.layerBit[l] = 0;
        blank.bits[l] = kBlankBits;
    }
    blocks_.assign(cellStart_[cellCount] / kBlock, blank);
    fill_.assign(cellStart_.begin(), cellStart_.end() - 1);
    hasCircles_ = false;
    for (uint32_t i = 0; i < proxies_.size(); ++i) {
        const Proxy& p = proxies_[i];
        if (!p.inGrid) continue;
        hasCircles_ = hasCircles_ || p.circle;
        uint32_t bits = i << 2 | (p.circle ? kCircleBit : 0) | (p.trigger ? kTriggerBit : 0);
        Entry e{p.geom.min.x, p.geom.min.y, p.geom.max.x, p.geom.max.y, p.layerBit, bits};
        for (int cy = p.cy0; cy <= p.cy1; ++cy)
            for (int cx = p.cx0; cx <= p.cx1; ++cx)
                Put(fill_[static_cast<size_t>(cy) * static_cast<size_t>(cols_) + static_cast<size_t>(cx)]++,
                    e);
    }
}

// ---- queries ----------------------------------------------------------------------------------

bool PhysicsScene2D::MakeCast(Vec2 origin, float radius, Vec2 direction, float distance, LayerMaskBits mask,
                              Cast& c) const {
    // One sum is not finite when any part is not.
    if (!std::isfinite(origin.x + origin.y + direction.x + direction.y + radius) || std::isnan(distance))
        return false;
    c.origin = origin;
    c.radius = std::max(radius, 0.0f);
    c.mask = mask;
    c.excludeBits = queriesHitTriggers ? 0 : kTriggerBit;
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
    c.length = moving && distance > 0 ? distance : 0;
    return mask != 0 && cols_ > 0;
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

bool PhysicsScene2D::TestEntry(const Cast& c, const Entry& e, Candidate& out) const {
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
        if (!RaySlabs(o, d, c.inv, c.length, e.minX - r, e.minY - r, e.maxX + r, e.maxY + r, t, axis))
            return false;
        Vec2 p = o + d * t;
        bool inX = p.x >= e.minX && p.x <= e.maxX, inY = p.y >= e.minY && p.y <= e.maxY;
        if (inX || inY) {
            out.distance = t;
            out.normal = SlabNormal(axis, d);
            out.point = p - out.normal * r;
            return true;
        }
        Vec2 corner{p.x < e.minX ? e.minX : e.maxX, p.y < e.minY ? e.minY : e.maxY};
        if (!RayCircle(o, d, c.length, corner, r, t)) return false;
        out.distance = t;
        out.normal = (o + d * t - corner) / r;
        out.point = corner;
        return true;
    }
    const ColliderGeometry2D& g = proxies_[index].geom;
    float t = 0;
    if (!RayCircle(o, d, c.length, g.center, g.radius + c.radius, t)) return false;
    out.distance = t;
    if (t == 0) {
        // Overlapping at the start: the collider's point nearest the centre.
        Vec2 m = o - g.center;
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

bool PhysicsScene2D::FirstHit(const Cast& c, Candidate& best) const {
    if (c.radius > 0)
        return FirstHitWith(c, best, [this, &c](const Entry& e) { return EntryDistance(c, e); });
    // Rays: four slab tests at once without branches; only a block with a hit is looked at further.
    const float ox = c.origin.x, oy = c.origin.y, ix = c.inv.x, iy = c.inv.y;
    float bestT = kInfiniteDistance;
    uint32_t bestBits = ~uint32_t{0};
    uint32_t winner = 0;
    auto consider = [&](uint32_t k, float t) {
        Entry e = At(k);
        if (e.bits & kCircleBit) {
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
        for (uint32_t k = cellStart_[cell], n = cellStart_[cell + 1]; k < n; k += kBlock) {
            const Block& b = blocks_[k >> 2];
#if defined(__SSE2__)
            __m128 tx1 = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(b.coord + kMinX), vox), vix);
            __m128 tx2 = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(b.coord + kMaxX), vox), vix);
            __m128 ty1 = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(b.coord + kMinY), voy), viy);
            __m128 ty2 = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(b.coord + kMaxY), voy), viy);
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
        float fx0 = (std::min(ox, e.x) - originX_) * invCell_,
              fx1 = (std::max(ox, e.x) - originX_) * invCell_;
        float fy0 = (std::min(oy, e.y) - originY_) * invCell_,
              fy1 = (std::max(oy, e.y) - originY_) * invCell_;
        if (fx1 < 0 || fy1 < 0 || fx0 >= colsF_ || fy0 >= rowsF_) return false;
        int x0 = static_cast<int>(std::max(fx0, 0.0f)), x1 = static_cast<int>(std::min(fx1, colsF_ - 1));
        int y0 = static_cast<int>(std::max(fy0, 0.0f)), y1 = static_cast<int>(std::min(fy1, rowsF_ - 1));
        for (int cy = y0; cy <= y1; ++cy)
            for (int cx = x0; cx <= x1; ++cx)
                scanCell(static_cast<size_t>(cy) * static_cast<size_t>(cols_) + static_cast<size_t>(cx));
    } else {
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
        float lx = std::min((w.minX - ox) * ix, (w.maxX - ox) * ix);
        float ly = std::min((w.minY - oy) * iy, (w.maxY - oy) * iy);
        best.normal = SlabNormal(lx >= ly ? 0 : 1, c.dir);
    }
    return true;
}

void PhysicsScene2D::AllHits(const Cast& c) {
    scratch_.clear();
    if (++stamp_ == 0) {
        for (Proxy& p : proxies_)
            p.stamp = 0;
        stamp_ = 1;
    }
    auto scan = [&](size_t cell) {
        Candidate cand;
        for (uint32_t k = cellStart_[cell], n = cellStart_[cell + 1]; k < n; ++k) {
            Entry e = At(k);
            if (!(e.layerBit & c.mask) || (e.bits & c.excludeBits) || e.bits == kBlankBits) continue;
            Proxy& p = proxies_[e.bits >> 2];
            if (p.stamp == stamp_) continue;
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
    std::sort(scratch_.begin(), scratch_.end(), [](const Candidate& a, const Candidate& b) {
        return a.distance < b.distance || (a.distance == b.distance && a.proxy < b.proxy);
    });
}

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

// Circles cast with no length (the flame and the blades): which collider overlaps the circle.
bool PhysicsScene2D::Overlap(Vec2 o, float r, LayerMaskBits mask, Candidate& best) const {
    float fx0 = (o.x - r - originX_) * invCell_, fx1 = (o.x + r - originX_) * invCell_;
    float fy0 = (o.y - r - originY_) * invCell_, fy1 = (o.y + r - originY_) * invCell_;
    if (!(fx1 >= 0 && fy1 >= 0 && fx0 < colsF_ && fy0 < rowsF_)) return false;
    const size_t x0 = static_cast<size_t>(std::max(fx0, 0.0f)),
                 x1 = static_cast<size_t>(std::min(fx1, colsF_ - 1));
    const size_t y0 = static_cast<size_t>(std::max(fy0, 0.0f)),
                 y1 = static_cast<size_t>(std::min(fy1, rowsF_ - 1));
    const size_t cols = static_cast<size_t>(cols_);
    const uint32_t exclude = queriesHitTriggers ? 0 : kTriggerBit;
    uint32_t bestBits = static_cast<uint32_t>(kNoLane);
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
            __m128i unseen = _mm_cmpeq_epi32(_mm_and_si128(layerBits, vmask), izero);
            __m128i ok = _mm_andnot_si128(unseen, _mm_castps_si128(near));
            if (exclude) ok = _mm_and_si128(ok, _mm_cmpeq_epi32(_mm_and_si128(bits, vexcl), izero));
            if (hasCircles_) {
                __m128i round = _mm_cmpeq_epi32(_mm_and_si128(bits, vcircle), vcircle);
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
    if (len <= inside) {
        best.point = o;
        best.normal = {};
    } else {
        best.normal = away / len;
        best.point = q + best.normal * inside;
    }
    return true;
}

RaycastHit2D PhysicsScene2D::ToHit(const Candidate& c) const {
    RaycastHit2D h;
    h.point = c.point;
    h.normal = c.normal;
    h.distance = c.distance;
    h.collider = proxies_[c.proxy].collider;
    return h;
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

RaycastHit2D PhysicsScene2D::CircleCast(Vec2 origin, float radius, Vec2 direction, float distance,
                                        LayerMaskBits layerMask) {
    Refresh();
    if ((distance == 0 || (direction.x == 0 && direction.y == 0)) && radius > 0 &&
        std::isfinite(origin.x + origin.y + radius + direction.x + direction.y)) {
        Candidate best;
        if (cols_ == 0 || layerMask == 0 || !Overlap(origin, radius, layerMask, best)) return {};
        // An overlap has no direction of travel; a centre inside the collider gets the reverse of the
        // direction given, as a ray would.
        if (best.normal == Vec2{}) best.normal = -direction.Normalized();
        return ToHit(best);
    }
    Cast c;
    Candidate best;
    if (!MakeCast(origin, radius, direction, distance, layerMask, c) || !FirstHit(c, best)) return {};
    return ToHit(best);
}

int PhysicsScene2D::RaycastAll(Vec2 origin, Vec2 direction, float distance, LayerMaskBits layerMask,
                               std::span<RaycastHit2D> results) {
    return CircleCastAll(origin, 0, direction, distance, layerMask, results);
}

int PhysicsScene2D::CircleCastAll(Vec2 origin, float radius, Vec2 direction, float distance,
                                  LayerMaskBits layerMask, std::span<RaycastHit2D> results) {
    Refresh();
    Cast c;
    if (!MakeCast(origin, radius, direction, distance, layerMask, c)) return 0;
    AllHits(c);
    size_t n = std::min(scratch_.size(), results.size());
    for (size_t i = 0; i < n; ++i)
        results[i] = ToHit(scratch_[i]);
    return static_cast<int>(n);
}

void PhysicsScene2D::RaycastAll(Vec2 origin, Vec2 direction, float distance, LayerMaskBits layerMask,
                                std::vector<RaycastHit2D>& results) {
    CircleCastAll(origin, 0, direction, distance, layerMask, results);
}

void PhysicsScene2D::CircleCastAll(Vec2 origin, float radius, Vec2 direction, float distance,
                                   LayerMaskBits layerMask, std::vector<RaycastHit2D>& results) {
    results.clear();
    Refresh();
    Cast c;
    if (!MakeCast(origin, radius, direction, distance, layerMask, c)) return;
    AllHits(c);
    for (const Candidate& cand : scratch_)
        results.push_back(ToHit(cand));
}

// ---- the frame --------------------------------------------------------------------------------

void PhysicsScene2D::RunPhase(FramePhase phase) {
    switch (phase) {
        case FramePhase::Input:
        case FramePhase::Animate:
            // Ticks are about to move things; the next query re-reads the transforms.
            stale_ = true;
            break;
        case FramePhase::Triggers:
            SyncTransforms();
            RaiseTriggerContacts();
            break;
        case FramePhase::Render:
            break;
    }
}

void PhysicsScene2D::RaiseTriggerContacts() {
    current_.clear();
    for (uint32_t i = 0; i < proxies_.size(); ++i) {
        const Proxy& p = proxies_[i];
        if (!p.trigger || !p.inGrid) continue;
        if (++stamp_ == 0) {
            for (Proxy& q : proxies_)
                q.stamp = 0;
            stamp_ = 1;
        }
        const SceneObject* self = &p.collider->object();
        for (int cy = p.cy0; cy <= p.cy1; ++cy)
            for (int cx = p.cx0; cx <= p.cx1; ++cx) {
                size_t cell = static_cast<size_t>(cy) * static_cast<size_t>(cols_) + static_cast<size_t>(cx);
                for (uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
                    uint32_t entryBits = At(k).bits;
                    if (entryBits == kBlankBits) break;  // blanks only follow
                    uint32_t j = entryBits >> 2;
                    Proxy& q = proxies_[j];
                    if (j == i || q.stamp == stamp_) continue;
                    q.stamp = stamp_;
                    // An object's own colliders never touch each other.
                    if (&q.collider->object() == self) continue;
                    if (!Overlaps(p.geom, p.circle, q.geom, q.circle)) continue;
                    uint64_t a = Key(p.collider->handle()), b = Key(q.collider->handle());
                    current_.emplace_back(std::min(a, b), std::max(a, b));
                }
            }
    }
    std::sort(current_.begin(), current_.end(), LessPair);
    current_.erase(std::unique(current_.begin(), current_.end()), current_.end());
    enters_.clear();
    for (const auto& pair : current_)
        if (!std::binary_search(touching_.begin(), touching_.end(), pair, LessPair)) enters_.push_back(pair);
    touching_.swap(current_);

    auto handleOf = [](uint64_t key) {
        return Handle{static_cast<uint32_t>(key >> 32), static_cast<uint32_t>(key)};
    };
    auto deliver = [](Handle selfH, Handle otherH) {
        auto* self = dynamic_cast<Collider2D*>(static_cast<Component*>(EntityTable::Get(selfH)));
        if (!self) return;
        SceneObject& obj = self->object();
        Handle objH = obj.handle();
        for (size_t k = 0; k < obj.components().size(); ++k) {
            // A handler may deactivate or destroy either side; look both up again each time.
            auto* other = static_cast<Collider2D*>(static_cast<Component*>(EntityTable::Get(otherH)));
            if (!other || !EntityTable::Get(objH)) return;
            auto* b = dynamic_cast<Behaviour*>(obj.components()[k].get());
            if (b && b->isActiveAndEnabled()) b->OnTriggerEnter2D(*other);
        }
    };
    for (const auto& [a, b] : enters_) {
        deliver(handleOf(a), handleOf(b));
        deliver(handleOf(b), handleOf(a));
    }
}

// ---- the facade -------------------------------------------------------------------------------

namespace Physics2D {

namespace {
PhysicsScene2D* Scene() {
    World* w = World::Current();
    return w ? &w->Service<PhysicsScene2D>() : nullptr;
}
}  // namespace

RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance, LayerMaskBits layerMask) {
    PhysicsScene2D* s = Scene();
    return s ? s->Raycast(origin, direction, distance, layerMask) : RaycastHit2D{};
}
RaycastHit2D CircleCast(Vec2 origin, float radius, Vec2 direction, float distance, LayerMaskBits layerMask) {
    PhysicsScene2D* s = Scene();
    return s ? s->CircleCast(origin, radius, direction, distance, layerMask) : RaycastHit2D{};
}
int RaycastAll(Vec2 origin, Vec2 direction, float distance, LayerMaskBits layerMask,
               std::span<RaycastHit2D> results) {
    PhysicsScene2D* s = Scene();
    return s ? s->RaycastAll(origin, direction, distance, layerMask, results) : 0;
}
int CircleCastAll(Vec2 origin, float radius, Vec2 direction, float distance, LayerMaskBits layerMask,
                  std::span<RaycastHit2D> results) {
    PhysicsScene2D* s = Scene();
    return s ? s->CircleCastAll(origin, radius, direction, distance, layerMask, results) : 0;
}
void RaycastAll(Vec2 origin, Vec2 direction, float distance, LayerMaskBits layerMask,
                std::vector<RaycastHit2D>& results) {
    results.clear();
    if (PhysicsScene2D* s = Scene()) s->RaycastAll(origin, direction, distance, layerMask, results);
}
void CircleCastAll(Vec2 origin, float radius, Vec2 direction, float distance, LayerMaskBits layerMask,
                   std::vector<RaycastHit2D>& results) {
    results.clear();
    if (PhysicsScene2D* s = Scene())
        s->CircleCastAll(origin, radius, direction, distance, layerMask, results);
}
void SyncTransforms() {
    if (PhysicsScene2D* s = Scene()) s->SyncTransforms();
}

}  // namespace Physics2D

}  // namespace dm
