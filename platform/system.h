// System information and actions: language, leaving, opening web addresses.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

class System {
public:
    virtual ~System() = default;
    // The current language code: two letters, or with a region such as "zh-CN".
    virtual std::string language() const = 0;
    virtual std::vector<std::string> preferredLanguages() const = 0;
    // Asks the application to end (after the current event).
    virtual void exitApplication() = 0;
    virtual void openURL(const std::string& url) = 0;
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
};

System& sys();
void setSystem(std::shared_ptr<System> s);

}  // namespace plat
