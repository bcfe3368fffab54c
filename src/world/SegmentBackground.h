#pragma once
// Template pieces of a background strip: one kind per template, all of one common width.

#include <vector>

#include "platform/scene/Object.h"

namespace dm {

class SegmentBackground {
public:
    Ref<SceneObject> segment;  // the template
    float halfWidth = 0;
    std::vector<Ref<SceneObject>> inactives;  // free pieces, the most recently freed last

    // A live piece centred half a width right of the left edge last (local to parent).
    SceneObject* Spawn(SceneObject* parent, Vec3 last);
    void Despawn(SceneObject* piece);
};

// Names the kind a template piece belongs to.
class SegmentIdentify : public Component {
    DM_KIND(SegmentIdentify)
public:
    // A copied piece belongs to no generator's kind.
    Runtime<SegmentBackground*> element;
};

}  // namespace dm
