/*
 * Sends shares and invitations to the social network and rewards their success. ShareOnFB and
 * NativeInviteFriendsFB note in currentState what the player wants; without a login they go
 * through LoginFB, whose callback reads that state and starts the wanted action again. The
 * network's answers arrive in callbacks holding a Ref, so one that comes after the manager has
 * gone is dropped. Successful answers of both kinds end in PayOnce.
 */
#include "social/FaceBookManager.h"

#include <nlohmann/json.hpp>

#include "core/GameData.h"
#include "core/PrefKeys.h"
#include "economy/PurchaseMenu.h"
#include "platform/base/Log.h"
#include "platform/save/PrefStore.h"
#include "platform/scene/World.h"
#include "social/SocialSdk.h"

namespace dm {

namespace {
SocialSdk& Sdk(World& w) {
    return w.Service<SocialSdks>().social();
}
}  // namespace

void FaceBookManager::InitFB() {
    SocialSdk& sdk = Sdk(world());
    // The SDK belongs to the world and may already be running when a manager starts; then no
    // second hide callback is handed over.
    if (sdk.IsInitialized()) {
        sdk.ActivateApp();
        return;
    }
    Ref<FaceBookManager> self = this;
    sdk.Init([] {},
             [self](bool shown) {
                 if (FaceBookManager* m = self.get()) m->OnHideGame(shown);
             });
}

void FaceBookManager::OnHideGame(bool isGameShown) {
    // The game stands still under the network's screens.
    world().time().timeScale = isGameShown ? 1.0f : 0.0f;
}

void FaceBookManager::LoginFB() {
    SocialSdk& sdk = Sdk(world());
    if (sdk.IsLoggedIn()) {
        Log::Info("Logged In !");
        return;
    }
    sdk.ActivateApp();
    Ref<FaceBookManager> self = this;
    sdk.LogInWithReadPermissions(readPermission, [self](const LoginResult&) {
        FaceBookManager* m = self.get();
        if (!m) return;
        // The login result is ignored and the SDK asked instead. This also prevents a loop,
        // because both actions below would call LoginFB again if there were still no login.
        if (!Sdk(m->world()).IsLoggedIn()) {
            Log::Info("User cancelled login");
            return;
        }
        Log::Info("Logged In Successfully!");
        // SHARE is the initial state, so a login started directly on a new manager goes on to
        // share.
        if (m->currentState == STATE::INVITE)
            m->NativeInviteFriendsFB();
        else
            m->ShareOnFB();
    });
}

void FaceBookManager::ShareOnFB() {
    // Set before the login check, because the login callback needs it to find its way back here.
    currentState = STATE::SHARE;
    SocialSdk& sdk = Sdk(world());
    if (!sdk.IsLoggedIn()) {
        LoginFB();
        return;
    }
    Ref<FaceBookManager> self = this;
    sdk.ShareLink(androidLinkShare, "", "", [self](const ShareResult& r) {
        if (FaceBookManager* m = self.get()) m->HandleShare(r);
    });
}

void FaceBookManager::HandleShare(const ShareResult& result) {
    if (!result.error.empty() || result.cancelled) {
        Log::Info("Posting Unsuccessful!");
        return;
    }
    PayOnce(PrefKeys::Share);
}

void FaceBookManager::NativeInviteFriendsFB() {
    currentState = STATE::INVITE;
    SocialSdk& sdk = Sdk(world());
    if (!sdk.IsLoggedIn()) {
        LoginFB();
        return;
    }
    Ref<FaceBookManager> self = this;
    sdk.AppRequest(kInviteMessage, kInviteTitle, [self](const AppRequestResult& r) {
        if (FaceBookManager* m = self.get()) m->HandleAppRequest(r);
    });
}

void FaceBookManager::HandleAppRequest(const AppRequestResult& result) {
    if (!result.rawResult) return;
    const std::string ids = DeserializeJSONFriends(*result.rawResult);
    // A "to" of " , " passes the first test but yields no ids, so it pays nothing. "12, 34" yields
    // two ids and still pays a single reward.
    if (ids.empty() || GetFriendList(ids).empty()) return;  // sent to nobody
    PayOnce(PrefKeys::Invite);
}

void FaceBookManager::PayOnce(std::string_view key) {
    PrefStore& prefs = world().prefs();
    if (prefs.GetInt(key) != 0) return;
    // Grouped because either half alone would be wrong: cash without the flag could be paid again,
    // and the flag without the cash would lose the reward.
    const bool saved = GameData::Group([&prefs, key] {
        GameData::AddCash(kReward);
        prefs.SetInt(key, 1);
    });
    if (!saved) Log::Warning("FaceBookManager: the reward could not be saved");
    if (PurchaseMenu* p = purchaseMenu.get()) p->UpdateCash();
}

void FaceBookManager::Rate() {
    world().Service<SocialSdks>().urls().OpenURL(rateLink);
}

std::string FaceBookManager::DeserializeJSONFriends(std::string_view response) {
    // Outside text: anything but an object with a text "to" names nobody.
    nlohmann::json j = nlohmann::json::parse(response, nullptr, false);
    // With exceptions turned off, the parser returns a discarded value for malformed text instead
    // of throwing.
    if (j.is_discarded() || !j.is_object()) return {};
    auto to = j.find("to");
    if (to == j.end() || !to->is_string()) return {};
    return to->get<std::string>();
}

std::vector<std::string> FaceBookManager::GetFriendList(std::string_view text) {
    std::vector<std::string> ids;
    size_t start = 0;
    // For "12, 34" the comma at 2 gives "12" and start 3; no further comma is found, so the piece
    // runs to 6, is trimmed to "34", and start 7 ends the loop. Empty text makes one pass and adds
    // nothing.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) comma = text.size();
        std::string_view id = text.substr(start, comma - start);
        while (!id.empty() && id.front() == ' ')
            id.remove_prefix(1);
        while (!id.empty() && id.back() == ' ')
            id.remove_suffix(1);
        if (!id.empty()) ids.emplace_back(id);
        start = comma + 1;
    }
    return ids;
}

}  // namespace dm
