// SDL_mixer backend on SDL's dummy audio driver: opening, overlapping plays, stop-all, broken files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/sdl/audio_sdl.h"
#include "sound/Playsound.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> bankPaths() {
    std::vector<std::string> p;
    for (std::size_t i = 0; i < Playsound::table().size(); ++i) p.push_back(Playsound::path(i));
    return p;
}

class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 0); }
};

TEST_F(SdlAudioTest, OpensTheWholeBankAndOverlapsManyPlays) {
    plat::SdlMixerAudio a(ROMP_ASSETS_DIR);
    ASSERT_TRUE(a.isOpen());
    const auto ids = a.openAll(bankPaths());
    ASSERT_EQ(ids.size(), 200u);
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], static_cast<int>(i)) << Playsound::path(i);

    // More plays than the channels first allocated: every one gets a channel of its own.
    const plat::SoundId title = ids[Playsound::find("Main_Title")];
    std::set<int> channels;
    for (int k = 0; k < 100; ++k) {
        const int ch = a.play(k % 2 ? title : ids[0], 9999);
        ASSERT_GE(ch, 0);
        channels.insert(ch);
    }
    EXPECT_EQ(channels.size(), 100u);
    EXPECT_EQ(a.playingCount(), 100);
    EXPECT_GE(a.channelCount(), 100);

    a.stopAll();
    EXPECT_EQ(a.playingCount(), 0);
    EXPECT_GE(a.play(title), 0);
    EXPECT_EQ(a.playingCount(), 1);
    EXPECT_EQ(a.play(-1), -1);
    EXPECT_EQ(a.play(200), -1);
}

TEST_F(SdlAudioTest, SoundsDecodedBeforeTheDeviceOpensPlayOnceItIs) {
    plat::SdlMixerAudio a(ROMP_ASSETS_DIR, plat::SdlMixerAudio::Device::Later);
    EXPECT_FALSE(a.isOpen());
    const auto ids = a.openAll(bankPaths());
    ASSERT_EQ(ids.size(), 200u);
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], static_cast<int>(i)) << Playsound::path(i);
    // Silent until then, not lost.
    EXPECT_EQ(a.play(ids[0]), -1);
    ASSERT_TRUE(a.openDevice());
    EXPECT_TRUE(a.openDevice());
    EXPECT_GE(a.play(ids[0]), 0);
    EXPECT_GE(a.play(ids[199]), 0);
    EXPECT_EQ(a.playingCount(), 2);
}

TEST_F(SdlAudioTest, ParallelAndSequentialOpeningAgree) {
    // Same ids either way; the decoder threads only change how long it takes.
    plat::SdlMixerAudio a(ROMP_ASSETS_DIR);
    a.setDecodeThreads(1);
    const auto one = a.openAll(bankPaths());
    a.setDecodeThreads(7);
    const auto seven = a.openAll(bankPaths());
    ASSERT_EQ(one.size(), seven.size());
    for (std::size_t i = 0; i < one.size(); ++i) {
        EXPECT_GE(one[i], 0);
        EXPECT_EQ(seven[i], one[i] + 200);
    }
}

TEST_F(SdlAudioTest, MissingOrBrokenFilesStaySilentAndTheOthersPlay) {
    const fs::path root = fs::temp_directory_path() / "romp_sdl_broken";
    fs::remove_all(root);
    fs::create_directories(root);
    fs::copy(fs::path(ROMP_ASSETS_DIR) / "son", root / "son", fs::copy_options::recursive);
    fs::remove(root / "son/wood/Bongos_3.mp3");
    std::ofstream(root / "son/vegetal/Bush.mp3", std::ios::trunc)
        << std::string(4000, 'z');                             // not MP3 at all
    fs::resize_file(root / "son/object/Main_Title.mp3", 100);  // cut inside the first frame
    const std::string rootDir = root.string() + "/";

    {
        plat::SdlMixerAudio a(rootDir);
        const auto ids = a.openAll(bankPaths());
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const std::string name = Playsound::table()[i].name;
            if (name == "Bongos_3" || name == "Bush" || name == "Main_Title")
                EXPECT_EQ(ids[i], -1) << name;
            else
                EXPECT_GE(ids[i], 0) << name;
        }
    }

    // The same through the bank: the broken sounds stay silent, their neighbours play.
    auto sdl = std::make_shared<plat::SdlMixerAudio>(rootDir);
    plat::setAudio(sdl);
    Playsound::resetForTests();
    Playsound::PlayBongos_3();
    Playsound::PlayBush();
    Playsound::PlayMain_Title();
    Playsound::PlayBongos_2();
    Playsound::PlayLeave();
    EXPECT_EQ(Playsound::StopBongos_3, -1);
    EXPECT_EQ(Playsound::StopBush, -1);
    EXPECT_EQ(Playsound::StopMain_Title, -1);
    EXPECT_GE(Playsound::StopBongos_2, 0);
    EXPECT_GE(Playsound::StopLeave, 0);
    EXPECT_EQ(sdl->playingCount(), 2);

    Playsound::resetForTests();
    plat::setAudio(nullptr);
    sdl.reset();
    fs::remove_all(root);
}

TEST_F(SdlAudioTest, WithoutADeviceEverythingIsSilent) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    {
        plat::SdlMixerAudio a(ROMP_ASSETS_DIR);
        EXPECT_FALSE(a.isOpen());
        const auto ids = a.openAll(bankPaths());
        EXPECT_EQ(ids, std::vector<plat::SoundId>(200, -1));
        EXPECT_EQ(a.play(0), -1);
        a.stopAll();
        EXPECT_EQ(a.playingCount(), 0);
    }
    setenv("SDL_AUDIODRIVER", saved.empty() ? "dummy" : saved.c_str(), 1);
}

struct FormatCase {
    int rate;
    SDL_AudioFormat format;
    int channels;
    int bytesPerSample;
};

TEST(DecodeMp3, ConvertsToTheRequestedLayout) {
    const std::string file = std::string(ROMP_ASSETS_DIR) + "son/wood/Bongos_1.mp3";
    std::vector<std::uint8_t> ref;
    ASSERT_TRUE(plat::decodeMp3(file, plat::PcmFormat{}, ref));
    const double frames = ref.size() / 4.0;
    const FormatCase cases[] = {
        {48000, AUDIO_S16SYS, 2, 2},
        {22050, AUDIO_S16SYS, 1, 2},
        {44100, AUDIO_F32SYS, 2, 4},
        {44100, AUDIO_U8, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " ch, format " << c.format);
        std::vector<std::uint8_t> out;
        ASSERT_TRUE(plat::decodeMp3(file, plat::PcmFormat{c.rate, c.format, c.channels}, out));
        const double got = out.size() / double(c.channels * c.bytesPerSample);
        EXPECT_NEAR(got, frames * c.rate / 44100.0, frames * 0.01);
        EXPECT_EQ(out.size() % (c.channels * c.bytesPerSample), 0u);
    }
    std::vector<std::uint8_t> none{1, 2, 3};
    EXPECT_FALSE(plat::decodeMp3(std::string(ROMP_ASSETS_DIR) + "son/no_such.mp3", plat::PcmFormat{}, none));
    EXPECT_TRUE(none.empty());
}

}  // namespace
