// The title screen's probe and banner through the real network layer (libcurl) against
// servers on the loopback interface, the settings pointed at them by their environment
// variables; and answers that come after the title screen was left.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include <SDL.h>

#include "app/MainTimeline.h"
#include "app/WebSettings.h"
#include "loopback_server.h"
#include "platform/audio.h"
#include "platform/library.h"
#include "platform/net.h"
#include "platform/runtime.h"
#include "platform/sdl/net_curl.h"
#include "platform/sdl/sdl_libs.h"
#include "platform/system.h"
#include "world.h"

using romp::testing::LoopbackServer;
using romp::testing::refusedUrl;

namespace {

// Saves a rectangle of one opaque colour and reads the file back in binary, so the string holds
// real PNG bytes that a server can send.
std::string pngBytes(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 70, 180, 250, 255));
    std::string file = ::testing::TempDir() + "romp_gate_banner.png";
    EXPECT_TRUE(plat::savePng(s, file));
    SDL_FreeSurface(s);
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The status is pasted in as it stands, so a caller can append header lines to it, as the 302
// answer below does with its Location. Content-Length follows the body's real size.
std::string answer(const std::string& status, const std::string& body = "") {
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The whole toy on its own library, with the given network.
struct Toy {
    // The audio, system and network are installed before the runtime is built and started. root
    // stays null if the library's root is of another class.
    explicit Toy(std::shared_ptr<plat::Network> n) : net(std::move(n)) {
        romp::testing::toyClasses();
        plat::setAudio(std::make_shared<plat::RecordingAudio>());
        plat::setSystem(std::make_shared<plat::ScriptedSystem>());
        plat::setNetwork(net);
        rt = std::make_unique<plat::Runtime>(ROMP_ASSETS_DIR, "library.json");
        plat::Stage::setCurrent(&rt->stage());
        rt->start();
        root = dynamic_cast<romp::MainTimeline*>(rt->root());
    }
    ~Toy() {
        rt.reset();
        plat::setNetwork(nullptr);
        plat::setSystem(nullptr);
        plat::setAudio(nullptr);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt->stage().frame();
    }
    void toTitle() {
        // The limit of 400 frames ends the wait if the label never comes. The assertion returns
        // from toTitle only, not from the calling test.
        for (int i = 0; i < 400 && root->currentLabel() != "Title"; ++i) frames(1);
        ASSERT_EQ(root->currentLabel(), "Title");
    }
    plat::DisplayObject* moreApps() const { return root->getChildByName("moreApps"); }
    bool bannerShown() const {
        return root->imageLoader && root->imageLoader->parent() == root && root->imageLoader->visible();
    }
    std::shared_ptr<plat::Network> net;
    std::unique_ptr<plat::Runtime> rt;
    romp::MainTimeline* root = nullptr;
};

// Sets both addresses for the length of a scope, replacing values already there. A Toy has to be
// made inside that scope to use them.
struct Env {
    Env(const std::string& probe, const std::string& site) {
        setenv("ROMP_PROBE_URL", probe.c_str(), 1);
        setenv("ROMP_SITE_HOST", site.c_str(), 1);
    }
    ~Env() {
        unsetenv("ROMP_PROBE_URL");
        unsetenv("ROMP_SITE_HOST");
    }
};

TEST(GateNetwork, TheSettingsComeFromTheEnvironmentWhenSet) {
    {
        // The site is given with two trailing slashes and comes back with none; the probe comes
        // back as it was given.
        Env env("http://127.0.0.1:9/probe", "http://127.0.0.1:9//");
        EXPECT_EQ(romp::probeAddress(), "http://127.0.0.1:9/probe");
        EXPECT_EQ(romp::siteHost(), "http://127.0.0.1:9");
    }
    // With position 0, rfind can match only at the very start, so this checks how the address
    // begins once the variables are gone.
    EXPECT_EQ(romp::probeAddress().rfind("http://", 0), 0u);
    EXPECT_EQ(romp::siteHost().rfind("http://", 0), 0u);
}

TEST(GateNetwork, TheRealProbeAndBannerDecideBetweenBannerAndButton) {
    std::string png = pngBytes(300, 60);
    LoopbackServer redirected(answer("302 Found\r\nLocation: http://127.0.0.1/elsewhere"));
    LoopbackServer notRedirected(answer("200 OK", "<html></html>"));
    LoopbackServer site(answer("200 OK", png));
    // Forty bytes hold the PNG signature (8) and the header chunk (25) plus 7 more, so the picture
    // begins validly but has no pixel data.
    LoopbackServer broken(answer("200 OK", png.substr(0, 40)));
    LoopbackServer failing(answer("500 Internal Server Error"));
    // A redirect from the probe counts as online and leads to the banner; a plain 200 leads to the
    // button. With no answer, or with a banner that fails, neither shows.
    struct Case {
        const char* what;
        std::string probe, site;
        bool banner, button;
    } cases[] = {
        {"online", redirected.url(), site.url(""), true, false},
        {"offline", notRedirected.url(), site.url(""), false, true},
        {"no answer", refusedUrl(), site.url(""), false, false},
        {"a broken banner", redirected.url(), broken.url(""), false, false},
        {"a failing site", redirected.url(), failing.url(""), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Env env(c.probe, c.site);
        auto curl = std::make_shared<plat::CurlNetwork>(std::chrono::seconds(2));
        Toy toy(curl);
        toy.toTitle();
        // Probe, then banner: each answer arrives off the frame thread and shows a frame later.
        for (int i = 0; i < 2; ++i) {
            // The banner is asked for only once a frame has delivered the probe's answer, so each
            // request needs its own wait and its own frame.
            ASSERT_TRUE(curl->waitIdle(std::chrono::seconds(10)));
            toy.frames(1);
        }
        EXPECT_EQ(toy.bannerShown(), c.banner);
        EXPECT_EQ(toy.moreApps()->visible(), c.button);
        if (c.banner) {
            ASSERT_EQ(toy.root->imageLoader->numChildren(), 1);
            plat::Rect r = toy.root->imageLoader->getBounds();
            EXPECT_EQ(r.x, 6);
            EXPECT_EQ(r.y, 570);
            EXPECT_EQ(r.w, 300);
        } else if (toy.root->imageLoader) {
            EXPECT_EQ(toy.root->imageLoader->numChildren(), 0);
        }
    }
    // Three of the five cases point at this site, but only the online one asks it for a banner.
    EXPECT_EQ(site.requests(), 1);
}

// Answers held until the test lets them go.
struct HeldNetwork : plat::Network {
    std::vector<std::function<void()>> held;
    void request(const std::string&, std::function<void(plat::HttpStatus)> done) override {
        held.push_back([done] { done({true, 302, true}); });
    }
    void loadPicture(const std::string&, plat::PictureDone done) override {
        held.push_back([done] { done(nullptr); });
    }
    // The entry stays in the list after its release, so indices keep their meaning and one answer
    // can be given twice, as the test below does with entry 0.
    void release(size_t i) { held.at(i)(); }
};

TEST(GateNetwork, AnAnswerAfterTheTitleScreenWasLeftShowsNothing) {
    auto held = std::make_shared<HeldNetwork>();
    Toy toy(held);
    toy.toTitle();
    ASSERT_EQ(held->held.size(), 1u);
    // Until the probe answers, neither the banner nor the button.
    EXPECT_FALSE(toy.bannerShown());
    EXPECT_FALSE(toy.moreApps()->visible());
    toy.root->gotoAndStop("ACT1");
    toy.frames(1);
    held->release(0);
    EXPECT_EQ(held->held.size(), 1u);  // no banner was asked for
    EXPECT_EQ(toy.root->imageLoader->parent(), nullptr);
    // Back on the title, the earlier visit's answer still shows nothing; this visit's does.
    toy.root->gotoAndStop("Title");
    // Returning to the title sends a second probe, so entry 0 belongs to the first visit and entry
    // 1 to this one.
    ASSERT_EQ(held->held.size(), 2u);
    held->release(0);
    EXPECT_EQ(held->held.size(), 2u);
    // Only now is the banner asked for, as entry 2. It stays unanswered, since the loader joins
    // the root before its picture comes.
    held->release(1);
    EXPECT_EQ(held->held.size(), 3u);
    EXPECT_EQ(toy.root->imageLoader->parent(), toy.root);
}

}  // namespace
