// The mix as it leaves the toy, recorded by SDL's disk audio driver: loud bursts never reach full
// scale, and an answer to a touch stands well above the background of rides and the train.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/audio_sdl.h"
#include "sound/Playsound.h"

namespace {

namespace fs = std::filesystem;
constexpr double kRate = 44100;

// One run of the real backend on the disk driver; the recording is read back when it ends.
class DiskRecording {
public:
    DiskRecording() {
        file_ = (fs::temp_directory_path() / ("romp_mix_" + std::to_string(getpid()) + "_" +
                                              std::to_string(counter_++) + ".raw"))
                    .string();
        const char* old = std::getenv("SDL_AUDIODRIVER");
        saved_ = old ? old : "";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
        // 8 ms per 1024-frame buffer: about three times real time, slow enough that the
        // test's thread keeps up with the driver on a loaded machine.
        setenv("SDL_DISKAUDIODELAY", "8", 1);
        audio_ = std::make_shared<plat::SdlMixerAudio>(ROMP_ASSETS_DIR);
        plat::setAudio(audio_);
        Playsound::resetForTests();
        Playsound::ids();
    }
    ~DiskRecording() {
        finish();
        fs::remove(file_);
    }
    bool open() const { return audio_ && audio_->isOpen(); }
    plat::SdlMixerAudio& audio() { return *audio_; }

    // Where the recording is: the frames the device has taken so far.
    double seconds() const { return audio_ ? audio_->framesPlayed() / kRate : 0.0; }
    // Waits for the driver, not for wall time; fails the test rather than hang. The most this
    // thread arrived late, in seconds of the recording, is kept in `late`.
    void until(double t) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (seconds() < t) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "disk driver stalled at " << seconds();
            std::this_thread::yield();
        }
        late = std::max(late, seconds() - t);
    }
    double late = 0;
    // Closes the device and returns the mono 16-bit samples it wrote.
    const std::vector<std::int16_t>& finish() {
        if (audio_) {
            Playsound::resetForTests();
            plat::setAudio(nullptr);
            audio_.reset();
            setenv("SDL_AUDIODRIVER", saved_.empty() ? "dummy" : saved_.c_str(), 1);
            std::ifstream in(file_, std::ios::binary);
            std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            samples_.resize(bytes.size() / 2);
            std::memcpy(samples_.data(), bytes.data(), samples_.size() * 2);
        }
        return samples_;
    }

private:
    static inline int counter_ = 0;
    std::string file_, saved_;
    std::shared_ptr<plat::SdlMixerAudio> audio_;
    std::vector<std::int16_t> samples_;
};

std::size_t at(double t) { return static_cast<std::size_t>(t * kRate); }

int fullScaleSamples(const std::vector<std::int16_t>& s) {
    int n = 0;
    for (std::int16_t v : s) n += v >= 32767 || v <= -32767;
    return n;
}

// RMS in dBFS of [t0, t1), or of its loudest 100 ms window with `loudest`.
double levelDb(const std::vector<std::int16_t>& s, double t0, double t1, bool loudest = false) {
    const std::size_t a = std::min(at(t0), s.size()), b = std::min(at(t1), s.size());
    const std::size_t w = loudest ? std::min<std::size_t>(at(0.1), b - a) : b - a;
    if (w == 0) return -200;
    double sum = 0, best = 0;
    for (std::size_t i = a; i < b; ++i) {
        sum += double(s[i]) * s[i];
        if (i >= a + w) sum -= double(s[i - w]) * s[i - w];
        if (i + 1 >= a + w) best = std::max(best, sum);
    }
    return 10 * std::log10(std::max(best, 1.0) / w / (32768.0 * 32768.0));
}

