#pragma once
// A short line of text over everything at the bottom of the screen ("Screenshot saved"), gone by
// itself after a few seconds of unscaled time. A new notice replaces the one showing.

#include <string>

namespace dm {

class World;
class SceneObject;

SceneObject* ShowNotice(World& world, const std::string& text, double seconds = 3);

}  // namespace dm
