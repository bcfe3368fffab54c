/*
 * Each frame a zero-length circle cast gathers the colliders under the blade into a reused buffer.
 * Those not yet in the swing's list are hurt and added to it, and switching the object off empties
 * the list for the next swing.
 */
#include "weapons/MeeleeWeaponPlayer.h"

#include <algorithm>

#include "core/ITakeDamage.h"

namespace dm {

namespace {
// Room for a crowd at the blade without growing during play.
constexpr size_t kExpectedHits = 32;
}  // namespace

void MeeleeWeaponPlayer::Awake() {
    listObjectGetDamage.reserve(kExpectedHits);
    hits_.reserve(kExpectedHits);
}

bool MeeleeWeaponPlayer::AlreadyHit(const SceneObject* o) const {
    return std::any_of(listObjectGetDamage.begin(), listObjectGetDamage.end(),
                       [o](const Ref<SceneObject>& r) { return r.get() == o; });
}

void MeeleeWeaponPlayer::Update() {
    const Vec3 p = object().position();
    world().Service<PhysicsScene2D>().CircleCastAll({p.x, p.y}, radius, {1, 0}, 0, layerCanDamage, hits_);
    for (const RaycastHit2D& hit : hits_) {
        SceneObject* target = hit.object();
        if (!target || AlreadyHit(target)) continue;
        if (ITakeDamage* receiver = FindDamageReceiver(*target))
            receiver->GetDamage(damage, {hit.point.x, hit.point.y, 0});
        // Added even when no receiver was found, so the search for one is not repeated each frame.
        listObjectGetDamage.push_back(target);
    }
}

}  // namespace dm