TEST(MixRecording, BurstsOfLoudSoundsNeverReachFullScale) {
    struct Burst {
        const char* what;
        std::function<void()> play;
    };
    const Burst bursts[] = {
        // The redcurrant tree's sixth touch: its note and five berries landing together.
        {"five berries", [] {
             Playsound::PlayTree_Touch_6();
             for (int i = 0; i < 5; ++i) Playsound::PlayGroseille_Impact();
         }},
        // Many fingers at once over a busy scene: forty different sounds in one frame.
        {"forty sounds", [] {
             for (std::size_t i = 30; i < 70; ++i) plat::audio().play(Playsound::ids()[i]);
         }},
    };
    for (const auto& b : bursts) {
        SCOPED_TRACE(b.what);
        DiskRecording rec;
        ASSERT_TRUE(rec.open());
        rec.until(0.05);
        b.play();
        rec.until(1.5);
        const auto& s = rec.finish();
        ASSERT_GT(s.size(), at(1.0));
        EXPECT_GT(levelDb(s, 0, 1.5, true), -20) << "the burst is not in the recording";
        EXPECT_EQ(fullScaleSamples(s), 0);
        int peak = 0;
        for (std::int16_t v : s) peak = std::max(peak, std::abs(int(v)));
        std::printf("%s: peak %.2f dBFS, loudest 100 ms %.1f dBFS\n", b.what, 20 * std::log10(peak / 32768.0),
                    levelDb(s, 0, 1.5, true));
    }
}

// The first play of a sound decodes it before the play returns: it starts in the device's next
// buffer, exactly as a play of the same sound from the cache does.
TEST(MixRecording, AFirstPlayStartsAsSoonAsAPlayFromTheCache) {
    const int index = Playsound::find("Wood_Drop");  // 0.5 s with a sharp start
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(plat::decodeMp3(std::string(ROMP_ASSETS_DIR) + Playsound::path(index),
                                plat::PcmFormat{44100, AUDIO_S16SYS, 1}, bytes));
    const auto* ref = reinterpret_cast<const std::int16_t*>(bytes.data());
    const float gain = std::pow(10.0f, Playsound::table()[index].levelDb / 20) * plat::SoundMix::kMasterGain;
    constexpr int kThreshold = 1000;
    std::size_t lead = 0;  // the file's own quiet start, before the threshold
    while (lead < bytes.size() / 2 && std::abs(ref[lead] * gain) <= kThreshold) ++lead;
    ASSERT_LT(lead, bytes.size() / 2);

    DiskRecording rec;
    ASSERT_TRUE(rec.open());
    struct Play {
        std::uint64_t before, after;  // the device's frame count around the call
    };
    std::vector<Play> plays;
    for (double t : {0.1, 1.0}) {
        rec.until(t);
        const bool decoded = rec.audio().isDecoded(Playsound::ids()[index]);
        EXPECT_EQ(decoded, t > 0.5);
        Play p{rec.audio().framesPlayed(), 0};
        Playsound::PlayWood_Drop();
        p.after = rec.audio().framesPlayed();
        plays.push_back(p);
    }
    rec.until(2.0);
    const auto& s = rec.finish();
    for (const Play& p : plays) {
        std::size_t onset = p.before;
        while (onset < s.size() && std::abs(int(s[onset])) <= kThreshold) ++onset;
        // The voice starts with the first buffer the device takes after the call, or the one
        // after it when the device's thread was already mixing one (the frame count moves when
        // a buffer is done); the limiter's look-ahead delays the whole mix by kLookAhead - 1
        // frames. A decode that made the play wait would start it later still.
        const std::size_t earliest = p.before + lead + plat::SoundMix::kLookAhead - 1;
        const std::size_t latest =
            p.after + plat::SdlMixerAudio::kDeviceBufferFrames + lead + plat::SoundMix::kLookAhead - 1;
        std::printf("play at frame %llu: onset %+lld frames from the earliest it can be (call took %llu frames)\n",
                    static_cast<unsigned long long>(p.before), static_cast<long long>(onset - earliest),
                    static_cast<unsigned long long>(p.after - p.before));
        EXPECT_GE(onset + 2, earliest);
        EXPECT_LE(onset, latest + 2);
    }
}

