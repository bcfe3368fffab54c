#pragma once
// Draws one sprite at its object's transform. Higher sorting orders are drawn later (on top); equal
// orders keep the order in which the renderers first appeared. Negative scale or a half turn about y
// (or x) mirrors the picture about the pivot, as flipX (flipY) does.

#include "platform/render/Sprite.h"
#include "platform/scene/Object.h"

namespace dm {

struct Bounds2 {
    Vec2 min, max;
    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
};

class SpriteRenderer : public Behaviour {
    DM_KIND(SpriteRenderer)
public:
    SpriteRenderer() = default;
    SpriteRenderer(const SpriteRenderer& o)
        : Behaviour(o),
          sprite(o.sprite),
          color(o.color),
          sortingOrder(o.sortingOrder),
          flipX(o.flipX),
          flipY(o.flipY) {}

    const Sprite* sprite = nullptr;
    Color color = Color::White();
    int sortingOrder = 0;
    bool flipX = false;
    bool flipY = false;

    static void Describe(auto& kind) {
        kind.Field("sprite", &SpriteRenderer::sprite)
            .Field("color", &SpriteRenderer::color)
            .Field("sortingOrder", &SpriteRenderer::sortingOrder)
            .Field("flipX", &SpriteRenderer::flipX)
            .Field("flipY", &SpriteRenderer::flipY);
    }

    // The picture's axis-aligned box in the world; empty at the object's position without a sprite.
    Bounds2 bounds() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderService;
    int slot_ = -1;        // place in the render service's list while registered
    uint32_t serial_ = 0;  // tie-break between equal orders; 0 until first registered
};

}  // namespace dm
