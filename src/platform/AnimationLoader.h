#pragma once
// Loads animation clips (content/clips/NAME.json) and animator controllers
// (content/animators/NAME.json) and keeps them by name. JSON with comments. A broken file gives one
// message naming the file, the place inside it (a JSON pointer) and what was expected; the files
// that load are kept.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AnimationClip.h"
#include "platform/AnimatorController.h"

namespace dm {

class AnimationLibrary {
public:
    // Loads root/clips/*.json, then root/animators/*.json (controllers name their clips). A missing
    // folder holds nothing; a missing root is an error. Returns the errors, one per broken file.
    std::vector<std::string> LoadDirectory(const std::filesystem::path& root);

    // One file's text; displayPath names it in the message. Returns "" when it loaded.
    // Custom clip properties and hook kinds must be registered first; clips before the
    // controllers that play them.
    std::string LoadClip(std::string_view name, std::string_view displayPath, std::string_view text);
    std::string LoadController(std::string_view name, std::string_view displayPath, std::string_view text);

    std::shared_ptr<const AnimationClip> FindClip(std::string_view name) const;
    std::shared_ptr<const AnimatorController> FindController(std::string_view name) const;
    void AddClip(std::shared_ptr<const AnimationClip> clip);
    void AddController(std::shared_ptr<const AnimatorController> controller);
    size_t clipCount() const { return clips_.size(); }
    size_t controllerCount() const { return controllers_.size(); }

private:
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> clips_;
    std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> controllers_;
};

}  // namespace dm
