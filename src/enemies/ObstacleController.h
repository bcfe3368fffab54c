#pragma once
// A breakable thing on the street: boxes, machines, props and the defence fence. It takes damage
// like a zombie, shows each hit, and when destroyed explodes, may leave a coin or cash, and reports
// to the mission when it was the mission's target (or fails a defence mission when it was the fence).

#include <cstdint>

#include "core/ITakeDamage.h"
#include "platform/animation/Animation.h"
#include "platform/content/EnumNames.h"
#include "platform/scene/Object.h"
#include "player/HealthController.h"

namespace dm {

class ObstacleController : public Behaviour, public ITakeDamage {
    DM_KIND(ObstacleController)
public:
    enum class ObstacleType : int32_t {
        GAS_BOX = 0,
        MACHINE = 1,
        RED_BOX = 2,
        GREEN_BOX = 3,
        WOOD_BOX = 4,
        TNT_BOX = 5,
        FENCE = 6,
        CONE_PROP = 7,
    };

    static constexpr int kCashChances = 10;  // one draw in ten leaves cash
    static constexpr int kCashDraw = 5;

    Ref<SceneObject> templatesFxExplosion;
    Ref<SceneObject> templatesFxGetDamage;  // shown on each hit of wooden and TNT boxes and the fence
    Ref<HealthController> healthController;
    Ref<Animation> animGetHit;
    ObstacleType _obstacleType = ObstacleType::GAS_BOX;
    Ref<SceneObject> coinTemplate;  // left by a machine
    Ref<SceneObject> cashTemplate;  // left by chance

    static void Describe(auto& kind) {
        kind.Template("templatesFxExplosion", &ObstacleController::templatesFxExplosion)
            .Template("templatesFxGetDamage", &ObstacleController::templatesFxGetDamage)
            .Field("_obstacleType", &ObstacleController::_obstacleType)
            .Template("coinTemplate", &ObstacleController::coinTemplate)
            .Template("cashTemplate", &ObstacleController::cashTemplate);
    }

    void GetDamage(int damage, Vec3 postionGetDamage) override;
    void ActionGetDamage();
    void ActionExplosion();

    void Awake() override;
};

inline EnumNames<ObstacleController::ObstacleType> NamesOf(ObstacleController::ObstacleType) {
    using T = ObstacleController::ObstacleType;
    return {"ObstacleType",
            {{"GAS_BOX", T::GAS_BOX},
             {"MACHINE", T::MACHINE},
             {"RED_BOX", T::RED_BOX},
             {"GREEN_BOX", T::GREEN_BOX},
             {"WOOD_BOX", T::WOOD_BOX},
             {"TNT_BOX", T::TNT_BOX},
             {"FENCE", T::FENCE},
             {"CONE_PROP", T::CONE_PROP}}};
}

}  // namespace dm
