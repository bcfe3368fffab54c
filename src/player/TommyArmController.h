#pragma once
// One drawn arm of the hero: its pose follows the weapon held (one hand or two), and at death it lets
// go of what it holds (the weapons are its children).

#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Object.h"
#include "platform/scene/Runtime.h"

namespace dm {

class TommyArmController : public Behaviour {
    DM_KIND(TommyArmController)
public:
    const Sprite* spriteOnHandWp = nullptr;
    const Sprite* spriteTwoHandWp = nullptr;
    Runtime<Ref<SpriteRenderer>> sprHand;

    static void Describe(auto& kind) {
        kind.Field("spriteOnHandWp", &TommyArmController::spriteOnHandWp)
            .Field("spriteTwoHandWp", &TommyArmController::spriteTwoHandWp);
    }

    void ChangeToOneHand() { Draw(spriteOnHandWp); }
    void ChangeToTwoHand() { Draw(spriteTwoHandWp); }
    void HandDead();

    void Awake() override { sprHand = object().GetComponent<SpriteRenderer>(); }

private:
    void Draw(const Sprite* s);
};

}  // namespace dm
