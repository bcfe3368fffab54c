/*
 * Turns an enum value into the animator integer of the same name and sets it; a value outside the
 * enum yields an empty name and sets nothing.
 */
#include "core/AnimatorParams.h"

#include "platform/animation/Animator.h"

namespace dm {

std::string_view AnimatorParams::Name(AnimaParam animParam) {
    switch (animParam) {
        case AnimaParam::Random:
            return "Random";
        case AnimaParam::SelectWeapon:
            return "SelectWeapon";
    }
    return {};
}

void AnimatorParams::SetTriggetStateTransition(Animator& animator, AnimaParam animParam, int value) {
    std::string_view name = Name(animParam);
    if (!name.empty()) animator.SetInteger(name, value);
}

}  // namespace dm
