// The Back key when the quit dialog's resource cannot be read, the dialog resource against
// what its class needs, and the loader that reads such resources.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

#include "app/MainTimeline.h"
#include "app/QuitDialog.h"
#include "app/registry.h"
#include "platform/loader.h"
#include "platform/runtime.h"
#include "platform/system.h"
#include "world.h"

using romp::testing::World;

namespace {

namespace fs = std::filesystem;

// A folder of its own standing in for the application's files.
struct AppFiles {
    fs::path dir;
    // Initialised before the constructor body runs, so it holds the folder that was in force
    // before this one replaced it; the destructor puts it back.
    std::string saved = plat::appFilesDir();
    AppFiles() {
        static int n = 0;
        // The process id keeps parallel test runs apart and the counter keeps the instances of one
        // run apart: process 1234 makes romp-quit-1234-1, then romp-quit-1234-2.
        dir = fs::temp_directory_path() / ("romp-quit-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        fs::create_directories(dir);
        plat::setAppFilesDir(dir.string());
    }
    ~AppFiles() {
        plat::setAppFilesDir(saved);
        fs::remove_all(dir);
    }
    // The temporary stream is closed at the end of its statement, so the text is in the file
    // before the path is returned.
    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }
};

// files is declared first, so the folder is in place before the World is built and is removed only
// after the World has gone. The scripted system notes an exit in its exited field, which the tests
// read.
struct BackKey {
    AppFiles files;
    std::shared_ptr<plat::ScriptedSystem> system = std::make_shared<plat::ScriptedSystem>();
    World w{R"({"MainTimeline":{"frames":60}})", "MainTimeline"};
    romp::MainTimeline* main = dynamic_cast<romp::MainTimeline*>(w.scene);
    BackKey() { plat::setSystem(system); }
    ~BackKey() { plat::setSystem(nullptr); }
};

TEST(BackKey, ADialogThatCannotBeReadShowsNothingAndTheNextPressLeaves) {
    // Compared below with an optional string, so by its text and not by pointer; the case without
    // a file, nullopt, never equals it.
    const char* kFifo = "(a FIFO)";
    const std::vector<std::pair<const char*, std::optional<std::string>>> cases = {
        {"missing file", std::nullopt},
        {"corrupt file", R"({"format":"romp-library/1","root":"Quit","symbols":{"Quit":{"fra)"},
        {"no root symbol", R"({"format":"romp-library/1","symbols":{"Quit":{"frames":1}}})"},
        // Making it would never end: refused when read.
        {"a symbol placing itself", R"({"format":"romp-library/1","root":"Quit","symbols":{"Quit":{"layers":[
            {"instance":"quit","symbol":"Quit"}]}}})"},
        {"a cycle through others", R"({"format":"romp-library/1","root":"Quit","symbols":{
            "Quit":{"layers":[{"instance":"a","symbol":"A"}]},"A":{"layers":[{"instance":"quit","symbol":"Quit"}]}}})"},
        // Reading it would never end.
        {"a FIFO in place of the file", kFifo},
    };
    for (auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        BackKey b;
        ASSERT_NE(b.main, nullptr);
        // Opening a FIFO for reading normally blocks until a writer opens it too, and none does
        // here, so a plain open would not return.
        if (text == kFifo)
            ASSERT_EQ(::mkfifo((b.files.dir / "quit-50fps.json").c_str(), 0600), 0);
        else if (text)
            b.files.write("quit-50fps.json", *text);
        EXPECT_TRUE(b.w.stage->keyDown(plat::KeyEvent::Back)) << "the system must not close the toy";
        EXPECT_EQ(b.w.sounds(), std::vector<std::string>{"STOPALL"});
        b.w.frames(2);
        EXPECT_EQ(b.main->quitClip, nullptr);
        // The first press counts even though no dialog came up: quitClick stays set, and the next
        // press exits.
        EXPECT_TRUE(b.main->quitClick);
        // Nothing but the main timeline and the empty loader.
        ASSERT_EQ(b.w.stage->numChildren(), 2);
        auto* loader = dynamic_cast<plat::Loader*>(b.w.stage->getChildAt(1));
        ASSERT_NE(loader, nullptr);
        EXPECT_EQ(loader->numChildren(), 0);
        EXPECT_FALSE(b.system->exited);
        b.w.stage->keyDown(plat::KeyEvent::Back);
        EXPECT_TRUE(b.system->exited);
    }
}

TEST(BackKey, OtherKeysAreIgnored) {
    BackKey b;
    EXPECT_FALSE(b.w.stage->keyDown(plat::KeyEvent::Other, 65));
    EXPECT_FALSE(b.main->quitClick);
    EXPECT_TRUE(b.w.sounds().empty());
    EXPECT_EQ(b.w.stage->numChildren(), 1);
}

TEST(QuitResource, HasWhatTheDialogNeeds) {
    auto lib = plat::Library::load(std::string(ROMP_ASSETS_DIR) + "quit-50fps.json");
    plat::ClassRegistry reg;
    romp::registerClasses(reg);
    std::string all;
    for (auto& p : lib->checkContracts(reg)) all += p + "\n";
    EXPECT_TRUE(all.empty()) << all;
    const plat::SymbolDef* root = lib->symbol(lib->rootSymbol());
    ASSERT_NE(root, nullptr);
    bool hasQuit = false;
    // The instance name matters as much as the class: the language test below reaches the dialog
    // through clip("quit").
    for (auto& l : root->layers) hasQuit |= l.instance == "quit" && lib->symbol(l.symbol)->className == "QuitDialog";
    EXPECT_TRUE(hasQuit) << "the content's child quit is the dialog";
    for (auto& [id, pic] : lib->pictures()) EXPECT_TRUE(fs::exists(pic->file)) << id;
}

