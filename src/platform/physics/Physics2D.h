#pragma once
// 2D physics queries: ray casts and circle casts against a layer mask, first hit or all hits, and
// trigger contacts raised after the late tick.
//
// Each world has one PhysicsScene2D (World::Service<PhysicsScene2D>()); Physics2D is the static
// facade that works in World::Current().
//
// Rules every query follows:
//  - a query that starts inside a collider reports it at distance 0, with the point at the origin and
//    the normal against the direction of travel; a circle that overlaps a collider at the start, its
//    centre outside it, is reported at distance 0 with the collider's point nearest the centre and
//    the normal from there towards the centre;
//  - distance 0 (or a zero direction) makes the cast an overlap test at the origin;
//  - triggers are hit like any other collider unless queriesHitTriggers is switched off;
//  - all-hits forms are ordered by distance, nearest first; equal distances go by collider order;
//  - a hit's object is the collider's own object (a child's collider reports the child).
//
// Trigger contacts: after the late ticks, every pair of colliders on different objects that has
// started to overlap (touching counts), at least one of them a trigger, raises OnTriggerEnter2D on
// the enabled behaviours of both objects, each given the other's collider. The pair is raised once and
// remembered until the two separate or one of them is disabled.
//
// Queries see colliders where they were at the scene's last refresh. The scene refreshes before the
// first query after the input hook, after the animator hook (so the late ticks see what the per-frame
// ticks moved) and before trigger contacts; Collider2D::SyncTransform or SyncTransforms refresh at
// once, and autoSyncTransforms refreshes before every query (exact, but costs a pass over all colliders).
//
// Inside, one file a piece: PhysicsGrid.cpp (the broad phase), PhysicsCast.cpp (rays and circles in
// any direction, first and all hits), PhysicsAxisRay.cpp (the short rays along an axis that movers and
// bullets cast), PhysicsOverlap.cpp (circles with no length), PhysicsTriggers.cpp (trigger contacts),
// and PhysicsLocal.h for what they share.

#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/Math.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Layers.h"
#include "platform/scene/Handle.h"
#include "platform/scene/World.h"

namespace dm {

inline constexpr LayerMaskBits kAllLayers = ~LayerMaskBits{0};
inline constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();

struct RaycastHit2D {
    Vec2 point;          // where the cast met the collider
    Vec2 normal;         // surface normal at the point
    float distance = 0;  // from the origin along the direction (the circle's centre for circle casts)
    Ref<Collider2D> collider;

    // False for "no hit", and once the collider is gone.
    explicit operator bool() const { return collider.get() != nullptr; }
    SceneObject* object() const {
        Collider2D* c = collider.get();
        return c ? &c->object() : nullptr;
    }
    std::string_view tag() const {
        Collider2D* c = collider.get();
        return c ? std::string_view(c->object().tag) : std::string_view{};
    }
};

// What a mover's ray met (PhysicsScene2D::MoverRaycast), and whether that was the second cast.
struct MoverHit {
    RaycastHit2D hit;
    bool restarted = false;
};

class PhysicsScene2D final : public WorldService, public FrameHook {
public:
    explicit PhysicsScene2D(World& world);
    ~PhysicsScene2D() override;
    PhysicsScene2D(const PhysicsScene2D&) = delete;
    PhysicsScene2D& operator=(const PhysicsScene2D&) = delete;

    // Settings.
    bool queriesHitTriggers = true;
    bool autoSyncTransforms = false;
    // Broad-phase cell edge in world units; grown automatically when the colliders spread very wide.
    float cellSize = 1.0f;

    RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance = kInfiniteDistance,
                         LayerMaskBits layerMask = kAllLayers);
    RaycastHit2D CircleCast(Vec2 origin, float radius, Vec2 direction, float distance = kInfiniteDistance,
                            LayerMaskBits layerMask = kAllLayers);
    // Writes the nearest hits into results, as many as fit; returns how many were written.
    int RaycastAll(Vec2 origin, Vec2 direction, float distance, LayerMaskBits layerMask,
                   std::span<RaycastHit2D> results);
    int CircleCastAll(Vec2 origin, float radius, Vec2 direction, float distance, LayerMaskBits layerMask,
                      std::span<RaycastHit2D> results);
    // Replaces the contents of results with every hit; reuses its capacity.
    void RaycastAll(Vec2 origin, Vec2 direction, float distance, LayerMaskBits layerMask,
                    std::vector<RaycastHit2D>& results);
    void CircleCastAll(Vec2 origin, float radius, Vec2 direction, float distance, LayerMaskBits layerMask,
                       std::vector<RaycastHit2D>& results);

    // A mover's ray, which starts inside the mover's own box when the mover's layer is in the mask:
    // the ray from origin, and when the first collider it meets is one of self's, the ray from
    // restart (on the same line, outside the box) for restartDistance instead. The same as those
    // two Raycast calls; but when the first starts in ownBox, short rays along an axis make both
    // casts in one walk of the grid.
    MoverHit MoverRaycast(Vec2 origin, Vec2 direction, float distance, Vec2 restart, float restartDistance,
                          LayerMaskBits layerMask, const SceneObject& self, const Collider2D* ownBox);

    // Re-reads every collider's transform now.
    void SyncTransforms();
    size_t colliderCount() const { return proxies_.size(); }

    void RunPhase(FramePhase phase) override;

private:
    friend class Collider2D;

