// System information and actions: language, leaving, opening web addresses.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "geom.h"

namespace plat {

// An in-app web view shown over the application, in a viewport of stage coordinates.
class WebView {
public:
    virtual ~WebView() = default;
    virtual void attach(Rect viewport) = 0;
    virtual void detach() = 0;
    virtual void load(const std::string& url) = 0;
    virtual bool attached() const = 0;
};

// A web view that only records what it was asked (tests, the headless runner).
class ScriptedWebView : public WebView {
public:
    bool isAttached = false;
    Rect viewport;
    std::string url;
    void attach(Rect v) override { isAttached = true, viewport = v; }
    void detach() override { isAttached = false; }
    void load(const std::string& u) override { url = u; }
    bool attached() const override { return isAttached; }
};

class System {
public:
    virtual ~System() = default;
    // The current language code: two letters, or with a region such as "zh-CN".
    virtual std::string language() const = 0;
    virtual std::vector<std::string> preferredLanguages() const = 0;
    // Asks the application to end (after the current event).
    virtual void exitApplication() = 0;
    virtual void openURL(const std::string& url) = 0;
    // A new web view, not yet attached. The default only records (ScriptedWebView).
    virtual std::shared_ptr<WebView> createWebView();
};

// Scripted system for tests and the headless runner.
class ScriptedSystem : public System {
public:
    std::string lang = "en";
    std::vector<std::string> preferred{"en-US"};
    bool exited = false;
    std::vector<std::string> opened;
    std::function<void()> onExit;
    std::string language() const override { return lang; }
    std::vector<std::string> preferredLanguages() const override { return preferred; }
    void exitApplication() override {
        exited = true;
        if (onExit) onExit();
    }
    void openURL(const std::string& url) override { opened.push_back(url); }
    std::shared_ptr<WebView> createWebView() override {
        auto v = std::make_shared<ScriptedWebView>();
        webViews.push_back(v);
        return v;
    }
    std::vector<std::shared_ptr<ScriptedWebView>> webViews;
};

System& sys();
void setSystem(std::shared_ptr<System> s);

}  // namespace plat
