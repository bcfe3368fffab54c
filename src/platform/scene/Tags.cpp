#include "platform/scene/Tags.h"

#include <deque>

namespace dm {

namespace {
// A deque, so that names handed out by reference stay where they are as the table grows.
std::deque<std::string>& Names() {
    static std::deque<std::string> names{"Untagged"};
    return names;
}
}  // namespace

int Tags::Find(std::string_view name) {
    const auto& names = Names();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

int Tags::Id(std::string_view name) {
    int id = Find(name);
    if (id >= 0) return id;
    Names().emplace_back(name);
    return static_cast<int>(Names().size() - 1);
}

const std::string& Tags::Name(int id) {
    const auto& names = Names();
    return id >= 0 && static_cast<size_t>(id) < names.size() ? names[static_cast<size_t>(id)] : names[0];
}

}  // namespace dm