    struct Proxy {
        Collider2D* collider;
        ColliderGeometry2D geom;
        LayerMaskBits layerBit;
        bool trigger;
        bool circle;
        bool inGrid;             // false for colliders with unusable geometry (not finite)
        int cx0, cy0, cx1, cy1;  // cells covered, inclusive
        uint32_t stamp;
    };
    // A collider's copy in one grid cell, so that a cell is scanned without leaving it.
    struct Entry {
        float minX, minY, maxX, maxY;
        LayerMaskBits layerBit;
        uint32_t bits;  // proxy index << 2 | circle << 1 | trigger
    };
    struct Candidate {
        float distance;
        uint32_t proxy;
        Vec2 point, normal;
    };
    struct Cast {
        Vec2 origin, dir, inv;  // inv: 1 / dir per axis, huge where dir is 0
        float length;
        float radius;
        LayerMaskBits mask;
        uint32_t excludeBits;  // Entry::bits flags that rule an entry out
    };
    using Pair = std::pair<uint64_t, uint64_t>;  // two collider handles as keys, smaller first

    void Add(Collider2D& c);
    void Remove(Collider2D& c);
    void SyncOne(uint32_t index);
    void Refresh() {
        if (stale_ || gridDirty_ || autoSyncTransforms) SyncTransforms();
    }
    void Rebuild();
    bool CellRange(const ColliderGeometry2D& g, int& x0, int& y0, int& x1, int& y1) const;
    bool MakeCast(Vec2 origin, float radius, Vec2 direction, float distance, LayerMaskBits mask,
                  Cast& cast) const;
    bool TestEntry(const Cast& c, const Entry& e, Candidate& out) const;
    float EntryDistance(const Cast& c, const Entry& e) const;
    template <class Visit>
    void WalkRay(const Cast& c, Visit&& visit) const;
    template <class Visit>
    void WalkArea(const Cast& c, Visit&& visit) const;
    template <class Test>
    bool FirstHitWith(const Cast& c, Candidate& best, Test&& test) const;
    bool FirstHit(const Cast& c, Candidate& best) const;
    struct AxisRay {
        float u;  // the origin along the ray's axis
        float length;
    };
    bool IsShortAxisRay(Vec2 origin, Vec2 direction, float distance, int& axis) const;
    bool FirstRayHit(Vec2 origin, Vec2 direction, float distance, LayerMaskBits layerMask,
                     Candidate& best) const;
    template <int K>
    void ShortAxisRays(const AxisRay (&rays)[K], float v, int axis, float sign, LayerMaskBits mask,
                       Candidate (&best)[K], bool (&found)[K]) const;
    bool Overlap(Vec2 origin, float radius, LayerMaskBits mask, Candidate& best) const;
    void AllHits(const Cast& c);  // fills scratch_, sorted
    RaycastHit2D ToHit(const Candidate& c) const;
    void RaiseTriggerContacts();

    World& world_;
    std::vector<Proxy> proxies_;
    bool stale_ = true;
    bool gridDirty_ = true;

    // Uniform grid over the colliders' bounds; cells stored back to back (cellStart_ has one more).
    float originX_ = 0, originY_ = 0, cell_ = 1, invCell_ = 1;
    float colsF_ = 0, rowsF_ = 0;  // cols_ and rows_ as floats, for tests before any conversion
    // The same by axis (0: x, 1: y), so that a ray along either axis takes one path.
    float start_[2] = {0, 0}, cellsF_[2] = {0, 0};
    size_t stride_[2] = {1, 0};
    bool hasCircles_ = false;
    int cols_ = 0, rows_ = 0;
    std::vector<uint32_t> cellStart_;
    // Entries kept four to a block, field by field, so that one ray tests four at once:
    // coord holds min x, min y, max x, max y, four of each.
    static constexpr int kMinX = 0, kMinY = 4, kMaxX = 8, kMaxY = 12;
    struct alignas(16) Block {
        float coord[16];
        LayerMaskBits layerBit[4];
        uint32_t bits[4];
    };
    std::vector<Block> blocks_;
    Entry At(uint32_t k) const {
        const Block& b = blocks_[k >> 2];
        uint32_t l = k & 3;
        return {b.coord[kMinX + l], b.coord[kMinY + l], b.coord[kMaxX + l],
                b.coord[kMaxY + l], b.layerBit[l],      b.bits[l]};
    }
    void Put(uint32_t k, const Entry& e) {
        Block& b = blocks_[k >> 2];
        uint32_t l = k & 3;
        b.coord[kMinX + l] = e.minX;
        b.coord[kMinY + l] = e.minY;
        b.coord[kMaxX + l] = e.maxX;
        b.coord[kMaxY + l] = e.maxY;
        b.layerBit[l] = e.layerBit;
        b.bits[l] = e.bits;
    }
    std::vector<uint32_t> fill_;

    uint32_t stamp_ = 0;
    std::vector<Candidate> scratch_;

    std::vector<Pair> touching_, current_;
    std::vector<Pair> enters_;
};

// The queries in World::Current(); with no current world every query finds nothing.
namespace Physics2D {
RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance = kInfiniteDistance,
                     LayerMaskBits layerMask = kAllLayers);
RaycastHit2D CircleCast(Vec2 origin, float radius, Vec2 direction, float distance = kInfiniteDistance,
                        LayerMaskBits layerMask = kAllLayers);
int RaycastAll(Vec2 origin, Vec2 direction, float distance, LayerMaskBits layerMask,
               std::span<RaycastHit2D> results);
int CircleCastAll(Vec2 origin, float radius, Vec2 direction, float distance, LayerMaskBits layerMask,
                  std::span<RaycastHit2D> results);
void RaycastAll(Vec2 origin, Vec2 direction, float distance, LayerMaskBits layerMask,
                std::vector<RaycastHit2D>& results);
void CircleCastAll(Vec2 origin, float radius, Vec2 direction, float distance, LayerMaskBits layerMask,
                   std::vector<RaycastHit2D>& results);
void SyncTransforms();
}  // namespace Physics2D

}  // namespace dm
