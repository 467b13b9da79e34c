// System information and actions on SDL: the user's locales, leaving, the system browser.
#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/system.h"

namespace plat {

// A locale as SDL reports it: a language code and an optional country code.
using Locale = std::pair<std::string, std::string>;

// The current language: the first locale's two-letter code, or "zh-CN" style for Chinese,
// whose variants differ by region. "en" when there is no locale.
std::string languageOf(const std::vector<Locale>& locales);
// Every locale as "language-COUNTRY" (or "language" without a country), most preferred first.
std::vector<std::string> preferredOf(const std::vector<Locale>& locales);

// The desktop's stand-in for an in-app web view: a desktop has no web engine inside the
// window, so the page of an attached view opens in the system browser (SDL_OpenURL), which
// takes the place of the view until the user comes back. The viewport is kept, unused.
class BrowserWebView : public WebView {
public:
    void attach(Rect viewport) override { attached_ = true, viewport_ = viewport; }
    void detach() override { attached_ = false; }
    void load(const std::string& url) override;
    bool attached() const override { return attached_; }
    Rect viewport() const { return viewport_; }

private:
    bool attached_ = false;
    Rect viewport_;
};

class SdlSystem : public System {
public:
    std::string language() const override;
    std::vector<std::string> preferredLanguages() const override;
    // Sets the flag the window loop reads after each event and frame.
    void exitApplication() override { exit_ = true; }
    void openURL(const std::string& url) override;
    std::shared_ptr<WebView> createWebView() override { return std::make_shared<BrowserWebView>(); }

    bool exitRequested() const { return exit_; }
    // The user's locales now (SDL reads them from the system on each call).
    static std::vector<Locale> locales();

private:
    std::atomic<bool> exit_{false};
};

}  // namespace plat
