#pragma once
// The icon of each mission target key, for the pause panel and the HUD. One persistent instance,
// made with the front end; later copies remove themselves.

#include <string_view>
#include <vector>

#include "platform/scene/Object.h"

namespace dm {

struct Sprite;

class MisionSprite : public Behaviour {
    DM_KIND(MisionSprite)
public:
    std::vector<const Sprite*> missionSprite;  // at least 10, in the order of the key table
    static void Describe(auto& kind) { kind.Field("missionSprite", &MisionSprite::missionSprite); }

    static MisionSprite* Instance();
    // No picture for no text or a key outside the table; keys match exactly ("RED_BOXS", not "RED_BOXES").
    const Sprite* GetMissionIcon(std::string_view _text) const;

    void Awake() override;

private:
    static inline Ref<MisionSprite> instance;
};

}  // namespace dm
