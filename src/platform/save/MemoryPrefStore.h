#pragma once
// The preference store kept in memory only, for tests and for runs that must not touch the disk.

#include <map>
#include <string>

#include "platform/save/PrefStore.h"

namespace dm {

class MemoryPrefStore : public PrefStore {
public:
    int GetInt(std::string_view key) const override {
        auto it = values_.find(key);
        return it == values_.end() ? 0 : it->second;
    }
    void SetInt(std::string_view key, int value) override {
        auto it = values_.find(key);
        if (it == values_.end())
            values_.emplace(std::string(key), value);
        else
            it->second = value;
    }
    bool Group(const std::function<void()>& fn) override {
        fn();
        return true;
    }
    const std::map<std::string, int, std::less<>>& values() const { return values_; }

protected:
    std::map<std::string, int, std::less<>> values_;
};

}  // namespace dm
