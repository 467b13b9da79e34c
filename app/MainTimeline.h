// The root clip: its frames are the screens (logo, opening, title, the four scenes).
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/events.h"
#include "platform/library.h"
#include "platform/loader.h"
#include "platform/system.h"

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

    // The more-apps button or banner and the parental gate of the title screen
    // (ParentalGate.cpp). Set up afresh at every arrival at "Title".
    std::shared_ptr<plat::Clip> Pcontrol;     // the gate
    std::shared_ptr<plat::Clip> rectangle;    // the gate's translucent overlay
    std::shared_ptr<plat::Clip> imageLoader;  // the banner; a picture child once loaded
    std::vector<std::string> questions;
    std::vector<std::array<std::string, 3>> answers;  // the right answer first
    int rnd1 = 1;  // the button (1 to 3) that carries the right answer
    int rnd2 = 0;  // the current question (0 to 2)
    std::shared_ptr<plat::WebView> webView;
    std::shared_ptr<plat::Clip> mCloseButton;
    std::shared_ptr<plat::Clip> mRectangle;  // black, behind the web view
    std::vector<std::string> langueCourante;
    std::string url;  // the last catalogue address opened in the browser

    void setUpMoreApps();
    void testConnection();
    void AffichageBanniere();
    void clickBanni(plat::TouchEvent& e);
    void onClickmoreApps(plat::TouchEvent& e);
    void addParentalControl();
    void charge_question();
    void ButtonAction1(plat::TouchEvent& e);
    void ButtonAction2(plat::TouchEvent& e);
    void ButtonAction3(plat::TouchEvent& e);
    void stageClick(plat::TouchEvent& e);
    void resetAll();
    void openCatalogue();
    void openCatalogueView();
    void CloseButtonClick(plat::TouchEvent& e);

    static plat::Contract contract();

private:
    void startUp();
    void answer(int button);
    // The gate's answers are presses held on a button (see ParentalGate.cpp).
    void answerPress(plat::TouchEvent& e);
    void gateTouch(plat::TouchEvent& e);
    void gateTick();
    void showPress(int button, double fraction);
    void showResting();
    struct Press {
        int button = 0;  // 1 to 3; 0: no press
        int touch = -1;  // its touch point
        int frames = 0;  // frames held so far
    };
    Press press_;
    // The stage's frame from which the gate opens again after a wrong answer.
    long gateRestsUntil_ = 0;
    int wrongInARow_ = 0;
    // Bumped at every arrival at "Title": a late network answer of an earlier visit is dropped.
    int titleVisit_ = 0;
    bool questionDrawn_ = false;
};

// The main timeline above any object, or null when the object is not on the stage.
MainTimeline* mainTimeline(const plat::DisplayObject& o);

}  // namespace romp
