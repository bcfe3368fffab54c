/*
 * Keeps a dense array of proxies, each a snapshot of one collider's geometry, layer and trigger
 * flag, and copies those snapshots into the grid cells that queries scan. Add and Remove change
 * only the array and mark the grid dirty. SyncTransforms then compares every proxy with its
 * collider, patches entries whose cells are unchanged, and rebuilds at most once, after all
 * proxies are up to date. Entries refer to proxies by index, so array and grid must agree before a
 * query reads them.
 */
#include "platform/physics/PhysicsLocal.h"

namespace dm {

// The broad phase: a uniform grid over the colliders, rebuilt when they move across cells.

PhysicsScene2D::PhysicsScene2D(World& world) : world_(world) {
    world_.AddHook(this);
}

PhysicsScene2D::~PhysicsScene2D() {
    world_.RemoveHook(this);
    // A collider may outlive the scene, so each is detached: no scene, and the -1 that Add and
    // Remove read as not registered.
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
    // The last proxy fills the hole, which renumbers it: with four proxies, removing 1 moves 3
    // into slot 1. Grid entries still hold the old index, hence the dirty flag below.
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
    // A pending rebuild reads every proxy afresh, so the new snapshot is enough; the present cells
    // may also hold outdated indices.
    if (gridDirty_) return;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool usable = Finite(g) && CellRange(g, x0, y0, x1, y1);
    if (!usable && !p.inGrid) return;
    // A different set of cells changes how many entries each one holds, and cells are packed back
    // to back, so this cannot be patched in place.
    if (!usable || !p.inGrid || x0 != p.cx0 || y0 != p.cy0 || x1 != p.cx1 || y1 != p.cy1) {
        gridDirty_ = true;
        return;
    }
    // Still over the same cells (the usual case for a mover): update its copies in place.
    uint32_t bits = i << 2 | (p.circle ? kCircleBit : 0) | (trigger ? kTriggerBit : 0);
    for (int cy = y0; cy <= y1; ++cy)
        for (int cx = x0; cx <= x1; ++cx) {
            size_t cell = static_cast<size_t>(cy) * static_cast<size_t>(cols_) + static_cast<size_t>(cx);
            // A proxy has at most one entry per cell, so the search can stop at the first match.
            for (uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k)
                if (At(k).bits >> 2 == i) {
                    Put(k, {g.min.x, g.min.y, g.max.x, g.max.y, bit, bits});
                    break;
                }
        }
}

// Gives the inclusive range of cells under g, or returns false and leaves the outputs alone. The
// negated test also refuses NaN. Truncation equals rounding down because negatives are already
// refused: with origin -2 and cells of 1, a min.x of 3.5 becomes 5.5 and so column 5.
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
    // Inverted bounds: the first finite collider replaces both, and with none lo.x stays above
    // hi.x, which the test after the loop catches.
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
    // Doubles keep the span and the product from overflowing. A 1000 by 100 span with cells of 1
    // needs 1005 * 105 = 105525 cells, over the limit of 32768; doubling the cell to 2 gives 505 *
    // 55 = 27775, which fits.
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
    // Counts are stored one slot late, cell c in c + 1, so that the running sum further down can
    // turn them into start offsets in place.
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
        // Rounds up to whole blocks: 5 entries take 8 slots, and an empty cell still takes 4. The
        // count is read before the offset overwrites it.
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
    // One write cursor per cell, advanced as entries go in, while cellStart_ keeps the offsets
    // that queries need.
    fill_.assign(cellStart_.begin(), cellStart_.end() - 1);
    hasCircles_ = false;
    for (uint32_t i = 0; i < proxies_.size(); ++i) {
        const Proxy& p = proxies_[i];
        if (!p.inGrid) continue;
        hasCircles_ = hasCircles_ || p.circle;
        // The index sits above the two flags, so comparing bits compares indices first: proxy 5, a
        // circle and a trigger, gives 20 + 2 + 1 = 23. SyncOne must pack them the same way.
        uint32_t bits = i << 2 | (p.circle ? kCircleBit : 0) | (p.trigger ? kTriggerBit : 0);
        Entry e{p.geom.min.x, p.geom.min.y, p.geom.max.x, p.geom.max.y, p.layerBit, bits};
        for (int cy = p.cy0; cy <= p.cy1; ++cy)
            for (int cx = p.cx0; cx <= p.cx1; ++cx)
                Put(fill_[static_cast<size_t>(cy) * static_cast<size_t>(cols_) + static_cast<size_t>(cx)]++,
                    e);
    }
}

}  // namespace dm
