#pragma once
// The HUD's objective line until the full HUD arrives: the mission's one-line objective and, for a
// mission that counts targets, how many of them are done.

#include "platform/scene/Handle.h"
#include "platform/scene/Object.h"

namespace dm {

class Text;

class MissionObjective : public Behaviour {
    DM_KIND(MissionObjective)
public:
    Ref<Text> objective;
    Ref<Text> progress;

    static void Describe(auto& kind) {
        kind.Field("objective", &MissionObjective::objective).Field("progress", &MissionObjective::progress);
    }

    void LateUpdate() override;
};

}  // namespace dm
