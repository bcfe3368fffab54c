#pragma once
// The extraction: when its object first becomes active the helicopter takes the hero off the street
// and records the mission as completed; its departure animation then calls GenBomb and, at the end,
// ShowMissionComplete, the only way a won mission reaches the result panel.

#include "platform/physics/Layers.h"
#include "platform/scene/Object.h"

namespace dm {

class Helicopter : public Behaviour {
    DM_KIND(Helicopter)
public:
    static constexpr const char* kPlayerLayer = "BodyPlayer";
    static constexpr const char* kLeaveBool = "Leave";
    // Bombs land within this box below the pick-up point, in world units.
    static constexpr float kBombSpreadX = 8;
    static constexpr float kBombDropY = 8;

    Ref<SceneObject> pickUpPoint;
    LayerMaskBits layerPlayer = 0;
    bool hasPickUp = false;
    Ref<SceneObject> bomb;  // template
    int bombTotal = 0;

    void PickUpPlayer();
    void GenBomb();
    void ShowMissionComplete();

    static void Describe(auto& kind) {
        kind.Field("pickUpPoint", &Helicopter::pickUpPoint)
            .Template("bomb", &Helicopter::bomb)
            .Field("bombTotal", &Helicopter::bombTotal)
            .Op("PickUpPlayer", &Helicopter::PickUpPlayer)
            .Op("GenBomb", &Helicopter::GenBomb)
            .Op("ShowMissionComplete", &Helicopter::ShowMissionComplete);
    }

    // The pick-up runs on the first tick after the object is shown, so enemies that die in the tick
    // that met the goal are still counted.
    void Start() override;
};

}  // namespace dm
