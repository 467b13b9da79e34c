// SDL_mixer backend on SDL's dummy audio driver: opening, overlapping plays, stop-all, broken files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/sdl/audio_sdl.h"
#include "tests/support/temp_dir.h"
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
    EXPECT_EQ(a.decodes(), 0u) << "opening decodes nothing";
    EXPECT_EQ(a.cachedBytes(), 0u);

    // The title's music is too long to decode within a frame: its first play starts once the
    // background has decoded it.
    const plat::SoundId title = ids[Playsound::find("Main_Title")];
    EXPECT_EQ(a.play(title), -1);
    ASSERT_TRUE(a.waitBackgroundDecodes(std::chrono::seconds(30)));
    EXPECT_EQ(a.playingCount(), 1);
    a.stopAll();

    // More plays than the channels first allocated: every one gets a channel of its own.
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

TEST_F(SdlAudioTest, SoundsOpenedBeforeTheDeviceOpensPlayOnceItIs) {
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

TEST_F(SdlAudioTest, TheCacheKeepsWhatPlaysAndEvictsTheLeastRecentlyPlayed) {
    plat::SdlMixerAudio a(ROMP_ASSETS_DIR);
    ASSERT_TRUE(a.isOpen());
    const auto ids = a.openAll(bankPaths());
    auto id = [&](const char* name) { return ids[Playsound::find(name)]; };
    // Four drops of 12.4 to 13.4 kB decoded: any three fit, four do not.
    const plat::SoundId drop[] = {id("Water_Drop_1"), id("Water_Drop_2"), id("Water_Drop_3"), id("Water_Drop_4")};
    a.setCacheBudget(45000);
    auto playAlone = [&](plat::SoundId s) {
        EXPECT_GE(a.play(s), 0);
        a.stopAll();
    };
    playAlone(drop[0]);
    playAlone(drop[1]);
    playAlone(drop[2]);
    playAlone(drop[0]);  // from the cache, and now the most recent
    EXPECT_EQ(a.decodes(), 3u);
    playAlone(drop[3]);
    EXPECT_EQ(a.decodes(), 4u);
    EXPECT_TRUE(a.isDecoded(drop[0]));
    EXPECT_FALSE(a.isDecoded(drop[1])) << "the least recently played goes first";
    EXPECT_TRUE(a.isDecoded(drop[2]));
    EXPECT_TRUE(a.isDecoded(drop[3]));
    EXPECT_LE(a.cachedBytes(), 45000u);

    // With no room at all, a looping sound keeps its samples while it plays (the device reads
    // them meanwhile), and the other sounds playing over it keep theirs until they end.
    a.setCacheBudget(1);
    const plat::SoundId thunder = id("Thunder_2");
    ASSERT_GE(a.play(thunder, 9999), 0);
    for (int k = 0; k < 40; ++k) {
        ASSERT_GE(a.play(ids[static_cast<std::size_t>(k) * 5]), 0);
        EXPECT_TRUE(a.isDecoded(thunder));
    }
    EXPECT_GE(a.playingCount(), 1);
    a.stopAll();
    ASSERT_GE(a.play(drop[1]), 0);
    EXPECT_FALSE(a.isDecoded(thunder));
    EXPECT_TRUE(a.isDecoded(drop[1]));
    std::vector<std::uint8_t> pcm;
    ASSERT_TRUE(plat::decodeMp3(std::string(ROMP_ASSETS_DIR) + "son/water/Water_Drop_2.mp3", a.format(), pcm));
    EXPECT_EQ(a.cachedBytes(), pcm.size()) << "only the sound that plays is left";
    // Evicted, it decodes again on its next play.
    const std::size_t before = a.decodes();
    EXPECT_GE(a.play(thunder), 0);
    EXPECT_EQ(a.decodes(), before + 1);
}

TEST_F(SdlAudioTest, ParallelAndSequentialOpeningAgree) {
    // Same ids either way; the reading threads only change how long it takes.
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

// An MP3 whose encoder's info frame claims `frames` frames (the count the decoder sizes
// its buffer by), from a real file of the bank.
std::string withClaimedFrames(const fs::path& mp3, std::uint32_t frames) {
    std::ifstream in(mp3, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t tag = bytes.find("Info");
    if (tag == std::string::npos) tag = bytes.find("Xing");
    if (tag == std::string::npos || !(bytes[tag + 7] & 1)) return {};  // no frame count to change
    for (int k = 0; k < 4; ++k) bytes[tag + 8 + k] = char(frames >> (24 - 8 * k));
    return bytes;
}

TEST_F(SdlAudioTest, MissingOrBrokenFilesStaySilentAndTheOthersPlay) {
    romp::testing::TempDir root("romp-sdl-broken");
    fs::copy(fs::path(ROMP_ASSETS_DIR) / "son", root / "son", fs::copy_options::recursive);
    const std::string lying = withClaimedFrames(root / "son/vegetal/Leave.mp3", 0xFFFFFFF0u);
    ASSERT_FALSE(lying.empty()) << "the bank's files carry an info frame";
    // Each broken file stays silent: a lie in the header does not cost its memory, and a FIFO,
    // a folder or a device in place of a file does not hang the decoding.
    const std::vector<std::pair<std::string, std::function<void(const fs::path&)>>> broken = {
        {"Bongos_3", [](const fs::path& f) { fs::remove(f); }},
        {"Bush", [](const fs::path& f) { std::ofstream(f, std::ios::trunc) << std::string(4000, 'z'); }},
        {"Main_Title", [](const fs::path& f) { fs::resize_file(f, 100); }},  // cut inside the first frame
        {"Wood_Drop", [](const fs::path& f) { fs::remove(f), ::mkfifo(f.c_str(), 0600); }},
        {"Bongos_1", [](const fs::path& f) { fs::remove(f), fs::create_directory(f); }},
        {"Bongos_2", [](const fs::path& f) { fs::remove(f), fs::create_symlink("/dev/zero", f); }},
        {"Thunder_2", [](const fs::path& f) { fs::resize_file(f, plat::kSoundFileLimit + 1); }},
    };
    std::set<std::string> silent;
    for (auto& [name, breakIt] : broken) {
        silent.insert(name);
        breakIt(root / Playsound::path(Playsound::find(name)));
    }
    ASSERT_TRUE(fs::is_fifo(root / "son/wood/Wood_Drop.mp3"));
    // Told ten thousand hours, it still decodes (its real length) and plays.
    std::ofstream(root / "son/vegetal/Leave.mp3", std::ios::binary | std::ios::trunc) << lying;

    {
        plat::SdlMixerAudio a(root.dir());
        const auto ids = a.openAll(bankPaths());
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const std::string name = Playsound::table()[i].name;
            if (silent.count(name))
                EXPECT_EQ(ids[i], -1) << name;
            else
                EXPECT_GE(ids[i], 0) << name;
        }
    }
    std::vector<std::uint8_t> pcm;
    ASSERT_TRUE(plat::decodeMp3((root / "son/vegetal/Leave.mp3").string(), {}, pcm));
    EXPECT_LT(pcm.size(), std::size_t{10} << 20) << "the claimed length is not reserved";

    // The same through the bank: the broken sounds stay silent, their neighbours play.
    auto sdl = std::make_shared<plat::SdlMixerAudio>(root.dir());
    plat::setAudio(sdl);
    Playsound::resetForTests();
    Playsound::PlayBongos_3();
    Playsound::PlayBush();
    Playsound::PlayMain_Title();
    Playsound::PlayBongos_4();
    Playsound::PlayLeave();
    EXPECT_EQ(Playsound::StopBongos_3, -1);
    EXPECT_EQ(Playsound::StopBush, -1);
    EXPECT_EQ(Playsound::StopMain_Title, -1);
    EXPECT_GE(Playsound::StopBongos_4, 0);
    EXPECT_GE(Playsound::StopLeave, 0);
    EXPECT_EQ(sdl->playingCount(), 2);

    Playsound::resetForTests();
    plat::setAudio(nullptr);
    sdl.reset();
}

// `bytes` of MP3's lowest bitrate: silent 8 kbit/s frames of MPEG 2.5 at 8 kHz, mono, 72
// bytes and 72 ms each, so that the file size limit holds about two hours of sound.
std::string lowestBitrateMp3(std::size_t bytes) {
    std::string frame(72, '\0');
    const unsigned char header[] = {0xFF, 0xE3, 0x18, 0xC0};
    std::copy(std::begin(header), std::end(header), frame.begin());
    std::string out;
    out.reserve(bytes);
    while (out.size() + frame.size() <= bytes) out += frame;
    return out;
}

TEST(DecodeMp3, AFileOfHoursIsCutAtTheLongestSoundBeforeItIsConverted) {
    romp::testing::TempDir root("romp-long-mp3");
    const fs::path file = root / "long.mp3";
    std::ofstream(file, std::ios::binary) << lowestBitrateMp3(plat::kSoundFileLimit);
    // Mono at 44.1 kHz: 5.5 times the samples, and 6 times their bytes while SDL converts.
    std::vector<std::uint8_t> pcm;
    ASSERT_TRUE(plat::decodeMp3(file.string(), plat::PcmFormat{44100, AUDIO_S16SYS, 1}, pcm));
    const double seconds = pcm.size() / 2 / 44100.0;
    EXPECT_NEAR(seconds, plat::kMaxSoundSeconds, 0.1);
}

TEST_F(SdlAudioTest, ALongSoundIsDecodedInTheBackgroundAndThenPlays) {
    romp::testing::TempDir root("romp-long-sound");
    fs::create_directories(root / "son");
    std::ofstream(root / "son/long.mp3", std::ios::binary) << lowestBitrateMp3(std::size_t{3} << 20);
    fs::copy(fs::path(ROMP_ASSETS_DIR) / "son/water/Water_Drop_1.mp3", root / "son/drop.mp3");
    {
        plat::SdlMixerAudio a(root.dir());
        ASSERT_TRUE(a.isOpen());
        const auto ids = a.openAll({"son/long.mp3", "son/drop.mp3"});
        ASSERT_GE(ids[0], 0);
        // No channel yet: the calling thread decodes no more than a frame's budget of it.
        EXPECT_EQ(a.play(ids[0], 2), -1);
        EXPECT_EQ(a.play(ids[0]), -1);
        EXPECT_GE(a.play(ids[1], 9999), 0) << "a short sound plays at once";
        ASSERT_TRUE(a.waitBackgroundDecodes(std::chrono::seconds(30)));
        EXPECT_TRUE(a.isDecoded(ids[0]));
        EXPECT_EQ(a.playingCount(), 3) << "both plays asked for start once it is decoded";
        EXPECT_GE(a.play(ids[0]), 0) << "then it plays from the cache";
    }
    {
        // A stop-all drops the plays still waiting.
        plat::SdlMixerAudio b(root.dir());
        EXPECT_EQ(b.play(b.openAll({"son/long.mp3"})[0]), -1);
        b.stopAll();
        ASSERT_TRUE(b.waitBackgroundDecodes(std::chrono::seconds(30)));
        EXPECT_EQ(b.playingCount(), 0);
    }
    // The backend can go while a sound decodes.
    plat::SdlMixerAudio c(root.dir());
    EXPECT_EQ(c.play(c.openAll({"son/long.mp3"})[0]), -1);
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
