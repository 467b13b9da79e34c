// romp-mix-check: plays every screen in its loudest state, with touches, through the toy's own
// mix, records it and checks that each answer to a touch stands out over what ran just before it,
// and that nothing reaches full scale. See README.md.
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
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/registry.h"
#include "platform/display.h"
#include "platform/sdl/audio_sdl.h"
#include "sound/Playsound.h"
#include "tools/mix_check/offline_audio.h"
#include "tools/romp_sim/sim.h"

namespace {

namespace fs = std::filesystem;
using romp::mixcheck::OfflineAudio;

constexpr int kRate = OfflineAudio::kRate;
// The library's frame rate: one frame of the toy is this many frames of sound.
constexpr int kFramesPerTick = kRate / 30;

// What is checked: an answer's loudest 100 ms against the RMS of the 500 ms before its touch.
constexpr double kBackgroundSeconds = 0.5;
constexpr double kAnswerSeconds = 0.6;
constexpr double kWindowSeconds = 0.1;
constexpr double kLeastMargin = 10.0;
// A touch is measured only when no other touch came in this long before it: its background is
// then what runs by itself, not another answer or its ducking.
constexpr double kQuietBefore = 2.5;

struct Scene {
    const char* name;
    const char* script;  // in this tool's folder
};
const Scene kScenes[] = {
    {"title", "title.sim"}, {"park", "park.sim"}, {"beach", "beach.sim"}, {"town-day", "town_day.sim"},
    {"town", "town_night.sim"}, {"country", "country_storm.sim"},
};

// Passes everything to the mix and notes where, in frames of sound, each play began.
class MarkingAudio : public plat::Audio {
public:
    struct Mark {
        std::uint64_t at;
        bool answer;
        std::string name;
    };
    MarkingAudio(std::shared_ptr<plat::Audio> out, std::function<std::uint64_t()> clock)
        : out_(std::move(out)), clock_(std::move(clock)) {}
    std::vector<plat::SoundId> openAll(const std::vector<std::string>& paths) override {
        auto ids = out_->openAll(paths);
        for (std::size_t i = 0; i < ids.size() && i < paths.size(); ++i) {
            if (ids[i] < 0) continue;
            if (std::size_t(ids[i]) >= names_.size()) names_.resize(ids[i] + 1);
            names_[ids[i]] = base(paths[i]);
        }
        return ids;
    }
    int play(plat::SoundId id, int loops) override {
        const int ch = out_->play(id, loops);
        if (ch >= 0) marks.push_back({clock_(), plat::AnswerScope::active(), names_[id]});
        return ch;
    }
    void stopAll() override { out_->stopAll(); }
    void setGain(plat::SoundId id, float alone, float answer) override { out_->setGain(id, alone, answer); }
    std::vector<Mark> marks;

private:
    static std::string base(const std::string& path) {
        std::string n = path.substr(path.find_last_of('/') + 1);
        return n.substr(0, n.rfind(".mp3"));
    }
    std::shared_ptr<plat::Audio> out_;
    std::function<std::uint64_t()> clock_;
    std::vector<std::string> names_;
};

// One recording of a scene: the samples, where each play began, and how late the toy's
// thread kept up with the device (disk driver only).
struct Recording {
    std::vector<std::int16_t> samples;
    std::vector<MarkingAudio::Mark> marks;
    double lateSeconds = 0;
};

bool runScript(const std::string& assets, const fs::path& script, std::shared_ptr<plat::Audio> out,
               std::function<void(long)> pace) {
    romp::sim::Options opt;
    opt.assetsDir = assets;
    opt.audioOut = std::move(out);
    opt.beforeFrame = std::move(pace);
    std::ifstream in(script);
    if (!in) {
        std::printf("cannot read %s\n", script.c_str());
        return false;
    }
    // The bank opens again on this run's backend.
    Playsound::resetForTests();
    std::ostringstream transcript;
    const int status = romp::sim::run(opt, in, transcript);
    Playsound::resetForTests();
    if (status != romp::sim::kOk) std::printf("%s failed:\n%s", script.c_str(), transcript.str().c_str());
    return status == romp::sim::kOk;
}

constexpr double kTailSeconds = 1.0;  // recorded after the script's end, for its last answer

bool recordOffline(const std::string& assets, const fs::path& script, Recording& rec) {
    auto mix = std::make_shared<OfflineAudio>(assets);
    auto marks = std::make_shared<MarkingAudio>(mix, [&] { return mix->frames(); });
    if (!runScript(assets, script, marks, [&](long frame) { mix->renderTo(std::uint64_t(frame) * kFramesPerTick); }))
        return false;
    mix->renderTo(mix->frames() + std::uint64_t(kTailSeconds * kRate));
    rec.samples = mix->samples();
    rec.marks = std::move(marks->marks);
    return true;
}

// The real backend on SDL's disk driver; the run's frames wait for the device's clock.
bool recordDisk(const std::string& assets, const fs::path& script, const std::string& delayMs, Recording& rec) {
    const fs::path file = fs::temp_directory_path() / ("romp_mix_check_" + std::to_string(getpid()) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", delayMs.c_str(), 1);
    auto dev = std::make_shared<plat::SdlMixerAudio>(assets);
    if (!dev->isOpen()) {
        std::printf("the disk audio driver did not open\n");
        return false;
    }
    bool stalled = false;
    auto until = [&](std::uint64_t target) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (dev->framesPlayed() < target) {
            if (std::chrono::steady_clock::now() > deadline) {
                stalled = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        rec.lateSeconds = std::max(rec.lateSeconds, double(dev->framesPlayed() - target) / kRate);
    };
    auto marks = std::make_shared<MarkingAudio>(dev, [&] { return dev->framesPlayed(); });
    // The clock starts with the first frame, once the library is loaded.
    std::uint64_t start = 0;
    bool ok = runScript(assets, script, marks, [&](long frame) {
        if (frame == 0) start = dev->framesPlayed();
        if (!stalled) until(start + std::uint64_t(frame) * kFramesPerTick);
    });
    until(dev->framesPlayed() + std::uint64_t(kTailSeconds * kRate));
    dev.reset();  // closes the device: the file is complete
    if (stalled) {
        std::printf("the disk audio driver stalled\n");
        ok = false;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    fs::remove(file);
    rec.samples.resize(bytes.size() / 2);
    std::memcpy(rec.samples.data(), bytes.data(), rec.samples.size() * 2);
    rec.marks = std::move(marks->marks);
    return ok;
}

// RMS in dBFS of [t0, t1) seconds, or of its loudest window of kWindowSeconds with `loudest`.
double levelDb(const std::vector<std::int16_t>& s, double t0, double t1, bool loudest = false) {
    const std::size_t a = std::min(std::size_t(std::max(t0, 0.0) * kRate), s.size());
    const std::size_t b = std::min(std::size_t(std::max(t1, 0.0) * kRate), s.size());
    const std::size_t w = loudest ? std::min<std::size_t>(std::size_t(kWindowSeconds * kRate), b - a) : b - a;
    if (w == 0) return -120;
    double sum = 0, best = 0;
    for (std::size_t i = a; i < b; ++i) {
        sum += double(s[i]) * s[i];
        if (i >= a + w) sum -= double(s[i - w]) * s[i - w];
        if (i + 1 >= a + w) best = std::max(best, sum);
    }
    return std::max(-120.0, 10 * std::log10(std::max(best, 1e-3) / double(w) / (32768.0 * 32768.0)));
}

struct Touch {
    double t;
    std::string sounds;
    double background = 0, backgroundLoudest = 0, answer = 0;
    double margin() const { return answer - background; }
};

// The touches heard in a recording: the answers that began together, each measured if no other
// touch came just before it.
std::vector<Touch> measuredTouches(const Recording& rec, std::size_t& heard) {
    std::vector<Touch> all;
    for (const auto& m : rec.marks) {
        if (!m.answer) continue;
        const double t = double(m.at) / kRate;
        // Plays of one touch's dispatch begin within a frame of each other.
        if (!all.empty() && t - all.back().t < 1.0 / 30) {
            all.back().sounds += " " + m.name;
            continue;
        }
        all.push_back({t, m.name});
    }
    heard = all.size();
    std::vector<Touch> out;
    for (std::size_t i = 0; i < all.size(); ++i) {
        Touch x = all[i];
        if (x.t < kBackgroundSeconds || (i > 0 && x.t - all[i - 1].t < kQuietBefore)) continue;
        x.background = levelDb(rec.samples, x.t - kBackgroundSeconds, x.t);
        x.backgroundLoudest = levelDb(rec.samples, x.t - kBackgroundSeconds, x.t, true);
        x.answer = levelDb(rec.samples, x.t, x.t + kAnswerSeconds, true);
        out.push_back(x);
    }
    return out;
}

// With --sound NAME: every play by itself of a sound whose name starts so (Thunder, Perso_Sleep),
// measured as an answer is, against the half second before it.
void printPlaysOf(const Recording& rec, const std::string& prefix, const char* scene) {
    for (const auto& m : rec.marks) {
        if (m.answer || m.name.rfind(prefix, 0) != 0) continue;
        const double t = double(m.at) / kRate;
        const double before = levelDb(rec.samples, t - kBackgroundSeconds, t);
        const double after = levelDb(rec.samples, t, t + kAnswerSeconds, true);
        std::printf("  %-8s %6.2f s  before %6.1f  loudest 100 ms after %6.1f  %+5.1f dB  %s (by itself)\n", scene, t,
                    before, after, after - before, m.name.c_str());
    }
}

struct Args {
    bool disk = false, verbose = false;
    std::string sound;
    std::string delayMs = "8";
    std::string only;
    std::string wavDir;
};

void writeWav(const fs::path& path, const std::vector<std::int16_t>& s) {
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    const std::uint32_t bytes = std::uint32_t(s.size() * 2);
    f.write("RIFF", 4), u32(36 + bytes), f.write("WAVEfmt ", 8), u32(16), u16(1), u16(1), u32(kRate),
        u32(kRate * 2), u16(2), u16(16), f.write("data", 4), u32(bytes);
    f.write(reinterpret_cast<const char*>(s.data()), std::streamsize(bytes));
}

int usage() {
    std::printf("usage: romp-mix-check [--disk [--delay MS]] [--scene NAME] [--wav DIR] [--sound NAME] [-v]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Args a;
    for (int i = 1; i < argc; ++i) {
        const std::string s = argv[i];
        if (s == "--disk") a.disk = true;
        else if (s == "-v") a.verbose = true;
        else if (s == "--delay" && i + 1 < argc) a.delayMs = argv[++i];
        else if (s == "--scene" && i + 1 < argc) a.only = argv[++i];
        else if (s == "--wav" && i + 1 < argc) a.wavDir = argv[++i];
        else if (s == "--sound" && i + 1 < argc) a.sound = argv[++i];
        else return usage();
    }
    romp::registerClasses(plat::classes());
    const std::string assets = romp::sim::executableDir() + "/assets/";
    const fs::path scripts = ROMP_MIX_SCRIPTS;
    bool ok = true;
    int scenes = 0;
    std::printf("%s; each answer's loudest %.0f ms against the RMS of the %.0f ms before its touch (at least %.0f dB)\n",
                a.disk ? "SDL's disk audio driver" : "offline mix", kWindowSeconds * 1000, kBackgroundSeconds * 1000,
                kLeastMargin);
    for (const Scene& sc : kScenes) {
        if (!a.only.empty() && a.only != sc.name) continue;
        ++scenes;
        Recording rec;
        const bool ran = a.disk ? recordDisk(assets, scripts / sc.script, a.delayMs, rec)
                                : recordOffline(assets, scripts / sc.script, rec);
        if (!ran) {
            ok = false;
            continue;
        }
        if (!a.wavDir.empty()) writeWav(fs::path(a.wavDir) / (std::string(sc.name) + ".wav"), rec.samples);
        if (!a.sound.empty()) printPlaysOf(rec, a.sound, sc.name);
        std::size_t heard = 0;
        const auto touches = measuredTouches(rec, heard);
        int peak = 0, full = 0;
        for (std::int16_t v : rec.samples) {
            peak = std::max(peak, std::abs(int(v)));
            full += v >= 32767 || v <= -32767;
        }
        const Touch* least = nullptr;
        double loudestBackground = -120;
        for (const Touch& t : touches) {
            if (!least || t.margin() < least->margin()) least = &t;
            loudestBackground = std::max(loudestBackground, t.background);
            if (a.verbose)
                std::printf("  %-8s %6.2f s  background %6.1f (loudest %6.1f)  answer %6.1f  %+5.1f dB  %s\n", sc.name,
                            t.t, t.background, t.backgroundLoudest, t.answer, t.margin(), t.sounds.c_str());
        }
        if (a.verbose) {
            // What ran by itself, for telling which sounds make the background.
            std::map<std::string, int> alone;
            for (const auto& m : rec.marks)
                if (!m.answer) ++alone[m.name];
            std::string list;
            for (const auto& [name, n] : alone) list += " " + name + " x" + std::to_string(n);
            std::printf("  %-8s plays by themselves:%s\n", sc.name, list.c_str());
        }
        // A frame that came late (building a scene, say) shifts what runs by itself, not the
        // measure: every play is placed where the device was when it began.
        const std::string late = rec.lateSeconds > 0.05
                                     ? " (one frame came " + std::to_string(int(rec.lateSeconds * 1000)) + " ms late)"
                                     : "";
        const bool pass = least && least->margin() >= kLeastMargin && full == 0 && touches.size() >= 3;
        std::printf("%-8s %s: %zu touches measured of %zu; background up to %.1f dBFS RMS; least margin %.1f dB (%s at %.2f s); "
                    "peak %.1f dBFS, %d samples at full scale%s\n",
                    sc.name, pass ? "ok" : "FAIL", touches.size(), heard, loudestBackground,
                    least ? least->margin() : 0.0, least ? least->sounds.c_str() : "-", least ? least->t : 0.0,
                    20 * std::log10(std::max(peak, 1) / 32768.0), full,
                    late.c_str());
        ok = ok && pass;
    }
    if (scenes == 0) return usage();
    return ok ? 0 : 1;
}
