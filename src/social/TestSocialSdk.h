#pragma once
// The social network the game ships with: no network, each of its dialogs is an in-game screen
// (log in, post a link, pick friends to invite), and "opening" a web page shows its address.

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/Handle.h"
#include "social/SocialSdk.h"
#include "social/TestAdSdk.h"

namespace dm {

class SceneObject;

class TestSocialSdk final : public SocialSdk {
public:
    static constexpr const char* kTitle = "Social network (test)";
    // The friends the invitation screen offers, with their ids.
    static const std::vector<std::pair<std::string, std::string>>& Friends();

    explicit TestSocialSdk(World& world) : world_(world) {}
    ~TestSocialSdk() override;

    bool IsInitialized() const override { return initialized_; }
    void Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideGame) override;
    void ActivateApp() override {}
    bool IsLoggedIn() const override { return loggedIn_; }
    void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                  std::function<void(const LoginResult&)> callback) override;
    void ShareLink(const std::string& contentUrl, const std::string& title, const std::string& description,
                   std::function<void(const ShareResult&)> callback) override;
    void AppRequest(const std::string& message, const std::string& title,
                    std::function<void(const AppRequestResult&)> callback) override;

    SceneObject* screen() const { return screen_.get(); }

private:
    // Shows a dialog; the previous one (if any) is answered as cancelled first.
    void Open(const std::string& body, std::vector<AdScreenButton> buttons);
    void Close();
    void ToggleFriend(size_t i);

    World& world_;
    bool initialized_ = false;
    bool loggedIn_ = false;
    std::function<void(bool)> onHideGame_;
    std::function<void()> cancelPending_;
    std::vector<bool> chosen_;
    Ref<SceneObject> screen_;
};

class TestUrlOpener final : public UrlOpener {
public:
    explicit TestUrlOpener(World& world) : world_(world) {}
    void OpenURL(const std::string& url) override;
    const std::string& lastUrl() const { return last_; }

private:
    World& world_;
    std::string last_;
    Ref<SceneObject> screen_;
};

}  // namespace dm
