#pragma once
// The world's animation service: evaluates every live animator and clip player once per frame in
// FramePhase::Animate, in the order they were first enabled. Animators that are switched on during
// the walk start with the next frame.

#include <vector>

#include "platform/scene/Handle.h"
#include "platform/scene/World.h"

namespace dm {

class Animator;
class Animation;

class AnimationSystem final : public WorldService, public FrameHook {
public:
    explicit AnimationSystem(World& world);
    ~AnimationSystem() override;
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    void RunPhase(FramePhase phase) override;
    // Called by the components when they are enabled.
    void Add(Animator& animator);
    void Add(Animation& player);
    size_t animatorCount() const { return animators_.size(); }

private:
    World& world_;
    std::vector<Ref<Animator>> animators_;
    std::vector<Ref<Animation>> players_;
};

}  // namespace dm
