// The title screen's probe and banner through the real network layer (libcurl) against
// servers on the loopback interface, the settings pointed at them by their environment
// variables; and answers that come after the title screen was left.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <unistd.h>
#include <functional>
#include <iterator>
#include <vector>

#include <SDL.h>

#include "app/MainTimeline.h"
#include "app/RefsANDROID.h"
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

std::string pngBytes(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 70, 180, 250, 255));
    // A file of this process's own: the suite's tests run side by side, each in a process.
    std::string file = ::testing::TempDir() + "romp_gate_banner_" + std::to_string(::getpid()) + ".png";
    EXPECT_TRUE(plat::savePng(s, file));
    SDL_FreeSurface(s);
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::remove(file.c_str());
    return bytes;
}

// The status is pasted in as it stands, so a caller can append header lines to it, as the 302
// answer below does with its Location. Content-Length follows the body's real size.
std::string answer(const std::string& status, const std::string& body = "") {
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The whole toy on its own library, with the given network.
struct Toy {
    explicit Toy(std::shared_ptr<plat::Network> n,
                 std::shared_ptr<plat::ScriptedSystem> s = std::make_shared<plat::ScriptedSystem>())
        : net(std::move(n)), system(std::move(s)) {
        romp::testing::toyClasses();
        plat::setAudio(std::make_shared<plat::RecordingAudio>());
        plat::setSystem(system);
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
        for (int i = 0; i < 400 && root->currentLabel() != "Title"; ++i) frames(1);
        ASSERT_EQ(root->currentLabel(), "Title");
    }
    plat::DisplayObject* moreApps() const { return root->getChildByName("moreApps"); }
    bool bannerShown() const {
        return root->imageLoader && root->imageLoader->parent() == root && root->imageLoader->visible();
    }
    std::shared_ptr<plat::Network> net;
    std::shared_ptr<plat::ScriptedSystem> system;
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

TEST(GateNetwork, TheAddressesComeFromTheEnvironmentOnlyWhenTheyAreWebAddresses) {
    // The built-in site is the HTTPS one; the probe stays a plain-HTTP page.
    EXPECT_EQ(romp::siteHost(), "https://www.studio-mirou.example");
    EXPECT_EQ(romp::probeAddress().rfind("http://", 0), 0u);
    struct Case {
        const char* value;
        const char* site;  // what siteHost() gives then
    } cases[] = {
        {"http://127.0.0.1:9//", "http://127.0.0.1:9"},
        {"https://127.0.0.1:9", "https://127.0.0.1:9"},
        {"HTTPS://Example.com", "HTTPS://Example.com"},
        {"javascript:alert(1)//", "https://www.studio-mirou.example"},
        {"file:///etc/passwd", "https://www.studio-mirou.example"},
        {"http:///etc/passwd", "https://www.studio-mirou.example"},
        {"data:text/html,x", "https://www.studio-mirou.example"},
        {"", "https://www.studio-mirou.example"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Env env(c.value, c.value);
        EXPECT_EQ(romp::siteHost(), c.site);
        std::string probe = std::string(c.site) == "https://www.studio-mirou.example" ? romp::probeAddress() : c.value;
        EXPECT_EQ(romp::probeAddress(), probe);
    }
}

TEST(GateNetwork, TheRealProbeAndBannerDecideBetweenBannerAndButton) {
    std::string png = pngBytes(300, 60);
    LoopbackServer redirected(answer("302 Found\r\nLocation: http://127.0.0.1/elsewhere"));
    LoopbackServer notRedirected(answer("200 OK", "<html></html>"));
    LoopbackServer site(answer("200 OK", png));
    LoopbackServer broken(answer("200 OK", png.substr(0, 40)));
    LoopbackServer failing(answer("500 Internal Server Error"));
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
            ASSERT_TRUE(curl->waitIdle(std::chrono::seconds(10)));
            toy.frames(1);
        }
        EXPECT_EQ(toy.bannerShown(), c.banner);
        EXPECT_EQ(toy.moreApps()->visible(), c.button);
        if (c.banner) {
            ASSERT_EQ(toy.root->imageLoader->numChildren(), 1);
            // 300 x 60 fitted into the 196 x 74 box at (128, 14), centred in it.
            plat::Rect r = toy.root->imageLoader->getBounds();
            EXPECT_NEAR(r.x, 128, 1e-9);
            EXPECT_NEAR(r.y, 14 + (74 - 39.2) / 2, 1e-9);
            EXPECT_NEAR(r.w, 196, 1e-9);
            EXPECT_NEAR(r.h, 39.2, 1e-9);
        } else if (toy.root->imageLoader) {
            EXPECT_EQ(toy.root->imageLoader->numChildren(), 0);
        }
    }
    EXPECT_EQ(site.requests(), 1);
}

// The toy online on the title: a redirecting probe and a site with a 300 x 60 banner.
struct OnlineTitle {
    LoopbackServer probe{answer("302 Found\r\nLocation: http://127.0.0.1/elsewhere")};
    LoopbackServer site{answer("200 OK", pngBytes(300, 60))};
    Env env{probe.url(), site.url("")};
    std::shared_ptr<plat::CurlNetwork> curl = std::make_shared<plat::CurlNetwork>(std::chrono::seconds(2));
    Toy toy{curl};
    // To the title, the probe's answer and then the banner's each delivered.
    void settle() {
        toy.toTitle();
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(curl->waitIdle(std::chrono::seconds(10)));
            toy.frames(1);
        }
        ASSERT_TRUE(toy.bannerShown());
    }
};

