#include "core/MissionContent.h"

#include "core/PrefKeys.h"
#include "platform/save/PrefStore.h"
#include "platform/scene/World.h"

namespace dm {

void MissionContent::Awake() {
    // Read as the bootstrap reads it, so that neither depends on which of the two wakes first.
    const int mission = world().prefs().GetInt(PrefKeys::CurrentMission);
    if (mission < 1 || static_cast<size_t>(mission) > missions.size()) return;
    if (const SceneObject* tpl = missions[static_cast<size_t>(mission - 1)].get())
        content = world().Instantiate(*tpl, &object());
}

}  // namespace dm
