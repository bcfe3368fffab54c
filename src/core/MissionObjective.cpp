/*
 * Rewrites both HUD texts from MissionManager's statics on each LateUpdate: 3 of 20 targets reads
 * "3/20", while missions of other types get an empty progress text.
 */
#include "core/MissionObjective.h"

#include <string>

#include "core/MissionManager.h"
#include "platform/ui/Ui.h"

namespace dm {

void MissionObjective::LateUpdate() {
    const MissionData& m = MissionManager::missionData;
    if (Text* t = objective.get()) t->text = m.shortDescription;
    if (Text* t = progress.get())
        t->text =
            m.currentMissionType == MissionData::MISSION_TYPE::DESTROY_TARGET
                ? std::to_string(MissionManager::targetProgress) + "/" + std::to_string(m.missionTotalTarget)
                : std::string();
}

}  // namespace dm
