#pragma once
// Sharing the game and inviting friends through the social network, and the rating page. The first
// successful share and the first successful invitation each pay 1 cash, once per install.

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Handle.h"
#include "platform/scene/Object.h"

namespace dm {

class PurchaseMenu;
struct AppRequestResult;
struct ShareResult;

class FaceBookManager : public Behaviour {
    DM_KIND(FaceBookManager)
public:
    enum class STATE { SHARE = 0, INVITE = 1 };
    static constexpr int kReward = 1;  // cash
    static constexpr const char* kInviteMessage = "Let's play Dunmarrow";
    static constexpr const char* kInviteTitle = "Let's play";

    std::vector<std::string> readPermission{"public_profile", "user_friends", "user_games_activity"};
    Ref<PurchaseMenu> purchaseMenu;
    std::string androidLinkShare;
    std::string iosLinkShare;
    std::string rateLink;
    STATE currentState = STATE::SHARE;

    void InitFB();
    void LoginFB();
    void ShareOnFB();
    void NativeInviteFriendsFB();
    void Rate();

    // The "to" entry of a JSON object, or "" when the text is not such an object or "to" is not text.
    static std::string DeserializeJSONFriends(std::string_view response);
    // The ids of a comma-separated list; empty pieces name nobody.
    static std::vector<std::string> GetFriendList(std::string_view text);

    static void Describe(auto& kind) {
        kind.Field("readPermission", &FaceBookManager::readPermission)
            .Field("purchaseMenu", &FaceBookManager::purchaseMenu)
            .Field("androidLinkShare", &FaceBookManager::androidLinkShare)
            .Field("iosLinkShare", &FaceBookManager::iosLinkShare)
            .Field("rateLink", &FaceBookManager::rateLink)
            .Op("InitFB", &FaceBookManager::InitFB)
            .Op("LoginFB", &FaceBookManager::LoginFB)
            .Op("ShareOnFB", &FaceBookManager::ShareOnFB)
            .Op("NativeInviteFriendsFB", &FaceBookManager::NativeInviteFriendsFB)
            .Op("Rate", &FaceBookManager::Rate);
    }

    void Start() override { InitFB(); }

private:
    void OnHideGame(bool isGameShown);
    void HandleShare(const ShareResult& result);
    void HandleAppRequest(const AppRequestResult& result);
    // Pays the once-only reward under key, flag and cash in one save.
    void PayOnce(std::string_view key);
};

}  // namespace dm
