#pragma once
// Puts an animated pooled object back in its authored pose when it is put away, so that its next use
// starts clean even if it went away in the middle of an animation.

#include <vector>

#include "platform/scene/Object.h"

namespace dm {

class AnimatorReseter : public Behaviour {
    DM_KIND(AnimatorReseter)
public:
    // A copy records its own tree when it is created.
    Runtime<std::vector<Ref<SceneObject>>> spriteChildTrans;  // every descendant, in hierarchy order
    Runtime<std::vector<Vec3>> posReset;                      // each one's authored local position
    Runtime<std::vector<Vec3>> rotReset;                      // and local rotation, Euler degrees

    void Awake() override;
    void OnDisable() override;
};

}  // namespace dm
