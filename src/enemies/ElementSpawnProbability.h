#pragma once
// One weighted entry of a spawner's list: the template enters the draw list `probability` times.
// Content files write it {"templateZombie": "Skeleton", "probability": 3}.

#include <optional>
#include <string>

#include "platform/content/ContentRegistry.h"
#include "platform/scene/Object.h"

namespace dm {

struct ElementSpawnProbability {
    Ref<SceneObject> templateZombie;
    int probability = 0;  // 0 or less leaves the template out
};

struct ElementSpawnProbabilityCodec {
    using Value = ElementSpawnProbability;
    static std::optional<Maker<ElementSpawnProbability>> Read(const Json& j, ReadContext& cx,
                                                              const std::string& p);
};

template <>
struct DefaultCodecFor<ElementSpawnProbability> {
    using type = ElementSpawnProbabilityCodec;
};

}  // namespace dm
