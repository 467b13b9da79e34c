// The root clip: its frames are the screens (logo, opening, title, the four scenes).
#pragma once
#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/events.h"
#include "platform/library.h"
#include "platform/loader.h"

namespace romp {

class MainTimeline : public plat::Clip {
public:
    MainTimeline();
    static const plat::PropertyTable& propertyTable();
    const plat::PropertyTable& properties() const override { return propertyTable(); }

    // The label the transition shows at its covering moment.
    std::string SelectedLevel = "Logo";
    // Back-key state: true from the first Back press until the dialog's no button.
    bool quitClick = false;
    std::shared_ptr<plat::DisplayObject> quitClip;

    void handleDeactivate();
    void handleKeys(plat::KeyEvent& e);
    // The quit dialog has loaded: show it above everything and listen to its two buttons.
    void onquitLoader(plat::LoadEvent& e);
    void quitOui(plat::TouchEvent& e);
    void quitNon(plat::TouchEvent& e);

    static plat::Contract contract();

private:
    void startUp();
};

// The main timeline above any object, or null when the object is not on the stage.
MainTimeline* mainTimeline(const plat::DisplayObject& o);

}  // namespace romp
