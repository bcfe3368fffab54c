#pragma once
// The endless strip shared by both background generators: pieces of randomly chosen kinds are laid
// side by side to the right, one per frame until numberPreload are live, and the oldest piece is
// recycled into its kind's free stack once it lies far enough behind the camera.

#include <deque>
#include <memory>
#include <vector>

#include "platform/base/Math.h"
#include "platform/render/Camera.h"
#include "platform/scene/Object.h"
#include "platform/scene/World.h"

namespace dm {

// Kind is the piece kind (ElementBackground, SegmentBackground); Marker the component on each piece
// that names its kind.
template <class Kind, class Marker>
class BackgroundGenerator : public Behaviour {
public:
    Vec3 startPostion;  // local: the left edge of the first piece
    int numberPreload = 1;
    bool isRandom = false;  // a gap of 0 to 3 units after each piece
    float distanceDeActive = 20;
    // A copy starts with its own empty strip; its kinds are built when it is created.
    Runtime<std::deque<Ref<SceneObject>>> activeSprites;   // live pieces, leftmost first
    Runtime<std::vector<std::unique_ptr<Kind>>> elements;  // boxed, so that markers may point at them
    Vec3 lastPostion;                                      // local: the left edge of the next piece

    static constexpr float kMaxGap = 3;

    template <class K>
    static void DescribeStrip(K& kind) {
        kind.Field("startPostion", &BackgroundGenerator::startPostion)
            .Field("numberPreload", &BackgroundGenerator::numberPreload)
            .Field("isRandom", &BackgroundGenerator::isRandom)
            .Field("distanceDeActive", &BackgroundGenerator::distanceDeActive);
    }

    // Lays the next piece of this kind at the right end and moves the end on.
    SceneObject* SpawnElement(Kind& kind) {
        SceneObject* piece = kind.Spawn(&object(), lastPostion);
        float step = 2 * kind.halfWidth;
        if (isRandom) step += world().random().Range(0.0f, kMaxGap);
        lastPostion.x += step;
        return piece;
    }

    void Update() override {
        // Nothing to lay, or nothing to keep live: the strip stays as it is.
        if (elements.empty() || numberPreload <= 0) return;
        if (activeSprites.size() < static_cast<size_t>(numberPreload)) {
            const int k = world().random().Range(0, static_cast<int>(elements.size()));
            activeSprites.push_back(SpawnElement(*elements[static_cast<size_t>(k)]));
        }
        RecycleOldest();
    }

protected:
    void BeginStrip() {
        activeSprites.clear();
        lastPostion = startPostion;
    }

private:
    void RecycleOldest() {
        if (activeSprites.empty()) return;
        SceneObject* piece = activeSprites.front().get();
        if (!piece) {  // taken away by someone else
            activeSprites.pop_front();
            return;
        }
        const Camera* cam = Camera::main(world());
        if (!cam) return;
        if (!(piece->position().x < cam->object().position().x - distanceDeActive)) return;
        if (Marker* m = piece->GetComponent<Marker>(); m && m->element)
            m->element->Despawn(piece);
        else
            piece->SetActive(false);
        activeSprites.pop_front();
    }
};

}  // namespace dm
