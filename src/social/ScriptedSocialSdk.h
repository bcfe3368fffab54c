/*
 * Puts a test in the place of the social network and of whatever opens links. A login, share or
 * invitation is recorded and its callback stored, and the matching Answer method later passes a
 * result to that callback. There is one slot for each kind, so a second request made before the
 * answer replaces the first callback. Init is different and completes within the call.
 */
#pragma once
// A social network that does only what a test tells it, and writes down what it was asked. Its
// answers can be anything the real service might send, failures and malformed text included.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "social/SocialSdk.h"

namespace dm {

class ScriptedSocialSdk final : public SocialSdk {
public:
    bool IsInitialized() const override { return initialized; }
    void Init(std::function<void()> onInitComplete, std::function<void(bool)> onHide) override {
        ++inits;
        // Set before the completion callback runs, so that code called from there already finds
        // the SDK initialized.
        initialized = true;
        // Kept for the test to call directly, as often as it likes: false covers the game and true
        // shows it again.
        onHideGame = std::move(onHide);
        if (onInitComplete) onInitComplete();
    }
    void ActivateApp() override { ++activations; }
    bool IsLoggedIn() const override { return loggedIn; }
    void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                  std::function<void(const LoginResult&)> callback) override {
        askedPermissions = permissions;
        pendingLogin = std::move(callback);
    }
    void ShareLink(const std::string& url, const std::string&, const std::string&,
                   std::function<void(const ShareResult&)> callback) override {
        sharedLinks.push_back(url);
        pendingShare = std::move(callback);
    }
    void AppRequest(const std::string& message, const std::string& title,
                    std::function<void(const AppRequestResult&)> callback) override {
        // Joined into one string for easy comparison: message "Hi" with title "Play" is stored as
        // "Hi|Play".
        requests.push_back(message + "|" + title);
        pendingRequest = std::move(callback);
    }

    // The player answered the login dialog.
    void AnswerLogin(bool accepted) {
        // Must change before the callback runs, because FaceBookManager asks IsLoggedIn there and
        // does not read the result.
        loggedIn = accepted;
        // The slot is emptied before the call, so a request made inside the callback keeps its new
        // entry. An answer with nothing pending runs no callback.
        if (auto cb = std::exchange(pendingLogin, nullptr)) cb(LoginResult{"", !accepted});
    }
    void AnswerShare(ShareResult r) {
        // The result is passed on unchanged, so a test can combine error and cancellation as it
        // likes.
        if (auto cb = std::exchange(pendingShare, nullptr)) cb(r);
    }
    void AnswerRequest(AppRequestResult r) {
        if (auto cb = std::exchange(pendingRequest, nullptr)) cb(r);
    }

    // A test may set this beforehand to make InitFB take its shorter path, which activates the app
    // without calling Init.
    bool initialized = false;
    bool loggedIn = false;
    int inits = 0;
    int activations = 0;
    std::vector<std::string> askedPermissions;
    std::vector<std::string> sharedLinks;
    std::vector<std::string> requests;  // "message|title"
    std::function<void(bool)> onHideGame;
    std::function<void(const LoginResult&)> pendingLogin;
    std::function<void(const ShareResult&)> pendingShare;
    std::function<void(const AppRequestResult&)> pendingRequest;
};

class ScriptedUrlOpener final : public UrlOpener {
public:
    void OpenURL(const std::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;
};

// Installs both in a world; the pointers stay valid as long as the world.
struct ScriptedSocial {
    ScriptedSocialSdk* social = nullptr;
    ScriptedUrlOpener* urls = nullptr;

    static ScriptedSocial Install(World& world) {
        ScriptedSocial s;
        auto sdk = std::make_unique<ScriptedSocialSdk>();
        auto urls = std::make_unique<ScriptedUrlOpener>();
        // Read before the moves below hand ownership to the world's service and empty these
        // unique_ptrs.
        s.social = sdk.get();
        s.urls = urls.get();
        world.Service<SocialSdks>().SetSocialSdk(std::move(sdk));
        world.Service<SocialSdks>().SetUrlOpener(std::move(urls));
        return s;
    }
};

}  // namespace dm
