/*
 * Runs one cycle per enable: OnEnable raises the zombie and starts WaitDeactive, which ends the
 * cycle by despawning the hole. Since the hole is reused, only the hero lookup is left to Awake.
 */
#include "enemies/HoldSpawnZombie.h"

#include "core/AudioManager.h"
#include "core/TagManagers.h"
#include "platform/scene/World.h"
#include "world/SmartPool.h"
#include "world/SortingLayerBaseOnYAxis.h"

namespace dm {

void HoldSpawnZombie::Awake() {
    player = world().FindWithTag(TagManagers::PlayerTag);
}

void HoldSpawnZombie::OnEnable() {
    if (SceneObject* fx = fx_Shred.get()) fx->SetActive(true);
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayAudioZombieRise();
    const SceneObject* at = positionSpawn.get();
    const Vec3 p = at ? at->position() : object().position();
    SceneObject* z = SmartPool::Spawn(zombieTemplate.get(), p, Quat::Identity());
    zombie = z;
    if (z) {
        // A zombie at x = 2 with the hero at x = 5 gets x scale -1 and so faces right; with no
        // hero it keeps +1.
        const SceneObject* hero = player.get();
        const bool leftOfHero = hero && z->position().x < hero->position().x;
        z->localScale = leftOfHero ? Vec3{-1, 1, 1} : Vec3{1, 1, 1};
        // Drawn at the hole's depth until its rise is over.
        if (auto* sorter = z->GetComponent<SortingLayerBaseOnYAxis>())
            sorter->Initial(object().position().y, TypeSorting::Initial);
    }
    StartRoutine(WaitDeactive());
}

Routine HoldSpawnZombie::WaitDeactive() {
    co_await WaitSeconds(static_cast<double>(world().random().Range(kMinLifetime, kMaxLifetime)));
    SmartPool::Despawn(&object());
}

}  // namespace dm
