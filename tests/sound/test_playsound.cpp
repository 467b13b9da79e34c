// The bank on the recording backend: table, play operations, channel fields, silence.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "sound/Playsound.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Runs the sound bank against a recorder in place of a device, so each play becomes a log entry
// the tests can read. The fixture installs a fresh recorder and resets the bank, whose files are
// then opened by the first play or the first request for ids. A play goes through the bank to the
// recorder, and the channel it returns lands in that sound's static field, -1 when nothing played.
// Bank and backend are process-wide, so the fixture's set-up and tear-down both reset them.
class CountingAudio : public plat::RecordingAudio {
public:
    int opens = 0;
    std::map<plat::SoundId, float> gains, answerGains;
    // Counts calls, not files, and forwards them so that ids and the log still come from the
    // recorder.
    std::vector<plat::SoundId> openAll(const std::vector<std::string>& paths) override {
        ++opens;
        return RecordingAudio::openAll(paths);
    }
    // Keyed by id, so the map's size tells how many different sounds were given a level.
    void setGain(plat::SoundId id, float alone, float answer) override {
        gains[id] = alone;
        answerGains[id] = answer;
    }
};

class PlaysoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        audio = std::make_shared<CountingAudio>();
        plat::setAudio(audio);
        Playsound::resetForTests();
    }
    void TearDown() override {
        Playsound::resetForTests();
        plat::setAudio(nullptr);
    }
    // Kept here as well as in the platform layer, so a test can still read this log after
    // installing another backend.
    std::shared_ptr<CountingAudio> audio;
};

struct PlayOp {
    const char* name;
    void (*play)();
    int* channel;
};

// Each entry of sounds.def becomes one row, in the file's order, which lets a row's index serve as
// an index into the bank's table too.
const PlayOp kOps[] = {
#define ROMP_SOUND(folder, Name, Tier) {#Name, &Playsound::Play##Name, &Playsound::Stop##Name},
#include "sound/sounds.def"
#undef ROMP_SOUND
};

TEST(PlaysoundTable, EverySoundFileIsOneSoundOfTheBankFoundByItsName) {
    // The files on disk, not a list of them: a sound added, dropped or moved shows here.
    const fs::path son = fs::path(ROMP_ASSETS_DIR) / "son";
    std::set<std::string> names;
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(son)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".mp3") continue;
        ++files;
        const std::string name = entry.path().stem().string();
        const std::string rel = "son/" + fs::relative(entry.path(), son).generic_string();
        SCOPED_TRACE(rel);
        // Lookup is by bare name without the folder, so a name must be unique across all folders.
        EXPECT_TRUE(names.insert(name).second) << "two files named " << name;
        const int id = Playsound::find(name);
        ASSERT_GE(id, 0) << "no sound of the bank is named " << name;
        EXPECT_EQ(Playsound::path(id), rel);
    }
    // The loop shows that each file has its own row; equal counts then show that no row lacks a
    // file.
    EXPECT_EQ(files, Playsound::table().size());
    // One family of sounds may lie in several folders.
    EXPECT_EQ(Playsound::path(Playsound::find("Perso_Drag")), "son/persos/Perso_Drag.mp3");
    EXPECT_EQ(Playsound::path(Playsound::find("Sapin_0")), "son/object/Sapin_0.mp3");
    EXPECT_EQ(Playsound::path(Playsound::find("Sapin_1")), "son/wood/Sapin_1.mp3");
    EXPECT_EQ(Playsound::find("NoSuchSound"), -1);
    EXPECT_EQ(Playsound::path(Playsound::table().size()), "");
}

TEST_F(PlaysoundTest, EveryOperationPlaysItsOwnFileOnceOpened) {
    // Must hold before the loop below, which uses one index for both arrays.
    ASSERT_EQ(std::size(kOps), Playsound::table().size());
    for (const auto& op : kOps) EXPECT_EQ(*op.channel, -1) << op.name;
    for (std::size_t i = 0; i < std::size(kOps); ++i) {
        kOps[i].play();
        ASSERT_EQ(audio->log().size(), i + 1);
        const auto& e = audio->log().back();
        EXPECT_EQ(e.path, Playsound::path(i)) << kOps[i].name;
        EXPECT_EQ(e.path, std::string("son/") + Playsound::table()[i].folder + "/" + kOps[i].name + ".mp3");
        EXPECT_EQ(e.loops, std::string(kOps[i].name) == "Main_Title" ? 9999 : 0) << kOps[i].name;
        // Each operation plays once and nothing fails, so channel and index advance together: the
        // third operation gets channel 2.
        EXPECT_EQ(*kOps[i].channel, static_cast<int>(i)) << kOps[i].name;  // the recorder counts from 0
    }
    EXPECT_EQ(audio->opens, 1);
}

