/*
 * Hands out the registered icon holder only while it belongs to the current world, otherwise null.
 */
#include "core/ShopSprite.h"

#include "platform/scene/SingleInstance.h"
#include "platform/scene/World.h"

namespace dm {

ShopSprite* ShopSprite::Instance() {
    ShopSprite* s = instance.get();
    return s && &s->world() == World::Current() ? s : nullptr;
}

void ShopSprite::Awake() {
    if (!KeepFirstInstance(*this, instance)) return;
}

}  // namespace dm
