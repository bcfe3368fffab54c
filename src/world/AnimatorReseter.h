#pragma once
// Puts an animated pooled object back in its authored pose when it is put away, so that its next use
// starts clean even if it went away in the middle of an animation.

#include <vector>

#include "platform/scene/Object.h"

namespace dm {

class AnimatorReseter : public Behaviour {
    DM_KIND(AnimatorReseter)
public:
    std::vector<Ref<SceneObject>> spriteChildTrans;  // every descendant, in hierarchy order
    std::vector<Vec3> posReset;                      // each one's authored local position
    std::vector<Vec3> rotReset;                      // and local rotation, Euler degrees

    AnimatorReseter() = default;
    // A copy records its own tree when it is created.
    AnimatorReseter(const AnimatorReseter& o) : Behaviour(o) {}

    void Awake() override;
    void OnDisable() override;
};

}  // namespace dm
