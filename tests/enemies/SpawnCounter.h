#pragma once
// A template marker for tests: every copy made from the template shares one count of how many
// times a copy was switched on (spawned from the pool), and remembers where it was last.

#include <memory>
#include <string>

#include "platform/scene/Object.h"
#include "platform/scene/World.h"

namespace dm::test {

class SpawnCounter : public Behaviour {
    DM_KIND(SpawnCounter)
public:
    std::shared_ptr<int> count = std::make_shared<int>(0);
    std::shared_ptr<Vec3> last = std::make_shared<Vec3>();

    void OnEnable() override {
        ++*count;
        *last = object().position();
    }
};

// A template whose spawns are counted.
inline SpawnCounter* CountedTemplate(World& w, const std::string& name) {
    return w.CreateTemplate(name)->AddComponent<SpawnCounter>();
}

}  // namespace dm::test
