/*
 * Reduces a world, the static mission data and the save to six 64-bit numbers. HashState feeds
 * each area to its own Hasher in a fixed order, so a differing part points to one area, and
 * CombinedHash folds the six into one. Nothing is sorted or rounded: changing what is added, or in
 * what order, makes earlier recordings disagree with new runs.
 */
#include "app/StateHash.h"

#include <bit>
#include <cstdio>

#include "core/MissionManager.h"
#include "core/Scripts.h"
#include "platform/save/MemoryPrefStore.h"
#include "platform/scene/World.h"
#include "player/HealthController.h"

namespace dm {

namespace {

// FNV-1a over 64-bit words, with a final mix so that near inputs give far hashes.
class Hasher {
public:
    void Add(uint64_t v) { h_ = (h_ ^ v) * 0x100000001B3ull; }
    // Sign-extends, so -1 is added as 0xFFFFFFFFFFFFFFFF.
    void Add(int v) { Add(static_cast<uint64_t>(static_cast<int64_t>(v))); }
    void Add(bool v) { Add(uint64_t{v}); }
    // Takes the bit pattern, so 0.0 and -0.0 hash differently though they compare equal.
    void Add(float v) { Add(uint64_t{std::bit_cast<uint32_t>(v)}); }
    void Add(double v) { Add(std::bit_cast<uint64_t>(v)); }
    void Add(Vec3 v) {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
    // The length goes first to keep the border between neighbouring texts: "ab" then "c" differs
    // from "a" then "bc".
    void Add(std::string_view s) {
        Add(uint64_t{s.size()});
        for (char c : s)
            h_ = (h_ ^ static_cast<uint8_t>(c)) * 0x100000001B3ull;
    }
    // Multiplying carries a difference only upward: without these shifts, a change in the last
    // double's sign (bit 63) would never reach the low 32 bits that a frame's check keeps. Each
    // step can be undone, so the mix adds no collisions. h_ itself is left as it was.
    uint64_t Done() const {
        uint64_t z = h_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

private:
    uint64_t h_ = 0xCBF29CE484222325ull;
};

// index counts objects from 1, parents before children, and runs on across the roots, so one Walk
// must serve the whole world.
struct Walk {
    Hasher objects, health;
    uint64_t index = 0;

    void Visit(const SceneObject& o) {
        ++index;
        objects.Add(o.name);
        objects.Add(o.activeSelf());
        objects.Add(o.layer);
        objects.Add(o.localPosition);
        const Quat& q = o.localRotation;
        objects.Add(q.x);
        objects.Add(q.y);
        objects.Add(q.z);
        objects.Add(q.w);
        objects.Add(o.localScale);
        for (const auto& c : o.components()) {
            if (const auto* b = dynamic_cast<const Behaviour*>(c.get())) objects.Add(b->enabled());
            if (const auto* hc = dynamic_cast<const HealthController*>(c.get())) {
                // The place ties the values to their object: two objects that swap hit points
                // change the hash.
                health.Add(index);
                health.Add(hc->CurrentHealth());
                health.Add(hc->MaxHealth);
                health.Add(hc->isProtected);
            }
        }
        // The count fixes the tree's shape: a parent with one child adds 1 and 0, two childless
        // siblings add 0 and 0.
        objects.Add(uint64_t{o.children().size()});
        for (const SceneObject* child : o.children())
            Visit(*child);
    }
};

}  // namespace

StateParts HashState(World& world, const MemoryPrefStore& save) {
    StateParts parts{};
    Walk walk;
    walk.objects.Add(world.activeScene());
    for (const SceneObject* root : world.roots())
        walk.Visit(*root);
    // The enumerator's value is the slot in StateParts, so reordering StatePart moves the parts in
    // recorded state records and changes CombinedHash.
    parts[static_cast<int>(StatePart::Objects)] = walk.objects.Done();
    parts[static_cast<int>(StatePart::Health)] = walk.health.Done();

    Hasher mission;
    const MissionData& m = MissionManager::missionData;
    mission.Add(m.missionIndex);
    mission.Add(static_cast<int>(m.currentMissionType));
    mission.Add(m.timeToKeepLife);
    mission.Add(m.missionTotalTarget);
    mission.Add(m.distanceRunForMission);
    mission.Add(m.targetName);
    mission.Add(m.completed);
    mission.Add(m.coinBonus);
    mission.Add(m.cashBonus);
    mission.Add(MissionManager::targetProgress);
    mission.Add(MissionManager::_coin);
    mission.Add(MissionManager::_cash);
    mission.Add(MissionManager::_zombieKill);
    // Whether the registry's slots point at something; their numbers depend on what the process made before.
    for (Handle h : {Scripts::audioManager.handle(), Scripts::interfaceScript.handle(),
                     Scripts::levelScript.handle(), Scripts::_tommy.handle()})
        mission.Add(EntityTable::Get(h) != nullptr);
    parts[static_cast<int>(StatePart::Mission)] = mission.Done();

    Hasher saved;
    for (const auto& [key, value] : save.values()) {
        saved.Add(key);
        saved.Add(value);
    }
    parts[static_cast<int>(StatePart::Save)] = saved.Done();

    Random next = world.random();  // a copy: drawing from it leaves the game's generator alone
    Hasher random;
    random.Add(uint64_t{next.NextU32()} << 32 | next.NextU32());
    parts[static_cast<int>(StatePart::Random)] = random.Done();

    Hasher clock;
    const Time& t = world.time();
    clock.Add(t.frameCount);
    clock.Add(t.time);
    clock.Add(t.unscaledTime);
    clock.Add(t.timeScale);
    clock.Add(static_cast<uint64_t>(world.clock().NowTicks()));
    parts[static_cast<int>(StatePart::Clock)] = clock.Done();
    return parts;
}

uint64_t CombinedHash(const StateParts& parts) {
    Hasher h;
    for (uint64_t p : parts)
        h.Add(p);
    return h.Done();
}

const char* StatePartName(StatePart part) {
    switch (part) {
        case StatePart::Objects:
            return "the objects";
        case StatePart::Health:
            return "the hit points";
        case StatePart::Mission:
            return "the mission's counters";
        case StatePart::Save:
            return "the save";
        case StatePart::Random:
            return "the random generator";
        case StatePart::Clock:
            return "the clock";
    }
    // Reached only by a value outside the enum, such as one cast from an index of 6.
    return "?";
}

std::string HashText(uint64_t hash) {
    // Sixteen digits and the terminating zero; leading zeros are kept, so 0x2A becomes
    // "000000000000002a".
    char s[17];
    std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(hash));
    return s;
}

}  // namespace dm
