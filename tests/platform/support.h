// Helpers shared by the platform tests: inline libraries, a stage per test, an event log.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/library.h"
#include "platform/random.h"
#include "platform/stage.h"
#include "platform/system.h"

namespace test {

inline const std::string kDemoDir = ROMP_DEMO_DIR;

// A library from inline JSON; picture files resolve against the demo folder.
inline std::shared_ptr<plat::Library> lib(const std::string& json) {
    return plat::Library::parse(json, kDemoDir, "inline.json");
}

// What happened, in order, for tests of ordering.
inline std::vector<std::string>& log() {
    static std::vector<std::string> l;
    return l;
}

// A fresh stage as the current one, a recording audio back end and a seeded random source.
class StageTest : public ::testing::Test {
protected:
    void SetUp() override {
        log().clear();
        stage = std::make_shared<plat::Stage>();
        plat::Stage::setCurrent(stage.get());
        recorder = std::make_shared<plat::RecordingAudio>();
        plat::setAudio(recorder);
        plat::rng().seed(1);
    }
    void TearDown() override {
        plat::Stage::setCurrent(nullptr);
        stage.reset();
        plat::setAudio(nullptr);
    }
    // Creates a symbol's clip (with its first-frame set-up) and puts it on the stage.
    plat::Clip* place(const std::shared_ptr<plat::Library>& l, const std::string& symbol) {
        auto c = l->construct(symbol);
        EXPECT_TRUE(c) << symbol;
        stage->addChild(c);
        c->runConstructionActions();
        return c.get();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) stage->frame();
    }
    void tap(int id, double x, double y) {
        stage->touchBegin(id, x, y);
        stage->touchEnd(id, x, y);
    }

    std::shared_ptr<plat::Stage> stage;
    std::shared_ptr<plat::RecordingAudio> recorder;
};

}  // namespace test
