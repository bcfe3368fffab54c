#pragma once
// The pause panel: the mission's objective, its progress and its icon, filled the first time the
// panel is shown in a mission (later pauses show the same texts).

#include "platform/scene/Object.h"

namespace dm {

class Text;
class Image;

class PausePanel : public Behaviour {
    DM_KIND(PausePanel)
public:
    Ref<Text> missionText;
    Ref<Text> missionProgress;
    Ref<Image> targetIcon;

    static void Describe(auto& kind) {
        kind.Field("missionText", &PausePanel::missionText)
            .Field("missionProgress", &PausePanel::missionProgress)
            .Field("targetIcon", &PausePanel::targetIcon);
    }

    void OnEnable() override;

private:
    bool filled_ = false;
};

}  // namespace dm
