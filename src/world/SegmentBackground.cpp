/*
 * Hands out pieces of one template from a last-in first-out free list, and makes a new one only
 * when that list yields none.
 */
#include "world/SegmentBackground.h"

#include "platform/scene/World.h"

namespace dm {

SceneObject* SegmentBackground::Spawn(SceneObject* parent, Vec3 last) {
    SceneObject* piece = nullptr;
    // Entries whose piece no longer exists read as null and are dropped.
    while (!piece && !inactives.empty()) {
        piece = inactives.back().get();
        inactives.pop_back();
    }
    if (!piece) {
        const SceneObject* tpl = segment.get();
        World& w = parent->world();
        piece = tpl ? w.Instantiate(*tpl, Vec3{0, 0, 0}, Quat::Identity()) : w.CreateObject("Segment");
        piece->AddComponent<SegmentIdentify>()->element = this;
        // The template's own turn and scale hold inside the strip.
        piece->SetParent(parent, false);
    }
    // With last.x 10 and halfWidth 4, the centre lands at 14.
    piece->localPosition = Vec3{last.x + halfWidth, last.y, 0};
    piece->SetActive(true);
    return piece;
}

void SegmentBackground::Despawn(SceneObject* piece) {
    piece->SetActive(false);
    inactives.push_back(piece);
}

}  // namespace dm