TEST_F(PlaysoundTest, OpeningHandsEachSoundItsTiersLevelAndTheAnswerLevel) {
    // Asking for the ids opens the bank, which is when the levels are handed over.
    const auto& ids = Playsound::ids();
    ASSERT_EQ(audio->gains.size(), Playsound::table().size());
    // What goes on by itself plays under what answers a touch: rides, snores and the passing train
    // 15 dB, what comes many at once (raindrops) 23 dB. Any sound answering a touch plays as made.
    const struct {
        const char* name;
        // Linear gain, 10^(dB/20): 15 dB down is 0.1778 and 23 dB down is 0.0708, both within the
        // 0.001 tolerance.
        float gain;
    } cases[] = {{"Tree_Touch_1", 1.0f},       {"Perso_Drop", 1.0f},   {"Main_Title", 1.0f},
                 {"Swishes_3", 0.178f},        {"Rope_1", 0.178f},     {"Train_In_Station", 0.178f},
                 {"Thunder_2", 0.178f},        {"Perso_Sleep_4", 0.178f}, {"Water_Drop_1", 0.071f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(audio->gains[ids[Playsound::find(c.name)]], c.gain, 0.001) << c.name;
        EXPECT_EQ(audio->answerGains[ids[Playsound::find(c.name)]], 1.0f) << c.name;
    }
}

TEST_F(PlaysoundTest, SamePlayTwiceGivesTwoPlaysAndKeepsTheLaterChannel) {
    Playsound::PlayBongos_3();
    // Copied, because the next play overwrites the field.
    const int first = Playsound::StopBongos_3;
    Playsound::PlayBongos_3();
    ASSERT_EQ(audio->log().size(), 2u);
    EXPECT_EQ(audio->log()[0].path, "son/wood/Bongos_3.mp3");
    EXPECT_EQ(audio->log()[1].path, "son/wood/Bongos_3.mp3");
    EXPECT_NE(Playsound::StopBongos_3, first);
    EXPECT_EQ(Playsound::StopBongos_3, 1);
}

TEST_F(PlaysoundTest, StopAllAfterTitleThenPlaysGoOn) {
    Playsound::PlayMain_Title();
    plat::audio().stopAll();
    Playsound::PlayBush();
    // Stopping is logged as an entry of its own, between the two plays.
    ASSERT_EQ(audio->log().size(), 3u);
    EXPECT_EQ(audio->log()[0].loops, Playsound::kTitleLoops);
    EXPECT_TRUE(audio->log()[1].stopAll);
    EXPECT_EQ(audio->log()[2].path, "son/vegetal/Bush.mp3");
    EXPECT_GE(Playsound::StopBush, 0);
}

TEST_F(PlaysoundTest, MissingFilesStaySilentAndTheOthersPlay) {
    // Only two files exist under the root.
    romp::testing::TempDir root("romp-playsound-missing");
    root.write("son/vegetal/Bush.mp3", "x");
    root.write("son/vegetal/Leave.mp3", "x");
    // Set before the first play, since the files are looked for when the bank opens.
    audio->setRoot(root.dir(), true);

    Playsound::PlayBongos_1();
    Playsound::PlayBush();
    Playsound::PlayMain_Title();
    Playsound::PlayLeave();
    EXPECT_EQ(Playsound::StopBongos_1, -1);
    EXPECT_EQ(Playsound::StopMain_Title, -1);
    EXPECT_GE(Playsound::StopBush, 0);
    EXPECT_GT(Playsound::StopLeave, Playsound::StopBush);
    // Four plays were asked for, but the two without a file leave no entry.
    ASSERT_EQ(audio->log().size(), 2u);
    EXPECT_EQ(audio->log()[0].path, "son/vegetal/Bush.mp3");
    EXPECT_EQ(audio->log()[1].path, "son/vegetal/Leave.mp3");
}

TEST_F(PlaysoundTest, ResetReopensOnTheNewBackend) {
    Playsound::PlayWood_Drop();
    auto other = std::make_shared<CountingAudio>();
    plat::setAudio(other);
    // Comes after the new backend is installed; it clears the channels and makes the next play
    // open the bank again, there.
    Playsound::resetForTests();
    EXPECT_EQ(Playsound::StopWood_Drop, -1);
    Playsound::PlayWood_Drop();
    EXPECT_EQ(other->opens, 1);
    ASSERT_EQ(other->log().size(), 1u);
    EXPECT_EQ(audio->log().size(), 1u);  // the first backend got nothing more
}

TEST(RecordingAudio, IdsChannelsAndTheDefaultBackend) {
    plat::RecordingAudio rec;
    const auto ids = rec.openAll({"a.mp3", "b.mp3"});
    // Ids run on across calls: two files took 0 and 1, so this one gets 2 and 3 is the first
    // unknown id.
    const auto more = rec.openAll({"c.mp3"});
    EXPECT_EQ(ids, (std::vector<plat::SoundId>{0, 1}));
    EXPECT_EQ(more, (std::vector<plat::SoundId>{2}));
    EXPECT_EQ(rec.play(-1), -1);
    EXPECT_EQ(rec.play(3), -1);
    EXPECT_TRUE(rec.log().empty());  // failed plays are not logged
    // Still channel 0: the two refused plays used up none.
    EXPECT_EQ(rec.play(1, 2), 0);
    EXPECT_EQ(rec.play(1), 1);
    rec.stopAll();
    ASSERT_EQ(rec.log().size(), 3u);
    EXPECT_EQ(rec.log()[0].path, "b.mp3");
    EXPECT_EQ(rec.log()[0].loops, 2);
    EXPECT_TRUE(rec.log()[2].stopAll);
    EXPECT_TRUE(rec.log()[2].path.empty());

    // With nothing installed (or after a reset) the process gets a recorder of its own.
    plat::setAudio(nullptr);
    auto* fallback = dynamic_cast<plat::RecordingAudio*>(&plat::audio());
    ASSERT_NE(fallback, nullptr);
    // The same object again, so the fallback is kept between calls and its log with it.
    EXPECT_EQ(&plat::audio(), fallback);
}

}  // namespace
