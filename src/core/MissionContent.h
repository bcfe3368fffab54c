#pragma once
// Each mission brings its own street: a template per mission holds its spawner with the waves and
// their weights, its obstacles and targets, and its fences. The gameplay scene lists them all, and
// this puts the chosen mission's under its own object when the scene is created.

#include <vector>

#include "platform/scene/Object.h"

namespace dm {

class MissionContent : public Behaviour {
    DM_KIND(MissionContent)
public:
    std::vector<Ref<SceneObject>> missions;  // templates, for mission 1 first
    Ref<SceneObject> content;                // the copy made for this mission; none outside 1 to 18

    static void Describe(auto& kind) { kind.Templates("missions", &MissionContent::missions); }

    void Awake() override;
};

}  // namespace dm
