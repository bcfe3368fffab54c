/*
 * Reports trigger contacts once, when two colliders start to overlap. The input and animate phases
 * only mark the transforms stale; the trigger phase syncs them and then searches the grid cells
 * around each trigger. The pairs found are sorted and compared with those of the previous pass,
 * kept in touching_, and only new pairs reach the OnTriggerEnter2D handlers, on both sides. A pair
 * that parts and later meets again counts as new.
 */
#include "platform/physics/PhysicsLocal.h"

namespace dm {

namespace {

bool LessPair(const std::pair<uint64_t, uint64_t>& a, const std::pair<uint64_t, uint64_t>& b) {
    return a < b;
}
// Index in the high half, generation in the low: index 5, generation 2 gives 0x0000000500000002.
// handleOf below undoes it.
uint64_t Key(Handle h) {
    return uint64_t{h.index} << 32 | h.generation;
}

}  // namespace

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
        // A fresh stamp per trigger lets a collider that spans several cells be tested once. On
        // wrap to 0 the old stamps are wiped, or one could match by chance.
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
                    // Smaller key first, so two triggers that find each other give equal pairs and
                    // unique() drops one.
                    current_.emplace_back(std::min(a, b), std::max(a, b));
                }
            }
    }
    std::sort(current_.begin(), current_.end(), LessPair);
    current_.erase(std::unique(current_.begin(), current_.end()), current_.end());
    // The binary search needs touching_ sorted by the same LessPair. The swap comes before
    // delivery, so handlers run with the new state already stored.
    enters_.clear();
    for (const auto& pair : current_)
        if (!std::binary_search(touching_.begin(), touching_.end(), pair, LessPair)) enters_.push_back(pair);
    touching_.swap(current_);

    auto handleOf = [](uint64_t key) {
        return Handle{static_cast<uint32_t>(key >> 32), static_cast<uint32_t>(key)};
    };
    // Works from handles, since an earlier handler may have destroyed the collider; it then
    // returns without a call.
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

}  // namespace dm
