/*
 * Chooses one integer on state entry and hands it to the animator.
 */
#include "player/SetStateSMB.h"

#include <algorithm>
#include <climits>

#include "platform/animation/Animator.h"
#include "platform/scene/World.h"

namespace dm {

void SetStateSMB::OnStateEnter(Animator& animator, const AnimatorStateInfo&, int) {
    int value = weaponSelectIndex;
    if (animParam != AnimatorParams::AnimaParam::SelectWeapon) {
        // A count of 0 is treated as one variant, and the upper limit keeps variants + 1 from
        // overflowing. Three variants call Range(1, 4), whose upper end is excluded.
        const int variants = std::clamp(numberAnimationRandom, 1, INT_MAX - 1);
        value = animator.world().random().Range(1, variants + 1);
    }
    AnimatorParams::SetTriggetStateTransition(animator, animParam, value);
}

}  // namespace dm
