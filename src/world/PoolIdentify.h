#pragma once
// The marker on every instance a pool makes: the pool it goes back to on Despawn.

#include <memory>

#include "platform/scene/Object.h"

namespace dm {

class Pool;

class PoolIdentify : public Component {
    DM_KIND(PoolIdentify)
public:
    // Weak: a destroyed pool reads as none, and its instances are then despawned as if unpooled.
    std::weak_ptr<Pool> pool;

    // True while the instance is in its pool's free stack. A copy of an instance belongs to the same
    // pool but is not in its free stack.
    bool inPool() const { return inPool_; }

private:
    friend class Pool;
    Runtime<bool> inPool_;
};

}  // namespace dm
