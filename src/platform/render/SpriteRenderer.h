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

protected:
    void JoinServices() final;
    void LeaveServices() final;

private:
    friend class RenderService;
    Runtime<int, -1> slot_;     // place in the render service's list while registered
    Runtime<uint32_t> serial_;  // tie-break between equal orders; 0 until first registered
};

}  // namespace dm
