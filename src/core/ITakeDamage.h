#pragma once
// What takes damage: the hero, zombies and breakable obstacles. Bullets and blades look for it on
// the object they hit or its nearest ancestor that has one (FindDamageReceiver); damaging particles
// look on the hit object only.

#include "platform/base/Math.h"
#include "platform/scene/Object.h"

namespace dm {

class ITakeDamage {
public:
    // Takes damage hit points from a hit at postionGetDamage (z is 0 for hits found by 2D queries).
    virtual void GetDamage(int damage, Vec3 postionGetDamage) = 0;

protected:
    ~ITakeDamage() = default;
};

// The receiver on obj or on its nearest ancestor that has one; none if no one has.
inline ITakeDamage* FindDamageReceiver(SceneObject& obj) {
    return obj.GetComponentInParent<ITakeDamage>();
}

}  // namespace dm