// What the toy sends: nothing that tells who or what it is. Each request is a bare GET with
// the host and curl's "Accept: */*" only.
TEST(GateNetwork, RequestsCarryNoIdentifier) {
    OnlineTitle t;
    ASSERT_NO_FATAL_FAILURE(t.settle());
    std::vector<std::string> heads = t.probe.heads();
    for (const std::string& h : t.site.heads()) heads.push_back(h);
    ASSERT_EQ(heads.size(), 2u);
    for (const std::string& head : heads) {
        SCOPED_TRACE(head);
        size_t eol = head.find("\r\n");
        EXPECT_EQ(head.rfind("GET /", 0), 0u);
        for (size_t at = eol; at != std::string::npos && at + 2 < head.size();) {
            size_t next = head.find("\r\n", at + 2);
            std::string line = head.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
            std::string name = line.substr(0, line.find(':'));
            for (char& ch : name) ch = char(std::tolower(static_cast<unsigned char>(ch)));
            EXPECT_TRUE(name == "host" || name == "accept") << "header sent: " << line;
            at = next;
        }
    }
}

// One banner per visit of the title: opening and closing the gate, right or wrong, shows the
// same picture again and asks the site for nothing more.
TEST(GateNetwork, TheBannerIsFetchedOncePerVisitAndReusedWhenTheGateCloses) {
    OnlineTitle t;
    ASSERT_NO_FATAL_FAILURE(t.settle());
    Toy& toy = t.toy;
    ASSERT_EQ(toy.root->imageLoader->numChildren(), 1);
    plat::DisplayObject* picture = toy.root->imageLoader->getChildAt(0);
    for (int i = 0; i < 20; ++i) {
        toy.root->addParentalControl();
        ASSERT_EQ(toy.root->Pcontrol->parent(), toy.root);
        toy.root->resetAll();
        ASSERT_TRUE(t.curl->waitIdle(std::chrono::seconds(10)));
        toy.frames(1);
    }
    EXPECT_TRUE(toy.bannerShown());
    ASSERT_EQ(toy.root->imageLoader->numChildren(), 1);
    EXPECT_EQ(toy.root->imageLoader->getChildAt(0), picture);
    EXPECT_EQ(t.site.requests(), 1);
    // A new visit of the title fetches it anew, once.
    toy.root->gotoAndStop("ACT1");
    toy.frames(1);
    toy.root->gotoAndStop("Title");
    ASSERT_NO_FATAL_FAILURE(t.settle());
    EXPECT_EQ(t.site.requests(), 2);
}

