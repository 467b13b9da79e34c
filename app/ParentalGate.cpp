// The main timeline's more-apps machinery: the probe, the banner or the more-apps button, the
// parental gate and the catalogue, set up afresh at every arrival at "Title".
#include "app/ParentalGate.h"

#include "app/MainTimeline.h"
#include "app/RefsANDROID.h"
#include "app/WebSettings.h"
#include "platform/net.h"
#include "platform/random.h"
#include "platform/stage.h"
#include "platform/system.h"

#include <algorithm>
#include <cmath>

namespace romp {

const std::array<GateQuestion, 3> kGateQuestions = {{
    {"7 × 8 ?", {"56", "54", "63"}},
    {"45 ÷ 9 ?", {"5", "6", "4"}},
    {"3 × (4 + 2) ?", {"18", "14", "21"}},
}};

namespace {

// The banner's box and the more-apps button's middle: the top of the title, between the music
// button and the title word, clear of the toys (the art check holds the title's touchable
// things out of it) and far from the scenes' home button. A banner is scaled down to fit the box.
constexpr plat::Rect kBannerBox{128, 14, 196, 74};
// An answer is a press held this long on one answer button, with no other finger on the screen.
constexpr double kHoldSeconds = 1.5;
// After a wrong answer the gate does not open for this long, twice as long after each further
// wrong answer in a row, up to kLongestRest.
constexpr double kFirstRest = 10, kLongestRest = 160;
// The more-apps button and the banner are dimmed to this while the gate rests.
constexpr double kRestingAlpha = 0.35;
// The overlay's artwork ("GateOverlay") is filled with 0x00CC99; the gate shows it at this opacity.
constexpr double kGateOpacity = 0.5;
// The fill pictures of the overlay and the backdrop are this many pixels square.
constexpr double kFillSide = 64;

// Store flag, banner picture, catalogue page in the browser ("" for the web view).
struct StoreRow {
    bool RefsANDROID::*flag;
    const char* banner;
    const char* page;
};
constexpr std::array<StoreRow, 3> kStores = {{
    {&RefsANDROID::isANDROID, "/mirouapps/images/bannerYardoandroid.png", "/mirouapps/index.html"},
    {&RefsANDROID::isAMAZON, "/mirouapps/images/bannerYardoamazon.png", "/mirouapps/appsamazon.html"},
    {&RefsANDROID::isVTECH, "/mirouapps/images/bannerYardovtech.png", ""},
}};

// The catalogue service of the devices with the in-app web view, on their loopback interface.
constexpr const char* kCatalogueService = "http://127.0.0.1:1668/";
struct CatalogueRow {
    const char* language;
    const char* category;
    const char* filter;
};
constexpr std::array<CatalogueRow, 6> kCatalogues = {{
    {"fr-FR", "translate_fr_fre_games", "translate_fr_fre_studio_mirou"},
    {"en-US", "translate_us_eng_learning_games", "translate_us_eng_studio_mirou"},
    {"en-GB", "translate_gb_eng_learning_games", "translate_gb_eng_studio_mirou"},
    {"en-CA", "translate_ca_eng_learning_games", "translate_ca_eng_studio_mirou"},
    {"fr-CA", "translate_ca_fre_games", "translate_ca_fre_studio_mirou"},
    {"de-DE", "translate_de_ger_games", "translate_de_ger_studio_mirou"},
}};
constexpr const CatalogueRow& kOtherLanguages = kCatalogues[1];

std::string catalogueAddress(const std::vector<std::string>& languages) {
    const CatalogueRow* row = &kOtherLanguages;
    if (!languages.empty())
        for (const CatalogueRow& r : kCatalogues)
            if (languages.front() == r.language) row = &r;
    return std::string(kCatalogueService) + catalogueToken() + "?category=" + row->category + "&filter=" + row->filter;
}

void takeOff(plat::DisplayObject* o) {
    if (o)
        if (plat::Clip* p = o->parent()) p->removeChild(o);
}

}  // namespace

// ---------------------------------------------------------------- text fields and the gate

GateText::GateText() {
    addFrameScript(1, [this] { stop(); });
}

const plat::PropertyTable& GateText::propertyTable() {
    static const plat::PropertyTable table(&plat::Clip::propertyTable(), {{"text", &GateText::text}});
    return table;
}

void GateText::setText(const std::string& t) {
    text = t;
    bool drawn = hasLabel(t);
    if (drawn) gotoAndStop(t);
    setVisible(drawn);
}

plat::Contract GateText::questionContract() {
    plat::Contract c;
    for (const GateQuestion& q : kGateQuestions) c.labels.emplace_back(std::string(q.question), 0);
    return c;
}

plat::Contract GateText::answerContract() {
    plat::Contract c;
    for (const GateQuestion& q : kGateQuestions)
        for (std::string_view a : q.answers) c.labels.emplace_back(std::string(a), 0);
    return c;
}

plat::Contract parentalControl::contract() {
    plat::Contract c;
    c.children = {"questionTxt", "opt1", "opt2", "opt3"};
    return c;
}

plat::DisplayObject* parentalControl::option(int k) const { return getChildByName("opt" + std::to_string(k)); }

GateText* parentalControl::optionText(int k) const {
    std::string n = std::to_string(k);
    return dynamic_cast<GateText*>(find("opt" + n + "/opt" + n + "Txt"));
}

GateRing::GateRing() {
    addFrameScript(1, [this] { stop(); });
}

void registerParentalGate(plat::ClassRegistry& r) {
    r.add<parentalControl>("parentalControl");
    r.add<GateRing>("GateProgress", plat::Contract{.minFrames = 2});
    r.add<GateText>("QuestionText", GateText::questionContract());
    r.add<GateText>("AnswerText", GateText::answerContract());
}

// ---------------------------------------------------------------- the main timeline's part

void MainTimeline::setUpMoreApps() {
    plat::Stage* s = stage();
    if (!s || !library()) return;
    ++titleVisit_;
    // 1. Neither the button nor the banner until the probe has answered.
    if (plat::DisplayObject* b = getChildByName("moreApps")) b->setVisible(false);
    // 2. A fresh gate, overlay and empty banner; an earlier visit's banner goes.
    url.clear();
    takeOff(Pcontrol.get());
    takeOff(imageLoader.get());
    Pcontrol = library()->create("parentalControl");
    if (Pcontrol) {
        Pcontrol->name = "Pcontrol";
        // Above the music button too: the overlay covers the whole screen.
        Pcontrol->staysOnTop = true;
    }
    rectangle = library()->create("GateOverlay");
    imageLoader = std::make_shared<plat::Clip>();
    imageLoader->name = "imageLoader";
    // 3. The probe.
    testConnection();
    // 4. Either way leads to the gate.
    imageLoader->addEventListener(plat::EventType::Click, this, &MainTimeline::clickBanni);
    if (plat::DisplayObject* b = getChildByName("moreApps"))
        b->addEventListener(plat::EventType::Click, this, &MainTimeline::onClickmoreApps);
    // 5. The questions. The first one is drawn when the gate first opens: drawn here, it would
    // take two draws from the random source at every arrival on the title screen and shift
    // everything drawn after it, though nobody sees it before the gate opens.
    questions.clear();
    answers.clear();
    for (const GateQuestion& q : kGateQuestions) {
        questions.emplace_back(q.question);
        answers.push_back({std::string(q.answers[0]), std::string(q.answers[1]), std::string(q.answers[2])});
    }
    questionDrawn_ = false;
    // 6. The answer buttons: a press held on one of them answers (gateTick), so that random
    // taps, however many, never do.
    press_ = {};
    if (auto* gate = dynamic_cast<parentalControl*>(Pcontrol.get())) {
        for (int k = 1; k <= 3; ++k) {
            if (plat::DisplayObject* o = gate->option(k)) o->addEventListener(plat::EventType::TouchBegin, this, &MainTimeline::answerPress);
            showPress(k, 0);
        }
        gate->addEventListener(plat::EventType::TouchBegin, this, &MainTimeline::gateTouch);
        gate->addEventListener(plat::EventType::TouchMove, this, &MainTimeline::gateTouch);
        gate->addEventListener(plat::EventType::TouchEnd, this, &MainTimeline::gateTouch);
    }
    showResting();
    // 7. The web view (not shown yet), its close button and its black backdrop.
    if (!webView) webView = plat::sys().createWebView();
    mCloseButton = library()->create("CloseButton");
    if (mCloseButton) mCloseButton->name = "mCloseButton";
    mRectangle = library()->create("BlackBackdrop");
    if (mRectangle) {
        mRectangle->name = "mRectangle";
        mRectangle->setScaleX(s->stageWidth() / kFillSide);
        mRectangle->setScaleY(s->stageHeight() / kFillSide);
    }
    // 8. The languages that choose the catalogue.
    langueCourante = plat::sys().preferredLanguages();
}

void MainTimeline::testConnection() {
    std::weak_ptr<const void> life = lifeToken();
    int visit = titleVisit_;
    plat::net().request(probeAddress(), [this, life, visit](plat::HttpStatus st) {
        // An answer for a title screen that was left, or for an earlier visit, shows nothing.
        if (life.expired() || visit != titleVisit_ || currentLabel() != "Title") return;
        if (!st.answered) return;
        if (st.redirected) {
            AffichageBanniere();
        } else if (plat::DisplayObject* b = getChildByName("moreApps")) {
            b->setVisible(true);
        }
    });
}

void MainTimeline::AffichageBanniere() {
    if (!imageLoader) return;
    const RefsANDROID& flags = storeFlags();
    std::string path;
    for (const StoreRow& row : kStores)
        if (flags.*row.flag) path = row.banner;
    if (path.empty()) return;
    // Empty and invisible until its picture has come.
    imageLoader->setVisible(false);
    addChild(imageLoader);
    imageLoader->setX(kBannerBox.x);
    imageLoader->setY(kBannerBox.y);
    std::weak_ptr<const void> life = lifeToken();
    std::weak_ptr<plat::DisplayObject> loader = imageLoader;
    int visit = titleVisit_;
    std::string host = siteHost();
    if (host.empty()) return;
    plat::PictureFit fit{kBannerBox.w, kBannerBox.h};
    plat::net().loadPicture(host + path, fit, [this, life, loader, visit](std::shared_ptr<const plat::PictureAsset> p) {
        if (life.expired() || visit != titleVisit_ || currentLabel() != "Title") return;
        auto l = std::dynamic_pointer_cast<plat::Clip>(loader.lock());
        if (!l || l != imageLoader) return;
        while (l->numChildren() > 0) l->removeChildAt(0);
        if (!p || !(p->width > 0) || !(p->height > 0)) return;
        // Fitted in the box (a loader that did not fit it is scaled here) and centred in it.
        auto pic = std::make_shared<plat::Picture>(p);
        double w = 0, h = 0;
        plat::fitSize(p->width, p->height, {kBannerBox.w, kBannerBox.h}, w, h);
        pic->setScaleX(w / p->width);
        pic->setScaleY(h / p->height);
        pic->setX(p->originX * w / p->width + (kBannerBox.w - w) / 2);
        pic->setY(p->originY * h / p->height + (kBannerBox.h - h) / 2);
        l->addChild(pic);
        l->setVisible(true);
        showResting();
    });
}

void MainTimeline::clickBanni(plat::TouchEvent&) { addParentalControl(); }
void MainTimeline::onClickmoreApps(plat::TouchEvent&) { addParentalControl(); }

void MainTimeline::addParentalControl() {
    plat::Stage* s = stage();
    if (!s || !Pcontrol || !library()) return;
    // Resting after a wrong answer, or open already: nothing.
    if (s->frameCount() < gateRestsUntil_ || Pcontrol->parent() == this) return;
    if (!questionDrawn_) charge_question();
    double w = s->stageWidth(), h = s->stageHeight();
    // 1-2. A new overlay at the bottom of the gate, covering the screen once the gate is centred.
    takeOff(rectangle.get());
    rectangle = library()->create("GateOverlay");
    if (rectangle) {
        rectangle->name = "rectangle";
        rectangle->setX(-w);
        rectangle->setY(-h / 2);
        rectangle->setScaleX(2 * w / kFillSide);
        rectangle->setScaleY(2 * h / kFillSide);
        rectangle->setAlpha(kGateOpacity);
        Pcontrol->addChildAt(rectangle, 0);
    }
    // 3-4. The gate on top, centred, listening for clicks beside its buttons.
    addChild(Pcontrol);
    Pcontrol->setX(w / 2);
    Pcontrol->setY(h / 2);
    Pcontrol->addEventListener(plat::EventType::Click, this, &MainTimeline::stageClick);
    press_ = {};
    s->addTick(this, &MainTimeline::gateTick);
}

void MainTimeline::charge_question() {
    questionDrawn_ = true;
    rnd1 = plat::randomInt(1, 3);
    rnd2 = plat::randomInt(0, 2);
    auto* gate = dynamic_cast<parentalControl*>(Pcontrol.get());
    if (!gate || rnd2 >= int(questions.size()) || rnd2 >= int(answers.size())) return;
    if (GateText* q = gate->questionTxt()) q->setText(questions[size_t(rnd2)]);
    // The right answer lands on button rnd1 and the wrong ones follow it in rotation.
    const auto& a = answers[size_t(rnd2)];
    for (int k = 1; k <= 3; ++k)
        if (GateText* t = gate->optionText(k)) t->setText(a[size_t((k - rnd1 + 3) % 3)]);
}

void MainTimeline::answer(int button) {
    press_ = {};
    showPress(button, 0);
    if (button == rnd1) {
        wrongInARow_ = 0;
        openCatalogue();
        return;
    }
    // A wrong answer rests the gate, longer each time in a row; the next opening asks anew.
    if (plat::Stage* s = stage()) {
        double rest = std::min(kLongestRest, kFirstRest * double(1L << std::min(wrongInARow_, 8)));
        gateRestsUntil_ = s->frameCount() + long(std::lround(rest * s->frameRate()));
    }
    ++wrongInARow_;
    resetAll();
    showResting();
}

// A touch begun on answer button k counts as its press when it is the only finger down.
void MainTimeline::answerPress(plat::TouchEvent& e) {
    auto* gate = dynamic_cast<parentalControl*>(Pcontrol.get());
    plat::Stage* s = stage();
    if (!gate || !s || Pcontrol->parent() != this) return;
    for (int k = 1; k <= 3; ++k) {
        auto* opt = dynamic_cast<plat::Clip*>(gate->option(k));
        if (!opt || !e.target || !opt->contains(e.target)) continue;
        if (press_.button) showPress(press_.button, 0);
        press_ = {};
        if (s->touchesDown() == 1) press_ = {k, e.touchPointID, 0};
        return;
    }
}

// Any other finger on the gate ends the press; so do its own finger's leaving its button and
// lifting.
void MainTimeline::gateTouch(plat::TouchEvent& e) {
    if (!press_.button) return;
    auto* gate = dynamic_cast<parentalControl*>(Pcontrol.get());
    auto* opt = gate ? dynamic_cast<plat::Clip*>(gate->option(press_.button)) : nullptr;
    bool own = e.touchPointID == press_.touch;
    bool onButton = opt && e.target && opt->contains(e.target);
    if (own && e.type != plat::EventType::TouchEnd && onButton) return;
    showPress(press_.button, 0);
    press_ = {};
}

void MainTimeline::gateTick() {
    plat::Stage* s = stage();
    bool open = Pcontrol && Pcontrol->parent() == this;
    if (!s || (!open && s->frameCount() >= gateRestsUntil_)) {
        showResting();
        if (s) s->removeTick(this, &MainTimeline::gateTick);
        return;
    }
    if (!open || !press_.button) return;
    if (s->touchesDown() != 1 || !s->touchIsDown(press_.touch)) {
        showPress(press_.button, 0);
        press_ = {};
        return;
    }
    int hold = std::max(1, int(std::lround(kHoldSeconds * s->frameRate())));
    ++press_.frames;
    showPress(press_.button, double(press_.frames) / hold);
    if (press_.frames < hold) return;
    const int button = press_.button;
    plat::TouchEvent e;
    e.type = plat::EventType::TouchBegin;
    e.touchPointID = press_.touch;
    if (auto* gate = dynamic_cast<parentalControl*>(Pcontrol.get())) e.target = e.currentTarget = gate->option(button);
    if (button == 1) ButtonAction1(e);
    if (button == 2) ButtonAction2(e);
    if (button == 3) ButtonAction3(e);
}

// The ring round answer button k filled to `fraction` (0: empty).
void MainTimeline::showPress(int k, double fraction) {
    auto* gate = dynamic_cast<parentalControl*>(Pcontrol.get());
    auto* opt = gate ? dynamic_cast<plat::Clip*>(gate->option(k)) : nullptr;
    auto* ring = opt ? opt->child<plat::Clip>("Progress") : nullptr;
    if (!ring || ring->totalFrames() < 1) return;
    int n = ring->totalFrames();
    ring->gotoAndStop(1 + std::clamp(int(fraction * (n - 1)), 0, n - 1));
}

// The more-apps button and the banner dimmed while the gate rests, full again after.
void MainTimeline::showResting() {
    plat::Stage* s = stage();
    bool resting = s && s->frameCount() < gateRestsUntil_;
    double alpha = resting ? kRestingAlpha : 1;
    if (plat::DisplayObject* b = getChildByName("moreApps")) b->setAlpha(alpha);
    if (imageLoader) imageLoader->setAlpha(alpha);
    if (resting && s) s->addTick(this, &MainTimeline::gateTick);
}

void MainTimeline::ButtonAction1(plat::TouchEvent&) { answer(1); }
void MainTimeline::ButtonAction2(plat::TouchEvent&) { answer(2); }
void MainTimeline::ButtonAction3(plat::TouchEvent&) { answer(3); }

void MainTimeline::stageClick(plat::TouchEvent& e) {
    auto* gate = dynamic_cast<parentalControl*>(Pcontrol.get());
    if (!gate) return;
    for (int k = 1; k <= 3; ++k) {
        auto* opt = dynamic_cast<plat::Clip*>(gate->option(k));
        if (opt && e.target && opt->contains(e.target)) return;
    }
    resetAll();
    gate->removeEventListener(plat::EventType::Click, this, &MainTimeline::stageClick);
}

void MainTimeline::resetAll() {
    if (rectangle) {
        rectangle->setAlpha(0);
        takeOff(rectangle.get());
    }
    if (Pcontrol && Pcontrol->parent() == this) removeChild(Pcontrol.get());
    if (press_.button) showPress(press_.button, 0);
    press_ = {};
    charge_question();
    // The banner back on top as it was: it was fetched once for this visit of the title.
    if (imageLoader && imageLoader->parent() == this) addChild(imageLoader);
}

void MainTimeline::openCatalogue() {
    const RefsANDROID& flags = storeFlags();
    for (const StoreRow& row : kStores) {
        if (!(flags.*row.flag)) continue;
        if (*row.page) {
            std::string host = siteHost();
            if (host.empty()) continue;
            url = host + row.page;
            plat::sys().openURL(url);
        } else {
            openCatalogueView();
        }
    }
    resetAll();
}

void MainTimeline::openCatalogueView() {
    plat::Stage* s = stage();
    if (!s || !webView) return;
    int sw = s->stageWidth(), sh = s->stageHeight();
    int w = sw * 90 / 100, h = sh * 90 / 100;
    webView->attach({sw / 2.0 - w / 2.0, sh / 2.0 - h / 2.0, double(w), double(h)});
    if (mRectangle) s->addChild(mRectangle);
    if (mCloseButton) {
        s->addChild(mCloseButton);
        mCloseButton->setX(0);
        mCloseButton->setY(0);
        mCloseButton->addEventListener(plat::EventType::Click, this, &MainTimeline::CloseButtonClick);
    }
    webView->load(catalogueAddress(langueCourante));
}

void MainTimeline::CloseButtonClick(plat::TouchEvent&) {
    if (webView) webView->detach();
    takeOff(mCloseButton.get());
    takeOff(mRectangle.get());
}

}  // namespace romp
