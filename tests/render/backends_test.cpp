// The SDL back ends' own logic: locales as language codes, touch point ids, the graphics
// driver's files, and HTTP status requests against a server on the loopback interface.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "platform/sdl/app_sdl.h"
#include "platform/sdl/driver_preload.h"
#include "platform/sdl/net_curl.h"
#include "platform/sdl/system_sdl.h"
#include "platform/stage.h"

namespace {

using namespace plat;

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

TEST(Locales, TheSystemsLocaleComesFromTheEnvironment) {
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

    EXPECT_FALSE(s.exitRequested());
    s.exitApplication();
    EXPECT_TRUE(s.exitRequested());
}

// Sets or clears an environment variable for the scope's length.
class EnvScope {
public:
    EnvScope(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvScope() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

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
        EnvScope path("LIBGL_DRIVERS_PATH", c.driversPath);
        EnvScope name("MESA_LOADER_DRIVER_OVERRIDE", c.override);
        std::vector<std::string> files = graphicsDriverFiles();
        ASSERT_GE(files.size(), 2u);
        EXPECT_EQ(files[0], "libGL.so.1");
        EXPECT_EQ(files.size() == 3 ? files[2] : "", c.driver);
    }
    // Without a path the system's folder is used, and the loading itself leaves nothing behind.
    EnvScope path("LIBGL_DRIVERS_PATH", nullptr);
    EnvScope name("MESA_LOADER_DRIVER_OVERRIDE", nullptr);
    std::vector<std::string> files = graphicsDriverFiles();
    if (files.size() == 3) {
        EXPECT_EQ(files[2].substr(files[2].size() - 14), "/swrast_dri.so");
    }
    GraphicsDriverPreload preload;
    preload.wait();
}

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

// A one-shot HTTP server on 127.0.0.1 that answers every request with `answer`.
class LoopbackServer {
public:
    explicit LoopbackServer(std::string answer) : answer_(std::move(answer)) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        listen(fd_, 4);
        thread_ = std::thread([this] {
            int c = accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            char buf[2048];
            std::string req;
            while (req.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = read(c, buf, sizeof buf);
                if (n <= 0) break;
                req.append(buf, size_t(n));
            }
            (void)!write(c, answer_.data(), answer_.size());
            close(c);
        });
    }
    ~LoopbackServer() {
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/probe"; }

private:
    std::string answer_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// A port with nothing listening: the connection is refused at once.
std::string refusedUrl() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/probe";
}

class CurlTest : public ::testing::Test {
protected:
    void SetUp() override {
        stage = std::make_shared<Stage>();
        Stage::setCurrent(stage.get());
    }
    void TearDown() override {
        if (Stage::current() == stage.get()) Stage::setCurrent(nullptr);
    }
    // Requests `url` and returns the answer as the frame thread sees it.
    std::optional<HttpStatus> ask(const std::string& url) {
        std::optional<HttpStatus> got;
        net.request(url, [&](HttpStatus s) { got = s; });
        EXPECT_TRUE(net.waitIdle(std::chrono::seconds(10)));
        // The answer waits in the stage's queue for the frame thread.
        EXPECT_FALSE(got.has_value());
        stage->frame();
        return got;
    }
    CurlNetwork net{std::chrono::seconds(5)};
    std::shared_ptr<Stage> stage;
};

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
    std::atomic<bool> called{false};
    net.request(server.url(), [&](HttpStatus) { called = true; });
    Stage::setCurrent(nullptr);
    stage.reset();
    EXPECT_TRUE(net.waitIdle(std::chrono::seconds(10)));
    EXPECT_FALSE(called);
    EXPECT_EQ(net.inFlight(), 0);
}

}  // namespace
