// The SDL back ends' own logic: locales as language codes, touch point ids, the graphics
// driver's files, and HTTP status requests against a server on the loopback interface.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "platform/sdl/app_sdl.h"
#include "platform/sdl/driver_preload.h"
#include "platform/library.h"
#include "platform/sdl/net_curl.h"
#include "platform/sdl/sdl_libs.h"
#include "platform/sdl/system_sdl.h"
#include "platform/stage.h"
#include "loopback_server.h"

namespace {

using namespace plat;
using romp::testing::LoopbackServer;
using romp::testing::refusedUrl;

// The first locale alone decides languageOf, while preferredOf keeps the whole list in order. The
// rows fix the edge cases: an empty list falls back to "en" and "en-US", an empty region adds no
// hyphen ("zh" stays "zh"), and letter case is normalised, so {"DE", "de"} gives "de" and "de-DE".
TEST(Locales, LanguageIsTwoLettersExceptChineseWhichKeepsItsRegion) {
    struct Case {
        std::vector<Locale> locales;
        std::string language;
        std::vector<std::string> preferred;
    } cases[] = {
        {{}, "en", {"en-US"}},
        {{{"fr", "FR"}}, "fr", {"fr-FR"}},
        {{{"fr", "CA"}, {"en", "US"}}, "fr", {"fr-CA", "en-US"}},
        {{{"zh", "CN"}}, "zh-CN", {"zh-CN"}},
        {{{"zh", "TW"}}, "zh-TW", {"zh-TW"}},
        {{{"zh", ""}}, "zh", {"zh"}},
        {{{"pt", "BR"}, {"en", ""}}, "pt", {"pt-BR", "en"}},
        {{{"DE", "de"}}, "de", {"de-DE"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(languageOf(c.locales), c.language);
        EXPECT_EQ(preferredOf(c.locales), c.preferred);
    }
}

// setenv changes the whole process, so both variables are saved first and put back afterwards;
// otherwise later tests would run under a French locale. LANGUAGE is cleared so that LANG alone
// decides the answer.
TEST(Locales, TheSystemsLocaleComesFromTheEnvironment) {
    // An empty optional means the variable was not set, which is different from being set to an
    // empty string and is restored differently.
    std::optional<std::string> saved[2];
    const char* names[2] = {"LANG", "LANGUAGE"};
    for (int i = 0; i < 2; ++i)
        if (const char* v = std::getenv(names[i])) saved[i] = v;
    setenv("LANG", "fr_CA.UTF-8", 1);
    unsetenv("LANGUAGE");
    SdlSystem s;
    EXPECT_EQ(s.language(), "fr");
    ASSERT_FALSE(s.preferredLanguages().empty());
    EXPECT_EQ(s.preferredLanguages()[0], "fr-CA");
    for (int i = 0; i < 2; ++i)
        if (saved[i])
            setenv(names[i], saved[i]->c_str(), 1);
        else
            unsetenv(names[i]);

    // Asking to exit just raises a flag that the caller polls: the process is still running on the
    // next line to read it.
    EXPECT_FALSE(s.exitRequested());
    s.exitApplication();
    EXPECT_TRUE(s.exitRequested());
}

// Sets or clears an environment variable for the scope's length.
class EnvScope {
public:
    // A null value means the variable is removed for the scope. The old value is copied into a
    // string at once, because the pointer from getenv may no longer hold it after setenv or
    // unsetenv.
    EnvScope(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Scopes on the same variable must end in reverse order of their making, as block scoping
    // ensures, or an inner value would be put back last.
    ~EnvScope() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // The pointer is kept, not the text, so the name must outlive the scope; the string literals
    // passed here do.
    const char* name_;
    std::optional<std::string> old_;
};

// graphicsDriverFiles gives at least two libraries, libGL.so.1 first, and a third entry when it
// settles on a Mesa driver. With two folders in the path the first row expects the first folder,
// and an override of "iris" becomes iris_dri.so in place of swrast_dri.so.
TEST(GraphicsDriver, TheMesaDriverComesFromTheDriversPathOrTheSystemFolder) {
    struct Case {
        const char* driversPath;
        const char* override;
        std::string driver;  // the last file, "" for none
    } cases[] = {
        {"/opt/mesa/dri:/usr/lib/dri", nullptr, "/opt/mesa/dri/swrast_dri.so"},
        {"/opt/mesa/dri", "iris", "/opt/mesa/dri/iris_dri.so"},
        // A driver name is a name: one with a folder in it is not loaded.
        {"/opt/mesa/dri", "../../tmp/evil", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driversPath);
        // Both variables are pinned on each round, one of them to unset where the row has null, so
        // the machine's own settings cannot change the result.
        EnvScope path("LIBGL_DRIVERS_PATH", c.driversPath);
        EnvScope name("MESA_LOADER_DRIVER_OVERRIDE", c.override);
        std::vector<std::string> files = graphicsDriverFiles();
        ASSERT_GE(files.size(), 2u);
        EXPECT_EQ(files[0], "libGL.so.1");
        // Two entries mean no driver was chosen, which is compared as the empty string of the last
        // row.
        EXPECT_EQ(files.size() == 3 ? files[2] : "", c.driver);
    }
    // Without a path the system's folder is used, and the loading itself leaves nothing behind.
    EnvScope path("LIBGL_DRIVERS_PATH", nullptr);
    EnvScope name("MESA_LOADER_DRIVER_OVERRIDE", nullptr);
    std::vector<std::string> files = graphicsDriverFiles();
    // Whether a third entry exists here depends on the machine, so its absence is accepted and
    // just its name is checked. The 14 is the length of "/swrast_dri.so".
    if (files.size() == 3) {
        EXPECT_EQ(files[2].substr(files[2].size() - 14), "/swrast_dri.so");
    }
    GraphicsDriverPreload preload;
    preload.wait();
}

// Ids stay with a finger until its end, which returns the id it frees. After 7001 ends, 7002 still
// holds 2, so 7003 takes 1 and 7004 has to take 3. A finger that is not down gives -1 from both
// find and end.
TEST(FingerIds, FingersGetTheLowestFreeIdFromOne) {
    FingerIds ids;
    EXPECT_EQ(ids.begin(7001), 1);
    EXPECT_EQ(ids.begin(7002), 2);
    EXPECT_EQ(ids.begin(7001), 1);  // a repeated down keeps its id
    EXPECT_EQ(ids.find(7002), 2);
    EXPECT_EQ(ids.end(7001), 1);
    EXPECT_EQ(ids.find(7001), -1);
    EXPECT_EQ(ids.begin(7003), 1);  // freed ids are reused
    EXPECT_EQ(ids.begin(7004), 3);
    EXPECT_EQ(ids.end(9999), -1);
}

// Gives each test a current stage and a network. Answers pass through that stage's queue, so a
// stage must be current when the request is made and must run a frame before the callback is seen.
class CurlTest : public ::testing::Test {
protected:
    void SetUp() override {
        stage = std::make_shared<Stage>();
        Stage::setCurrent(stage.get());
    }
    void TearDown() override {
        // A test may have replaced or cleared the current stage already; another stage's
        // registration is left alone.
        if (Stage::current() == stage.get()) Stage::setCurrent(nullptr);
    }
    // Requests `url` and returns the answer as the frame thread sees it.
    std::optional<HttpStatus> ask(const std::string& url) {
        std::optional<HttpStatus> got;
        net.request(url, [&](HttpStatus s) { got = s; });
        // The wait is longer than the network's own 5 second timeout, so a request that times out
        // still ends inside it and is reported as unanswered.
        EXPECT_TRUE(net.waitIdle(std::chrono::seconds(10)));
        // The answer waits in the stage's queue for the frame thread.
        EXPECT_FALSE(got.has_value());
        // Running one frame empties the queue on this thread, which is what calls the lambda. If
        // it never ran, the empty optional is returned, and callers assert on that before reading
        // a status.
        stage->frame();
        return got;
    }
    CurlNetwork net{std::chrono::seconds(5)};
    std::shared_ptr<Stage> stage;
};

// "Answered" means a valid HTTP status came back, whatever it was: 404 counts. The redirect keeps
// its status 302, so it is reported and not followed.
TEST_F(CurlTest, ARedirectAnAnswerAndNoAnswerAreToldApart) {
    {
        LoopbackServer server("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1/elsewhere\r\nContent-Length: 0\r\n\r\n");
        auto st = ask(server.url());
        ASSERT_TRUE(st.has_value());
        EXPECT_TRUE(st->answered);
        EXPECT_EQ(st->status, 302);
        EXPECT_TRUE(st->redirected);
    }
    {
        LoopbackServer server("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
        auto st = ask(server.url());
        ASSERT_TRUE(st.has_value());
        EXPECT_TRUE(st->answered);
        EXPECT_EQ(st->status, 200);
        EXPECT_FALSE(st->redirected);
    }
    {
        LoopbackServer server("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
        auto st = ask(server.url());
        ASSERT_TRUE(st.has_value());
        EXPECT_TRUE(st->answered);
        EXPECT_FALSE(st->redirected);
    }
    auto refused = ask(refusedUrl());
    ASSERT_TRUE(refused.has_value());
    EXPECT_FALSE(refused->answered);
    // Garbage in place of HTTP is no answer either.
    LoopbackServer garbage("nonsense\r\n\r\n");
    auto bad = ask(garbage.url());
    ASSERT_TRUE(bad.has_value());
    EXPECT_FALSE(bad->answered);
}

TEST_F(CurlTest, AnAnswerForAStageThatIsGoneIsDropped) {
    LoopbackServer server("HTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Length: 0\r\n\r\n");
    // Atomic because a callback that wrongly ran could come from another thread while this one
    // waits.
    std::atomic<bool> called{false};
    net.request(server.url(), [&](HttpStatus) { called = true; });
    // The current stage is cleared before it is destroyed, so the global pointer never refers to a
    // dead stage while the request is still running.
    Stage::setCurrent(nullptr);
    stage.reset();
    EXPECT_TRUE(net.waitIdle(std::chrono::seconds(10)));
    EXPECT_FALSE(called);
    // A dropped answer must still be counted as finished, or waiting for idle would never succeed
    // again.
    EXPECT_EQ(net.inFlight(), 0);
}

}  // namespace

namespace {

// A small PNG picture, made by the same writer as the screenshots.
std::string pngBytes(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 250, 180, 70, 255));
    // Every call reuses this one file name, so the bytes are read back into memory before
    // returning and the next call may overwrite it.
    std::string file = ::testing::TempDir() + "romp_banner_fixture.png";
    EXPECT_TRUE(savePng(s, file));
    SDL_FreeSurface(s);
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The length is taken from the body as given, so a truncated picture is still a complete HTTP
// answer and has to be rejected by the decoder, not by the transfer.
std::string answerWith(const std::string& status, const std::string& type, const std::string& body) {
    return "HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

class CurlPictureTest : public CurlTest {
protected:
    // Loads `url` and returns what the frame thread is handed, with the time it took.
    std::shared_ptr<const PictureAsset> load(CurlNetwork& n, const std::string& url, double* seconds = nullptr,
                                             plat::PictureFit fit = {}) {
        // Kept apart from the picture because null is a valid delivery: it tells "called with no
        // picture" from "never called".
        bool called = false;
        std::shared_ptr<const PictureAsset> got;
        auto t0 = std::chrono::steady_clock::now();
        n.loadPicture(url, fit, [&](std::shared_ptr<const PictureAsset> p) { called = true, got = p; });
        EXPECT_TRUE(n.waitIdle(std::chrono::seconds(20)));
        // Taken before the frame runs, so the time covers the load alone.
        if (seconds) *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_FALSE(called);  // delivered between frames only
        stage->frame();
        EXPECT_TRUE(called);
        return got;
    }
};

TEST_F(CurlPictureTest, APngAnswerBecomesAPictureOfItsSize) {
    std::string png = pngBytes(48, 20);
    LoopbackServer server(answerWith("200 OK", "image/png", png));
    auto pic = load(net, server.url("/mirouapps/images/banner.png"));
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->width, 48);
    EXPECT_EQ(pic->height, 20);
    // Held in memory, decoded: no file is written for it.
    EXPECT_TRUE(pic->file.empty());
    ASSERT_TRUE(pic->pixels);
    // One 32-bit value per pixel: 48 x 20 gives 960.
    EXPECT_EQ(pic->pixels->size(), size_t(48 * 20));
    auto raster = pic->raster(1);
    ASSERT_TRUE(raster && raster->ok());
    EXPECT_EQ(raster->fullW, 48);
    // Red is in the lowest byte: the fill of 250, 180, 70 is FA, B4, 46 in hex and reads as
    // 0x46B4FA. The mask leaves alpha out.
    EXPECT_EQ(raster->rgba[0] & 0xFFFFFFu, 0x46B4FAu);
}

TEST_F(CurlPictureTest, ALargePictureIsFittedAsItLoadsAndKeptAtTheFinestRasterScaleOnly) {
    // 2000 x 500 into a 200 x 100 box: 200 x 50, its pixels kept at 4 per stage pixel.
    LoopbackServer server(answerWith("200 OK", "image/png", pngBytes(2000, 500)));
    auto pic = load(net, server.url("/banner.png"), nullptr, {200, 100});
    ASSERT_NE(pic, nullptr);
    // The tighter side sets the ratio: 2000 / 200 is 10 and 500 / 100 is 5, so both sides are
    // divided by 10 and the picture keeps its shape.
    EXPECT_EQ(pic->width, 200);
    EXPECT_EQ(pic->height, 50);
    EXPECT_EQ(pic->pixelsW, 800);
    EXPECT_EQ(pic->pixelsH, 200);
    // Raster sizes follow the fitted size, not the source: 200 x 50 at scale 2 is 400 x 100, made
    // from the 800 x 200 pixels kept.
    auto raster = pic->raster(2);
    ASSERT_TRUE(raster && raster->ok());
    EXPECT_EQ(raster->fullW, 400);
    EXPECT_EQ(raster->fullH, 100);
    // A small one is not enlarged.
    LoopbackServer small(answerWith("200 OK", "image/png", pngBytes(48, 20)));
    pic = load(net, small.url("/banner.png"), nullptr, {200, 100});
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->width, 48);
    // Its own 48 pixels are kept, not 4 per stage pixel as above, since enlarging would add no
    // detail.
    EXPECT_EQ(pic->pixelsW, 48);
}

TEST_F(CurlPictureTest, AnythingButAWholePngAnswerGivesNoPicture) {
    std::string png = pngBytes(48, 20);
    struct Case {
        const char* what;
        std::string answer;
    } cases[] = {
        {"an error status", answerWith("500 Internal Server Error", "image/png", png)},
        {"a redirect", "HTTP/1.1 302 Found\r\nLocation: /elsewhere.png\r\nContent-Length: 0\r\n\r\n"},
        {"a page", answerWith("200 OK", "text/html", "<html><body>banner</body></html>")},
        {"a broken picture", answerWith("200 OK", "image/png", png.substr(0, png.size() / 2))},
        {"an empty answer", answerWith("200 OK", "image/png", "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackServer server(c.answer);
        EXPECT_EQ(load(net, server.url("/banner.png")), nullptr);
        // Exactly one request shows that a failure is not retried and that the redirect's target
        // is not fetched from this server.
        EXPECT_EQ(server.requests(), 1);
    }
    EXPECT_EQ(load(net, refusedUrl()), nullptr);
}

// The flood sizes agree: 50 << 20 is the 52428800 bytes announced. The time limits matter as much
// as the null result, since they show that a load neither drains the body nor hangs.
TEST_F(CurlPictureTest, AHugeOrSilentAnswerEndsWithinTheTimeoutWithNoPicture) {
    CurlNetwork quick{std::chrono::seconds(1)};
    double took = 0;
    // 50 MB announced and sent: the load stops at its size limit, long before the end.
    LoopbackServer announced(
        "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 52428800\r\n\r\n", LoopbackServer::Flood, 50u << 20);
    EXPECT_EQ(load(quick, announced.url("/banner.png"), &took), nullptr);
    EXPECT_LT(took, 3.0);
    // The same without a length: the body itself is cut off at the limit.
    LoopbackServer unannounced("HTTP/1.0 200 OK\r\nContent-Type: image/png\r\n\r\n", LoopbackServer::Flood, 50u << 20);
    EXPECT_EQ(load(quick, unannounced.url("/banner.png"), &took), nullptr);
    EXPECT_LT(took, 3.0);
    LoopbackServer silent("", LoopbackServer::Silent);
    EXPECT_EQ(load(quick, silent.url("/banner.png"), &took), nullptr);
    // The lower bound shows that the silent case really waited for the 1 second timeout instead of
    // failing early; 0.9 leaves room for timer error.
    EXPECT_GE(took, 0.9);
    EXPECT_LT(took, 3.0);
}

// Status requests keep to the same timeout as picture loads, but silence still reaches the
// callback, as an unanswered status, so a caller is not left waiting.
TEST_F(CurlTest, AProbeWithoutAnAnswerEndsWithinTheTimeout) {
    CurlNetwork quick{std::chrono::seconds(1)};
    LoopbackServer silent("", LoopbackServer::Silent);
    std::optional<HttpStatus> got;
    auto t0 = std::chrono::steady_clock::now();
    quick.request(silent.url(), [&](HttpStatus s) { got = s; });
    EXPECT_TRUE(quick.waitIdle(std::chrono::seconds(10)));
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    stage->frame();
    ASSERT_TRUE(got.has_value());
    EXPECT_FALSE(got->answered);
    EXPECT_LT(took, 3.0);
    LoopbackServer failing("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n");
    // This goes through the fixture's network with its 5 second timeout, not the quick one. A
    // server error is still an answer.
    auto st = ask(failing.url());
    ASSERT_TRUE(st.has_value());
    EXPECT_TRUE(st->answered);
    EXPECT_FALSE(st->redirected);
    // A huge page is not read: its status is all that counts.
    LoopbackServer big("HTTP/1.1 200 OK\r\nContent-Length: 52428800\r\n\r\n", LoopbackServer::Flood, 50u << 20);
    st = ask(big.url());
    ASSERT_TRUE(st.has_value());
    EXPECT_FALSE(st->redirected);
}

}  // namespace
