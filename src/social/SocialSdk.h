#pragma once
// The social network the game shares through, and the opening of a web page, as interfaces, with
// the world service that hands out the installed ones. The game ships with in-game stand-ins
// (TestSocialSdk.h); tests install scripted ones (ScriptedSocialSdk.h).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/World.h"

namespace dm {

struct LoginResult {
    std::string error;
    bool cancelled = false;
};

struct ShareResult {
    std::string error;
    bool cancelled = false;
};

// The raw text the service answered an app request with; none when it gave nothing.
struct AppRequestResult {
    std::optional<std::string> rawResult;
};

class SocialSdk {
public:
    virtual ~SocialSdk() = default;
    virtual bool IsInitialized() const = 0;
    // onHideGame(false) when the network's own screens cover the game, (true) when they are gone.
    virtual void Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideGame) = 0;
    virtual void ActivateApp() = 0;
    virtual bool IsLoggedIn() const = 0;
    virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                          std::function<void(const LoginResult&)> callback) = 0;
    virtual void ShareLink(const std::string& contentUrl, const std::string& title,
                           const std::string& description,
                           std::function<void(const ShareResult&)> callback) = 0;
    virtual void AppRequest(const std::string& message, const std::string& title,
                            std::function<void(const AppRequestResult&)> callback) = 0;
};

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual void OpenURL(const std::string& url) = 0;
};

// The world's social network and web-page opener; the in-game stand-ins until others are installed.
class SocialSdks final : public WorldService {
public:
    explicit SocialSdks(World& w);
    ~SocialSdks() override;

    SocialSdk& social() { return *social_; }
    UrlOpener& urls() { return *urls_; }
    void SetSocialSdk(std::unique_ptr<SocialSdk> sdk);
    void SetUrlOpener(std::unique_ptr<UrlOpener> opener);

private:
    std::unique_ptr<SocialSdk> social_;
    std::unique_ptr<UrlOpener> urls_;
};

}  // namespace dm
