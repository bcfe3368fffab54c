#include "platform/animation/AnimationSystem.h"

#include "platform/animation/Animation.h"
#include "platform/animation/Animator.h"

namespace dm {

AnimationSystem::AnimationSystem(World& world) : world_(world) {
    world_.AddHook(this);
}

AnimationSystem::~AnimationSystem() {
    world_.RemoveHook(this);
}

void AnimationSystem::Add(Animator& animator) {
    animators_.push_back(&animator);
}
void AnimationSystem::Add(Animation& player) {
    players_.push_back(&player);
}

void AnimationSystem::RunPhase(FramePhase phase) {
    if (phase != FramePhase::Animate) return;
    const Time& time = world_.time();
    for (size_t i = 0, n = animators_.size(); i < n; ++i) {
        Animator* a = animators_[i].get();
        if (!a || !a->isActiveAndEnabled()) continue;
        float dt =
            a->updateMode == AnimatorUpdateMode::UnscaledTime ? time.unscaledDeltaTime : time.deltaTime;
        // Frozen while game time stands still: no time passes, no hooks, no transitions.
        if (dt > 0) a->Evaluate(dt);
    }
    for (size_t i = 0, n = players_.size(); i < n; ++i) {
        Animation* p = players_[i].get();
        if (p && p->isActiveAndEnabled() && time.deltaTime > 0) p->Evaluate(time.deltaTime);
    }
    // Drops the entries that are gone or switched off; they come back through Add when enabled again.
    auto gone = [](const auto& ref) {
        auto* t = ref.get();
        if (t && t->isActiveAndEnabled()) return false;
        if (t) t->registered_ = false;
        return true;
    };
    std::erase_if(animators_, gone);
    std::erase_if(players_, gone);
}

}  // namespace dm
