#pragma once
// Sprite pieces of a background strip: one kind per picture, each with its own stack of free pieces.

#include <vector>

#include "platform/render/Sprite.h"
#include "platform/scene/Object.h"

namespace dm {

class ElementBackground {
public:
    const Sprite* sprite = nullptr;
    float halfWidth = 0;
    std::vector<Ref<SceneObject>> inactives;  // free pieces, the most recently freed last
    int sortingLayer = 0;

    // A live piece centred half a width right of the left edge last (local to parent).
    SceneObject* Spawn(SceneObject* parent, Vec3 last);
    void Despawn(SceneObject* piece);
};

// Names the kind a sprite piece belongs to.
class ElementIdentify : public Component {
    DM_KIND(ElementIdentify)
public:
    // A copied piece belongs to no generator's kind.
    Runtime<ElementBackground*> element;
};

}  // namespace dm
