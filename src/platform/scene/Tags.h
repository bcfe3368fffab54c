#pragma once
// Tag names by number. Every name used gets a number on first use and keeps it for the whole run, so
// an object stores its tag as a number and the world files objects under it; "Untagged" is 0. Which
// names content may use is up to the settings file (the content loader checks them).

#include <string>
#include <string_view>

namespace dm {

class Tags {
public:
    static constexpr int kUntagged = 0;
    // The name's number, given now if it has none yet.
    static int Id(std::string_view name);
    // The name's number, or -1 if no object has ever been given it.
    static int Find(std::string_view name);
    static const std::string& Name(int id);
};

}  // namespace dm