TEST(QuitResource, ShowsExactlyTheQuestionOfTheDevicesLanguage) {
    // The toy's classes, by which the dialog is made.
    World w{R"({"Scene":{"frames":1}})"};
    auto lib = plat::Library::load(std::string(ROMP_ASSETS_DIR) + "quit-50fps.json");
    auto system = std::make_shared<plat::ScriptedSystem>();
    plat::setSystem(system);
    const char* texts[] = {"texteFR", "texteEN", "texteDE", "texteES", "texteIT", "texteJA", "texteKO", "texteZH"};
    // Codes are matched exactly: zh-CN alone brings the Chinese text, while zh, zh-TW and an
    // upper-case FR fall back to English, as does pt, which has no text of its own.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"fr", "texteFR"}, {"en", "texteEN"}, {"de", "texteDE"}, {"es", "texteES"},    {"it", "texteIT"},
        {"ja", "texteJA"}, {"ko", "texteKO"}, {"zh-CN", "texteZH"}, {"zh-TW", "texteEN"}, {"zh", "texteEN"},
        {"pt", "texteEN"}, {"FR", "texteEN"}, {"", "texteEN"},
    };
    for (auto& [code, shown] : cases) {
        SCOPED_TRACE(code);
        // Set before create, since the dialog takes the code over as it is made; each code gets a
        // new dialog.
        system->lang = code;
        auto content = lib->create(lib->rootSymbol());
        auto* dialog = dynamic_cast<romp::QuitDialog*>(content->clip("quit"));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->langueCourante, code);
        // Checks all eight texts, not only the wanted one, so a second text left visible fails
        // too.
        for (const char* t : texts) EXPECT_EQ(dialog->getChildByName(t)->visible(), std::string(t) == shown) << t;
    }
    plat::setSystem(nullptr);
}

// ---------------------------------------------------------------- the loader

const char* kBox = R"({"format":"romp-library/1","root":"Box","symbols":{"Box":{"frames":3}}})";

// The handlers count through a captured this, so a Loading must outlive the loaders it makes. The
// tests declare it before their loader, which is therefore released first.
struct Loading {
    AppFiles files;
    World w{R"({"Scene":{"frames":1}})"};
    int completed = 0, failed = 0;
    std::shared_ptr<plat::Loader> make() {
        auto l = std::make_shared<plat::Loader>();
        l->onComplete([this](plat::LoadEvent&) { ++completed; });
        l->onError([this](plat::LoadEvent&) { ++failed; });
        return l;
    }
};

TEST(Loader, CompletesInTheNextFrameWithTheRootSymbolAsItsContent) {
    Loading t;
    auto loader = t.make();
    t.w.stage->addChild(loader);
    loader->load(t.files.write("box.json", kBox));
    // load only starts the work: the content and the call of the handler come with a frame, not
    // inside load.
    EXPECT_TRUE(loader->loading());
    EXPECT_EQ(loader->content(), nullptr);
    t.w.frames(1);
    EXPECT_FALSE(loader->loading());
    EXPECT_EQ(t.completed, 1);
    ASSERT_NE(loader->content(), nullptr);
    EXPECT_EQ(loader->content()->totalFrames(), 3);
    EXPECT_EQ(loader->content()->parent(), loader.get());
}

TEST(Loader, OnTheToysStageAFrameNeverWaitsForTheParse) {
    // A resource large enough that its parse outlasts a frame by far (its padding is read and skipped).
    std::string big = R"({"format":"romp-library/1","root":"Box","pad":[)";
    // Two million entries of five bytes each make about ten million bytes of padding.
    for (int i = 0; i < 2'000'000; ++i) big += "1234,";
    big += R"(0],"symbols":{"Box":{"frames":3}}})";
    Loading t;
    // With this off, a frame looks whether the load is done and goes on if not. Turned on again
    // below, it makes the frame wait, so a single one is enough to deliver.
    t.w.stage->waitForLoads = false;
    auto loader = t.make();
    loader->load(t.files.write("big.json", big));
    t.w.frames(1);
    EXPECT_TRUE(loader->loading()) << "the frame went on without it";
    EXPECT_EQ(t.completed, 0);
    // Still delivered between frames once read: the next frame that looks finds it.
    t.w.stage->waitForLoads = true;
    t.w.frames(1);
    EXPECT_EQ(t.completed, 1);
    ASSERT_NE(loader->content(), nullptr);
}

TEST(Loader, OnlyTheLatestLoadCounts) {
    Loading t;
    auto loader = t.make();
    // The second load replaces this one before a frame runs, so the failure of the unreadable text
    // is not reported.
    loader->load(t.files.write("bad.json", "nonsense"));
    loader->load(t.files.write("box.json", kBox));
    t.w.frames(1);
    EXPECT_EQ(t.completed, 1);
    EXPECT_EQ(t.failed, 0);
}

TEST(Loader, ACompletionNeverReachesADestroyedLoader) {
    Loading t;
    auto loader = t.make();
    loader->load(t.files.write("box.json", kBox));
    // The loader was never added to the stage, so this gives up the test's only hold on it while
    // the load is pending. The counters live in t and would still show a late call.
    loader.reset();
    t.w.frames(2);
    EXPECT_EQ(t.completed + t.failed, 0);
}

}  // namespace
