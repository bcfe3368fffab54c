/*
 * Turns a stored velocity into one collision-checked step per late tick. LateUpdate scales the
 * velocity by the frame time, and Move refreshes the ray origins, then lets the horizontal and the
 * vertical pass trim the same step before it is added to the position. Both passes share Pass,
 * which may run the other axis once more as a glide. Awake must come first, because it caches the
 * transform, the collider and the ray spacing.
 */
#include "player/CharacterPhysicController.h"

#include <cmath>

#include "core/TagManagers.h"
#include "platform/physics/Physics2D.h"
#include "platform/scene/World.h"

namespace dm {

void CharacterPhysicController::Awake() {
    handleCollisions_ = true;
    _transform = &object();
    _boxCollider = object().GetComponent<BoxCollider2D>();
    // The spacing is fixed from the collider and scale at creation.
    Vec2 size = _boxCollider ? _boxCollider->size : Vec2{};
    Vec3 scale = _transform->localScale;
    // Four rays leave three gaps between corners inset by the skin: at scale 1 a width of 1 gives
    // (1 - 0.04) / 3 = 0.32. The absolute value keeps the spacing positive when the character is
    // mirrored by a negative scale.
    _horizontalDistanceBetweenRays = (size.x * std::fabs(scale.x) - 2 * default_skinWidth) /
                                     static_cast<float>(default_numberVerticalRays - 1);
    _verticalDistanceBetweenRays = (size.y * std::fabs(scale.y) - 2 * default_skinWidth) /
                                   static_cast<float>(default_numberHorizontalRays - 1);
}

void CharacterPhysicController::LateUpdate() {
    Move(_velocity * world().time().deltaTime);
}

void CharacterPhysicController::Move(Vec2 deltaMovement) {
    if (handleCollisions_ && _boxCollider) {
        // The origins are world positions, so they go stale with every move and must be taken
        // again before any ray is cast.
        CaculateRayOrigins();
        if (std::fabs(deltaMovement.x) > 0.001f) MoveHorizontally(deltaMovement, false, false);
        // A glide in the horizontal pass may have made a vertical move.
        if (std::fabs(deltaMovement.y) > 0.001f) MoveVertically(deltaMovement, false, false);
    }
    // Other movers see the new place from the physics scene's next refresh, before trigger contacts:
    // syncing each mover at once would rebuild the broad phase whenever one crosses a cell.
    _transform->SetPosition(_transform->position() + Vec3{deltaMovement.x, deltaMovement.y, 0});
}

void CharacterPhysicController::CaculateRayOrigins() {
    Vec3 p = _transform->position();
    const BoxCollider2D& box = *_boxCollider;
    Vec2 size = box.size, offset = box.offset;
    Vec2 half = size / 2;
    float s = default_skinWidth;
    _raycastTopLeft = p + Vec3{offset.x - half.x + s, offset.y + half.y - s, 0};
    _raycastBottomRight = p + Vec3{offset.x + half.x - s, offset.y - half.y + s, 0};
    _raycastBottomLeft = p + Vec3{offset.x - half.x + s, offset.y - half.y + s, 0};
}

void CharacterPhysicController::MoveHorizontally(Vec2& deltaMovement, bool glide, bool isRightGlide) {
    // A glide can run on an axis whose own movement is zero, so its direction comes from the
    // caller and not from the sign of the step.
    Pass(true, deltaMovement, glide, glide ? isRightGlide : deltaMovement.x > 0);
}

void CharacterPhysicController::MoveVertically(Vec2& deltaMovement, bool glide, bool isUpGlide) {
    Pass(false, deltaMovement, glide, glide ? isUpGlide : deltaMovement.y > 0);
}

void CharacterPhysicController::Pass(bool horizontal, Vec2& deltaMovement, bool glide, bool positive) {
    const float s = default_skinWidth;
    const bool gliding = typeControl == TypeControl::GlideController;
    // A reference into the caller's step: what is trimmed here is what the next pass and the final
    // translation use.
    float& delta = horizontal ? deltaMovement.x : deltaMovement.y;
    const Vec2 dir = horizontal ? Vec2{positive ? 1.0f : -1.0f, 0} : Vec2{0, positive ? 1.0f : -1.0f};
    const Vec2 base = (horizontal ? (positive ? _raycastBottomRight : _raycastBottomLeft)
                                  : (positive ? _raycastTopLeft : _raycastBottomLeft))
                          .xy();
    const int rays = horizontal ? default_numberHorizontalRays : default_numberVerticalRays;
    const float spacing = horizontal ? _verticalDistanceBetweenRays : _horizontalDistanceBetweenRays;
    const float stopTolerance = s + (horizontal ? 0.00001f : 0.0001f);

    hitFirstRay = false;
    hitLastRay = false;
    // Rays start one skin width inside the box, so the skin is added to reach the full step beyond
    // its edge.
    float length = std::fabs(delta) + s;
    PhysicsScene2D& physics = world().Service<PhysicsScene2D>();
    const BoxCollider2D* box = _boxCollider.get();
    for (int i = 0; i < rays; ++i) {
        const float along = static_cast<float>(i) * spacing;
        Vec2 origin = horizontal ? Vec2{base.x, base.y + along} : Vec2{base.x + along, base.y};
        // A ray that starts in our own collider is cast again from just outside it.
        const float shift = positive ? s + 0.01f : -(s + 0.01f);
        Vec2 outside = origin;
        (horizontal ? outside.x : outside.y) = (horizontal ? base.x : base.y) + shift;
        MoverHit cast =
            physics.MoverRaycast(origin, dir, length, outside, length - s, layerInteract, object(), box);
        const RaycastHit2D& hit = cast.hit;
        if (!hit) continue;
        if (cast.restarted) origin = outside;
        if (gliding) {
            // In the gliding style an end ray that hits a non-enemy alone only marks a corner and
            // leaves the step as it is. A middle ray, or both end rays together, counts as a real
            // obstacle. An enemy blocks on whichever ray finds it, unless the remaining step is
            // under 0.01.
            if (hit.tag() != TagManagers::EnemyTag) {
                if (i == 0) {
                    if (!glide) hitFirstRay = true;
                    continue;
                }
                if (i == rays - 1) {
                    if (!glide) hitLastRay = true;
                    if (!hitFirstRay) continue;
                }
                hitObstacles = true;
            } else if (std::fabs(delta) < 0.01f) {
                continue;
            }
        }
        const float raw = horizontal ? hit.point.x - origin.x : hit.point.y - origin.y;
        // With a step of 0.1 to the right the ray is 0.12 long; a hit 0.07 from the origin leaves
        // a step of 0.05. The length then drops to 0.07, so later rays look only for something
        // nearer.
        delta = positive ? raw - s : raw + s;
        length = std::fabs(raw);
        if (length < stopTolerance) break;
    }

    // Just one end flag can be set here, since both together count as an obstacle. The glide casts
    // towards the touched side, where a hit at distance 0 becomes a step of 0.02 away from it. A
    // glide never starts another, so the nesting ends after one level.
    if (gliding && !glide && !hitObstacles) {
        // Slide off the corner that only an end ray touched.
        if (hitFirstRay || hitLastRay) {
            if (horizontal)
                MoveVertically(deltaMovement, true, hitLastRay && !hitFirstRay);
            else
                MoveHorizontally(deltaMovement, true, hitLastRay && !hitFirstRay);
        }
    }
    // Unlike the two end flags, this one is not reset at the start of a pass; left set, it would
    // keep the next pass from gliding.
    hitObstacles = false;
}

}  // namespace dm