// Riders on the swing, the rocking horse, the roundabout, the rope and the seesaw, and the train
// passing the station and a crossing: what they play, in seconds of the toy's 30 frames a second.
struct Background {
    void (*play)();
    double first, period;
};
const Background kParkBackground[] = {
    {&Playsound::PlaySwishes_2, 10 / 30.0, 41 / 30.0},      {&Playsound::PlaySwishes_1, 34 / 30.0, 41 / 30.0},
    {&Playsound::PlayRocking_Chair_1, 15 / 30.0, 41 / 30.0}, {&Playsound::PlayRocking_Chair_2, 33 / 30.0, 41 / 30.0},
    {&Playsound::PlayTourniquet_01, 6 / 30.0, 16 / 30.0},    {&Playsound::PlayRope_1, 6 / 30.0, 36 / 30.0},
    {&Playsound::PlayRope_2, 24 / 30.0, 36 / 30.0},          {&Playsound::PlayCreaking_1, 12 / 30.0, 60 / 30.0},
    {&Playsound::PlayCreaking_2, 42 / 30.0, 60 / 30.0},      {&Playsound::PlayTrain_In_Station, 0.4, 10.0},
    {&Playsound::PlayCrossing_closed, 1.2, 10.0},
};

TEST(MixRecording, AnAnswerToATouchStandsAboveTheParkBackground) {
    struct Answer {
        const char* name;
        void (*play)();
    };
    // Answers to touches and drops around the rides.
    const Answer answers[] = {
        {"Tree_Touch_1", &Playsound::PlayTree_Touch_1},
        {"Bongos_3", &Playsound::PlayBongos_3},
        {"Perso_Drop", &Playsound::PlayPerso_Drop},
        {"Ball_Bounce01", &Playsound::PlayBall_Bounce01},
    };
    constexpr double kBackgroundFrom = 0.5, kAnswerAt = 3.0, kStep = 1.2;
    const double end = kAnswerAt + kStep * std::size(answers);

    struct Event {
        double t;
        void (*play)();
    };
    std::vector<Event> events;
    for (const auto& b : kParkBackground)
        for (double t = kBackgroundFrom + b.first; t < end; t += b.period) events.push_back({t, b.play});
    for (std::size_t i = 0; i < std::size(answers); ++i) events.push_back({kAnswerAt + kStep * i, answers[i].play});
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.t < b.t; });

    // The driver runs on its own clock: on a loaded machine this thread can fall behind and
    // start several sounds at once, which is not the mix being measured. Such a run, one whose
    // plays came more than two buffers late, is made again (up to five times); the last one is
    // measured whatever its timing.
    std::vector<std::int16_t> s;
    for (int attempt = 1; attempt <= 5; ++attempt) {
        DiskRecording rec;
        ASSERT_TRUE(rec.open());
        for (const auto& e : events) {
            rec.until(e.t);
            e.play();
        }
        rec.until(end);
        s = rec.finish();
        if (rec.late <= 0.05) break;
        std::printf("run %d started a sound %.0f ms late: recorded again\n", attempt, rec.late * 1000);
    }

    const double background = levelDb(s, 1.5, kAnswerAt);
    const double backgroundPeak = levelDb(s, 1.5, kAnswerAt, true);
    std::printf("park background: %.1f dBFS RMS, loudest 100 ms %.1f dBFS\n", background, backgroundPeak);
    for (std::size_t i = 0; i < std::size(answers); ++i) {
        const double t = kAnswerAt + kStep * i;
        const double answer = levelDb(s, t, t + kStep, true);
        std::printf("%-14s loudest 100 ms %.1f dBFS: %.1f dB over the background, %.1f dB over its loudest\n",
                    answers[i].name, answer, answer - background, answer - backgroundPeak);
        EXPECT_GE(answer - background, 8.0) << answers[i].name;
        EXPECT_GE(answer - backgroundPeak, 6.0) << answers[i].name;
    }
    EXPECT_EQ(fullScaleSamples(s), 0);
}

}  // namespace
