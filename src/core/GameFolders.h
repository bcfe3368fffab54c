#pragma once
// Where this run keeps its save and its screenshots, and what the player must be told about the
// save when the front end first shows (what the save said at start: moved aside, read-only, a damaged
// log kept as a copy). The executable fills it in; the settings panel and the front end read it.

#include <string>
#include <vector>

#include "platform/scene/World.h"

namespace dm {

class SqlitePrefStore;

class GameFolders final : public WorldService {
public:
    explicit GameFolders(World&) {}

    std::string savePath;       // empty: the save lives in memory only
    std::string screenshotDir;  // empty: no window, no F12 pictures

    // Where the save is, and what the player must hear about it: moved aside, or not kept at all.
    void TellAbout(const SqlitePrefStore& save);
    void AddNotice(std::string text) { notices_.push_back(std::move(text)); }
    // The notices not yet shown, once.
    std::vector<std::string> TakeNotices() { return std::exchange(notices_, {}); }

private:
    std::vector<std::string> notices_;
};

}  // namespace dm
