#pragma once
// The kinematic mover shared by the hero and every zombie. There is no gravity and no body: a
// character moves by the velocity its controller stores here, and short rays cast from just inside
// its box collider keep it out of other colliders before it is translated, once per frame in the
// late tick.

#include "platform/base/Math.h"
#include "platform/content/EnumNames.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Layers.h"
#include "platform/scene/Object.h"

namespace dm {

// The zero value is the gliding style.
enum class TypeControl : int { GlideController = 0, DefaultController = 1 };
inline EnumNames<TypeControl> NamesOf(TypeControl) {
    return {"TypeControl",
            {{"GlideController", TypeControl::GlideController},
             {"DefaultController", TypeControl::DefaultController}}};
}

class CharacterPhysicController : public Behaviour {
    DM_KIND(CharacterPhysicController)
public:
    LayerMaskBits layerInteract = 0;
    TypeControl typeControl = TypeControl::GlideController;

    static void Describe(auto& kind) {
        kind.Mask("layerInteract", &CharacterPhysicController::layerInteract)
            .Field("typeControl", &CharacterPhysicController::typeControl);
    }

    bool HandleCollisions() const { return handleCollisions_; }
    void SetHandleCollisions(bool on) { handleCollisions_ = on; }

    void SetHorizontalForce(float x) { _velocity.x = x; }
    void SetVerticalForce(float y) { _velocity.y = y; }
    Vec2 Velocity() const { return _velocity; }

    void CaculateRayOrigins();
    void MoveHorizontally(Vec2& deltaMovement, bool glide, bool isRightGlide);
    void MoveVertically(Vec2& deltaMovement, bool glide, bool isUpGlide);

    void Awake() override;
    void LateUpdate() override;

    // Pass bookkeeping, readable for tests and tools.
    bool hitObstacles = false;
    bool hitFirstRay = false;
    bool hitLastRay = false;
    Vec3 _raycastTopLeft, _raycastBottomRight, _raycastBottomLeft;
    float _verticalDistanceBetweenRays = 0;
    float _horizontalDistanceBetweenRays = 0;

private:
    void Move(Vec2 deltaMovement);
    // One pass along one axis: the horizontal pass when horizontal, else the vertical one.
    void Pass(bool horizontal, Vec2& deltaMovement, bool glide, bool positive);

    static constexpr float default_skinWidth = 0.02f;
    static constexpr int default_numberHorizontalRays = 3;
    static constexpr int default_numberVerticalRays = 4;

    bool handleCollisions_ = true;
    Vec2 _velocity;
    Runtime<SceneObject*> _transform;
    Ref<BoxCollider2D> _boxCollider;
};

}  // namespace dm
