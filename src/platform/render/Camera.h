#pragma once
// The orthographic camera. It looks at its object's x and y; the view is 2 x orthographicSize world
// units tall and as wide as the screen's aspect makes it.
//
// Screen points are in pixels of the game's screen (the letterboxed area of the window), origin at the
// bottom-left corner, y up. A screen point's z is the distance in front of the camera.

#include "platform/scene/Object.h"

namespace dm {

class Camera : public Behaviour {
    DM_KIND(Camera)
public:
    float orthographicSize = 5;  // half the view's height in world units
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    static void Describe(auto& kind) {
        kind.Field("orthographicSize", &Camera::orthographicSize)
            .Field("backgroundColor", &Camera::backgroundColor);
    }

    // The screen's size; the render service keeps these up to date.
    int pixelWidth = 1280;
    int pixelHeight = 720;

    float aspect() const {
        return static_cast<float>(pixelWidth) / static_cast<float>(pixelHeight > 0 ? pixelHeight : 1);
    }
    float orthographicHalfWidth() const { return orthographicSize * aspect(); }
    // Screen pixels per world unit; 0 for a camera without a view.
    float pixelsPerUnit() const {
        return orthographicSize > 0 ? static_cast<float>(pixelHeight) / (2.0f * orthographicSize) : 0.0f;
    }
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;

    // The camera tagged "MainCamera" that is active and enabled, else the first such camera; null if none.
    static Camera* main(World& w);
    static Camera* main();  // in World::Current()

protected:
    void JoinServices() final;
    void LeaveServices() final;

private:
    friend class RenderService;
    Runtime<int, -1> slot_;
};

}  // namespace dm
