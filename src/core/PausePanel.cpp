/*
 * Fills the pause panel from MissionManager's statics and finds the icon through MisionSprite by
 * the mission's target key. It all happens in OnEnable, so the mission has to be loaded before the
 * panel is first shown.
 */
#include "core/PausePanel.h"

#include <string>

#include "core/AudioManager.h"
#include "core/MisionSprite.h"
#include "core/MissionManager.h"
#include "platform/ui/Ui.h"

namespace dm {

void PausePanel::OnEnable() {
    if (filled_) return;
    filled_ = true;

    // Sits behind the same guard as the texts, so only the first pause switches this object off.
    if (AudioManager* audio = AudioManager::Instance())
        if (SceneObject* h = audio->hellicopter.get()) h->SetActive(false);

    const MissionData& m = MissionManager::missionData;
    if (Text* t = missionText.get()) t->text = m.shortDescription;
    if (Text* t = missionProgress.get())
        t->text =
            m.currentMissionType == MissionData::MISSION_TYPE::DESTROY_TARGET
                ? std::to_string(MissionManager::targetProgress) + "/" + std::to_string(m.missionTotalTarget)
                : std::string();
    if (Image* icon = targetIcon.get()) {
        const MisionSprite* table = MisionSprite::Instance();
        // Without a MisionSprite in the current world the icon is disabled too.
        icon->sprite = table ? table->GetMissionIcon(m.targetName) : nullptr;
        // A key without a picture (mission 15's "RED_BOXES") shows no icon rather than a blank box.
        icon->SetEnabled(icon->sprite != nullptr);
    }
}

}  // namespace dm
