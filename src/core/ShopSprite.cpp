#include "core/ShopSprite.h"

#include "platform/World.h"

namespace dm {

ShopSprite* ShopSprite::Instance() {
    ShopSprite* s = instance.get();
    return s && &s->world() == World::Current() ? s : nullptr;
}

void ShopSprite::Awake() {
    ShopSprite* first = instance.get();
    if (first && first != this && &first->world() == &world()) {
        world().Destroy(&object());
        return;
    }
    instance = this;
    world().DontDestroyOnLoad(&object());
}

}  // namespace dm
