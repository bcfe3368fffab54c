/*
 * A cast that finds nothing leaves the object on, so it tries again next frame until something is
 * hit.
 */
#include "weapons/MeleeWeapon.h"

#include "core/ITakeDamage.h"
#include "platform/physics/Physics2D.h"
#include "platform/scene/World.h"

namespace dm {

void MeleeWeapon::Update() {
    const Vec3 p = object().position();
    RaycastHit2D hit =
        world().Service<PhysicsScene2D>().CircleCast({p.x, p.y}, radius, {1, 0}, 0, layerCanDamage);
    SceneObject* target = hit.object();
    if (!target) return;
    if (ITakeDamage* receiver = FindDamageReceiver(*target))
        receiver->GetDamage(damage, {hit.point.x, hit.point.y, 0});
    // Also reached when the target has no damage receiver: such a collider uses up the attack.
    object().SetActive(false);
}

}  // namespace dm
