/*
 * Builds one piece kind per picture when the object is created; the base class then lays and
 * recycles the pieces.
 */
#include "world/AutoGenerateBackground.h"

namespace dm {

void AutoGenerateBackground::Awake() {
    BeginStrip();
    elements.clear();
    for (const Sprite* s : sprites) {
        auto kind = std::make_unique<ElementBackground>();
        kind->sprite = s;
        // A picture 4 units wide gives 2; a missing one gives a piece of no width.
        kind->halfWidth = s ? s->size().x * 0.5f : 0.0f;
        kind->sortingLayer = sortLayerIndex;
        elements.push_back(std::move(kind));
    }
}

}  // namespace dm
