#pragma once
// The preference store: 32-bit integers by text key. A key never written reads 0. A write is durable
// when the call returns; reads are served from memory.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dm {

class PrefStore {
public:
    virtual ~PrefStore() = default;
    virtual int GetInt(std::string_view key) const = 0;
    virtual void SetInt(std::string_view key, int value) = 0;
    // Makes every write inside fn one all-or-nothing group (a purchase's price and goods).
    // Returns false when the group could not be saved; the values in memory are then rolled back.
    virtual bool Group(const std::function<void()>& fn) = 0;
    // What the player should be told about the save at start, one sentence each (it was moved aside,
    // progress cannot be kept and why); the log has them as errors too. None for a store in memory.
    virtual std::vector<std::string> StartupNotices() const { return {}; }
};

}  // namespace dm
