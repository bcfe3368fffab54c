/*
 * Hands a zombie over from its rise to its controller when the state ends.
 */
#include "enemies/SMBCreapUp.h"

#include "enemies/LittleZombieController.h"
#include "platform/animation/Animator.h"
#include "world/SortingLayerBaseOnYAxis.h"

namespace dm {

void SMBCreapUp::OnStateExit(Animator& animator, const AnimatorStateInfo&, int) {
    SceneObject& zombie = animator.object();
    zombie.SetParent(nullptr, true);
    // Replaces the depth of the hole, which HoldSpawnZombie gave the zombie when it spawned it.
    if (auto* sorting = zombie.GetComponent<SortingLayerBaseOnYAxis>())
        sorting->Initial(zombie.position().y, TypeSorting::Update);
    if (auto* z = zombie.GetComponent<LittleZombieController>()) z->EnemyStartChase();
}

}  // namespace dm
