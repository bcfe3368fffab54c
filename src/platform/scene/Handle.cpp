/*
 * Hands out and takes back the slots behind handles, chaining released ones through nextFree so
 * that the last released is reused first.
 */
#include "platform/scene/Handle.h"

namespace dm {

namespace {
// 0 ends the chain, as slot 0 is never handed out.
uint32_t freeHead = 0;
size_t liveCount = 0;
}  // namespace

std::vector<EntityTable::Slot>& EntityTable::Slots() {
    static std::vector<Slot> slots(1);  // slot 0 stays unused: a zero index is none
    return slots;
}

Handle EntityTable::Allocate(Entity* e) {
    auto& s = Slots();
    uint32_t index;
    if (freeHead != 0) {
        index = freeHead;
        freeHead = s[index].nextFree;
    } else {
        index = static_cast<uint32_t>(s.size());
        s.emplace_back();
    }
    // Taken only now, because emplace_back may move the slots.
    Slot& slot = s[index];
    slot.entity = e;
    slot.used = true;
    ++liveCount;
    return {index, slot.generation};
}

void EntityTable::Bind(Handle h, Entity* e) {
    auto& s = Slots();
    if (h.index != 0 && h.index < s.size() && s[h.index].generation == h.generation) s[h.index].entity = e;
}

void EntityTable::Release(Handle h) {
    auto& s = Slots();
    if (h.index == 0 || h.index >= s.size()) return;
    Slot& slot = s[h.index];
    // A repeated release stops here, or the slot would be chained twice.
    if (!slot.used || slot.generation != h.generation) return;
    slot.entity = nullptr;
    slot.used = false;
    // Handle {5, 1} goes stale: slot 5 is next handed out as {5, 2}.
    ++slot.generation;
    if (slot.generation == 0) slot.generation = 1;
    slot.nextFree = freeHead;
    freeHead = h.index;
    --liveCount;
}

size_t EntityTable::LiveCount() {
    return liveCount;
}

}  // namespace dm