// The banner's address on the maker's site, by the store the build is for.
TEST(GateStores, EachStoreAsksForItsOwnBanner) {
    struct Case {
        const char* store;
        bool romp::RefsANDROID::*flag;
        const char* banner;
    } cases[] = {
        {"android", &romp::RefsANDROID::isANDROID, "https://www.studio-mirou.example/mirouapps/images/bannerYardoandroid.png"},
        {"amazon", &romp::RefsANDROID::isAMAZON, "https://www.studio-mirou.example/mirouapps/images/bannerYardoamazon.png"},
        {"vtech", &romp::RefsANDROID::isVTECH, "https://www.studio-mirou.example/mirouapps/images/bannerYardovtech.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.store);
        romp::RefsANDROID flags;
        flags.isANDROID = false;
        flags.*c.flag = true;
        romp::setStoreFlags(flags);
        auto scripted = std::make_shared<plat::ScriptedNetwork>();
        scripted->mode = plat::ScriptedNetwork::Online;
        Toy toy(scripted);
        toy.toTitle();
        toy.frames(2);
        EXPECT_EQ(scripted->pictureRequests, std::vector<std::string>{c.banner});
    }
    romp::setStoreFlags(romp::RefsANDROID::ofBuild());
}

// The device catalogue's address for every first preferred language, one row each, and the
// US English row for any other.
TEST(GateStores, TheDeviceCatalogueFollowsTheFirstPreferredLanguage) {
    struct Case {
        std::vector<std::string> languages;
        const char* category;
        const char* filter;
    } cases[] = {
        {{"fr-FR", "en-US"}, "translate_fr_fre_games", "translate_fr_fre_studio_mirou"},
        {{"en-US"}, "translate_us_eng_learning_games", "translate_us_eng_studio_mirou"},
        {{"en-GB", "fr-FR"}, "translate_gb_eng_learning_games", "translate_gb_eng_studio_mirou"},
        {{"en-CA"}, "translate_ca_eng_learning_games", "translate_ca_eng_studio_mirou"},
        {{"fr-CA"}, "translate_ca_fre_games", "translate_ca_fre_studio_mirou"},
        {{"de-DE"}, "translate_de_ger_games", "translate_de_ger_studio_mirou"},
        {{"ja-JP", "fr-FR"}, "translate_us_eng_learning_games", "translate_us_eng_studio_mirou"},
        {{"de"}, "translate_us_eng_learning_games", "translate_us_eng_studio_mirou"},
        {{}, "translate_us_eng_learning_games", "translate_us_eng_studio_mirou"},
    };
    romp::RefsANDROID flags;
    flags.isANDROID = false;
    flags.isVTECH = true;
    romp::setStoreFlags(flags);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.languages.empty() ? "none" : c.languages.front());
        auto system = std::make_shared<plat::ScriptedSystem>();
        system->preferred = c.languages;
        Toy toy(std::make_shared<plat::ScriptedNetwork>(), system);
        toy.toTitle();
        toy.root->openCatalogue();
        ASSERT_FALSE(system->webViews.empty());
        EXPECT_EQ(system->webViews.back()->url, std::string("http://127.0.0.1:1668/4b1e9c07f3a2d8e65c0b7a9f12e4d3c8?category=") +
                                                     c.category + "&filter=" + c.filter);
        EXPECT_TRUE(system->opened.empty());
    }
    romp::setStoreFlags(romp::RefsANDROID::ofBuild());
}

// Answers held until the test lets them go.
struct HeldNetwork : plat::Network {
    std::vector<std::function<void()>> held;
    void request(const std::string&, std::function<void(plat::HttpStatus)> done) override {
        held.push_back([done] { done({true, 302, true}); });
    }
    void loadPicture(const std::string&, plat::PictureFit, plat::PictureDone done) override {
        held.push_back([done] { done(nullptr); });
    }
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
