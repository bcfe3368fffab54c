#include "player/TommyArmController.h"

#include <vector>

namespace dm {

void TommyArmController::Draw(const Sprite* s) {
    // The inventory may equip before this arm's own creation hook has run.
    if (!sprHand) sprHand = object().GetComponent<SpriteRenderer>();
    if (SpriteRenderer* r = sprHand.get()) r->sprite = s;
}

void TommyArmController::HandDead() {
    // Gathered first: a weapon's disable hook may change the tree.
    std::vector<Ref<SceneObject>> held(object().children().begin(), object().children().end());
    for (auto& child : held)
        if (SceneObject* o = child.get()) o->SetActive(false);
}

}  // namespace dm
