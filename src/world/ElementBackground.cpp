/*
 * Spawn reuses the most recently freed piece that still exists, or builds one whose marker points
 * back to this kind; Despawn switches a piece off and stacks it for reuse.
 */
#include "world/ElementBackground.h"

#include "platform/render/SpriteRenderer.h"
#include "platform/scene/World.h"

namespace dm {

SceneObject* ElementBackground::Spawn(SceneObject* parent, Vec3 last) {
    SceneObject* piece = nullptr;
    // Entries whose object is gone read as null and are dropped here.
    while (!piece && !inactives.empty()) {
        piece = inactives.back().get();
        inactives.pop_back();
    }
    if (!piece) {
        World& w = parent->world();
        piece = w.CreateObject(sprite ? sprite->name : "Element", parent);
        auto* r = piece->AddComponent<SpriteRenderer>();
        r->sprite = sprite;
        r->sortingOrder = sortingLayer;
        piece->AddComponent<ElementIdentify>()->element = this;
    }
    // A left edge of 6 and a half width of 2 put the centre at 8.
    piece->localPosition = Vec3{last.x + halfWidth, last.y, 0};
    piece->SetActive(true);
    return piece;
}

void ElementBackground::Despawn(SceneObject* piece) {
    piece->SetActive(false);
    inactives.push_back(piece);
}

}  // namespace dm
