#pragma once
// A digest of a world's state in six parts, so that two runs can be compared frame by frame and a
// difference named:
//   objects  every scene object in tree order: name, active flag, layer, local transform, and the
//            enabled flag of each of its behaviours
//   health   every HealthController: its object's place in that order, hit points, maximum, guard
//   mission  the mission in play and its counters (MissionManager's statics), and which of the
//            registry's slots (Scripts) point at something
//   save     every value of the save
//   random   the shared generator's next draws (the generator is not advanced)
//   clock    frame count, game and unscaled clocks, time scale, and the wall clock
// Floats are taken bit for bit: a replay is exact or it is not.

#include <cstdint>
#include <string>

#include "app/ReplayFile.h"

namespace dm {

class MemoryPrefStore;
class World;

enum class StatePart { Objects, Health, Mission, Save, Random, Clock };

StateParts HashState(World& world, const MemoryPrefStore& save);
// The parts folded into one number, the hash the game prints.
uint64_t CombinedHash(const StateParts& parts);
const char* StatePartName(StatePart part);
// "a1b2c3d4e5f60718"
std::string HashText(uint64_t hash);

}  // namespace dm
