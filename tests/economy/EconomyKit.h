#pragma once
// Small economy worlds built in code, and a save that cannot keep a group of writes.

#include <functional>

#include "platform/save/MemoryPrefStore.h"

namespace dm::testkit {

// Every group fails as a full disk would make it fail: what it wrote is rolled back.
class FailingGroupsStore final : public MemoryPrefStore {
public:
    bool Group(const std::function<void()>& fn) override {
        auto before = values_;
        fn();
        values_ = std::move(before);
        ++failedGroups;
        return false;
    }
    int failedGroups = 0;
};

}  // namespace dm::testkit
