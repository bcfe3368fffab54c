#pragma once
// Animator integer parameters that state hooks set by an enum whose member names are the
// parameter names.

#include <string_view>

namespace dm {

class Animator;

class AnimatorParams {
public:
    AnimatorParams() = delete;

    enum class AnimaParam { Random = 0, SelectWeapon = 1 };

    // The parameter name of a member: its own name.
    static std::string_view Name(AnimaParam animParam);
    static void SetTriggetStateTransition(Animator& animator, AnimaParam animParam, int value);
};

}  // namespace dm
