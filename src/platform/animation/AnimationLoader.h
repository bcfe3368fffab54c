#pragma once
// Loads animation clips (content/clips/NAME.json) and animator controllers
// (content/animators/NAME.json) and keeps them by name. JSON with comments. A broken file gives one
// message naming the file, the place inside it (a JSON pointer) and what was expected; the files
// that load are kept. Unknown fields are mistakes too, so a misspelt name never passes silently.
//
// A clip:
//   { "length": 0.5,                      seconds, above 0
//     "loop": true,                       default false
//     "curves": [ { "path": "Body/Arm",   child names below the animated object; "" or absent: itself
//                   "property": "rotation.z",   position.x|y|z, rotation.x|y|z (Euler degrees),
//                                               scale.x|y|z, active, or a registered Kind.property
//                   "interpolation": "linear",  numbers: linear (default) or step; others always step
//                   "keys": [[0, 0], [0.25, 30]] } ],   [time, value], times rising, within the length;
//                                               values: numbers, true/false for active, text for
//                                               text properties (SpriteRenderer.sprite: a sprite name)
//     "events": [ { "time": 0.4, "function": "GenBomb", "int": 3 } ] }   at most one of int, float, text
//
// A controller:
//   { "parameters": [ { "name": "IsRun", "type": "bool", "default": false } ],   bool, int, float, trigger
//     "defaultState": "Idle",             default: the first state
//     "states": [ { "name": "Idle", "clip": "HeroIdle", "speed": 1, "loop": true, "writeDefaults": true,
//                   "hooks": [ { "kind": "SetStateSMB", "fields": { "animParam": "Random" } } ],
//                   "transitions": [ { "to": "Run", "exitTime": 0.9, "offset": 0, "duration": 0,
//                                      "conditions": [ { "mode": "if", "parameter": "IsRun" } ] } ] } ],
//     "anyState": [ { "to": "Dead", "canTransitionToSelf": false,
//                     "conditions": [ { "mode": "trigger", "parameter": "Dead" } ] } ] }
//   Condition modes: if, ifnot (bool; if also takes a trigger), equals, notequal (int), greater, less
//   (int or float; these four need a "threshold"), trigger. A transition needs conditions or an
//   exitTime; its duration, if given, is 0 (sprite art does not blend).

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimatorController.h"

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
