// The committed sound files: one per bank entry, each decodable, audible, unclipped and distinct;
// and the sounds most easily made wrong measured for what their names say they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/sdl/audio_sdl.h"
#include "sound/Playsound.h"

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SoundFiles, EveryBankFileIsPresentDecodesAndSoundsDistinct) {
    const plat::PcmFormat fmt;  // 44.1 kHz stereo S16, the mixer's layout
    std::map<std::string, std::string> byContent;
    for (std::size_t i = 0; i < Playsound::table().size(); ++i) {
        const std::string name = Playsound::table()[i].name;
        const std::string file = ROMP_ASSETS_DIR + Playsound::path(i);
        SCOPED_TRACE(file);
        ASSERT_TRUE(std::filesystem::is_regular_file(file));

        std::vector<std::uint8_t> pcm;
        ASSERT_TRUE(plat::decodeMp3(file, fmt, pcm));
        std::vector<std::int16_t> s(pcm.size() / 2);
        std::memcpy(s.data(), pcm.data(), s.size() * 2);
        const double seconds = s.size() / 2.0 / fmt.rate;
        EXPECT_GE(seconds, 0.1);
        EXPECT_LE(seconds, name == "Main_Title" ? 16.0 : 3.0);
        int peak = 0;
        for (std::int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_GT(peak, 3000) << "nearly silent";
        EXPECT_LT(peak, 32000) << "clipped";

        auto [it, fresh] = byContent.emplace(readAll(file), name);
        EXPECT_TRUE(fresh) << name << " has the same bytes as " << it->second;
    }
}

// ---------------------------------------------------------------- what three sounds sound like

constexpr double kRate = 44100;

// The bank's file of a sound, decoded to mono samples in [-1, 1).
std::vector<double> samplesOf(const char* name) {
    const int i = Playsound::find(name);
    std::vector<std::uint8_t> pcm;
    if (i < 0 || !plat::decodeMp3(ROMP_ASSETS_DIR + Playsound::path(i), plat::PcmFormat{44100, AUDIO_S16SYS, 1}, pcm))
        return {};
    std::vector<std::int16_t> s(pcm.size() / 2);
    std::memcpy(s.data(), pcm.data(), s.size() * 2);
    return {s.begin(), s.end()};
}

double seconds(const std::vector<double>& x) { return x.size() / kRate; }

// Mean power in dB of [t, t + d) s.
double levelDb(const std::vector<double>& x, double t, double d) {
    const std::size_t a = std::min(x.size(), std::size_t(t * kRate)), b = std::min(x.size(), std::size_t((t + d) * kRate));
    double sum = 1e-12 * 32768.0 * 32768.0;
    for (std::size_t i = a; i < b; ++i) sum += x[i] * x[i];
    return 10 * std::log10(sum / std::max<std::size_t>(1, b - a) / (32768.0 * 32768.0));
}

// Loudest window of d seconds, stepping by 5 ms from `from`.
double loudestDb(const std::vector<double>& x, double d, double from = 0) {
    double best = -200;
    for (double t = from; t + d <= seconds(x) + 1e-9; t += 0.005) best = std::max(best, levelDb(x, t, d));
    return best;
}

// Power spectrum of [t0, t1) s under a Hann window; bin i is at i * hz Hz.
struct Spectrum {
    std::vector<double> power;
    double hz;
    // Share of the power in [lo, hi) Hz.
    double share(double lo, double hi) const {
        double in = 0, all = 0;
        for (std::size_t i = 0; i < power.size(); ++i) {
            all += power[i];
            if (i * hz >= lo && i * hz < hi) in += power[i];
        }
        return all > 0 ? in / all : 0;
    }
    // Share of the power within `width` Hz of the strongest bin.
    double strongestShare(double width) const {
        const auto k = std::size_t(std::max_element(power.begin(), power.end()) - power.begin());
        const double f = k * hz;
        return share(f - width, f + width);
    }
};

Spectrum spectrum(const std::vector<double>& x, double t0, double t1) {
    const std::size_t a = std::min(x.size(), std::size_t(t0 * kRate));
    const std::size_t len = std::min(x.size(), std::size_t(t1 * kRate)) - a;
    std::size_t n = 1;
    while (n < len) n *= 2;
    std::vector<std::complex<double>> v(n);
    for (std::size_t i = 0; i < len; ++i) v[i] = x[a + i] * (0.5 - 0.5 * std::cos(2 * M_PI * i / len));
    // Iterative radix-2 FFT.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(v[i], v[j]);
    }
    for (std::size_t m = 2; m <= n; m *= 2) {
        const std::complex<double> w = std::polar(1.0, -2 * M_PI / m);
        for (std::size_t s = 0; s < n; s += m) {
            std::complex<double> wk = 1;
            for (std::size_t k = 0; k < m / 2; ++k, wk *= w) {
                const auto u = v[s + k], t = wk * v[s + k + m / 2];
                v[s + k] = u + t;
                v[s + k + m / 2] = u - t;
            }
        }
    }
    Spectrum sp{std::vector<double>(n / 2), kRate / n};
    for (std::size_t i = 0; i < n / 2; ++i) sp.power[i] = std::norm(v[i]);
    return sp;
}

TEST(SoundFiles, TrainChooWhistlesLikeSteamNotABeep) {
    const auto x = samplesOf("Train_Choo");
    ASSERT_GT(seconds(x), 0.9);
    // The whistle, after the two puffs: a chord of rich pipes with steam in it, not one pure tone.
    const Spectrum whistle = spectrum(x, 0.6, 0.9);
    EXPECT_LT(whistle.strongestShare(30), 0.35);
    EXPECT_GT(whistle.share(3000, 22050), 0.005) << "no steam";
    int partials = 0;  // bins of 30 Hz holding at least 2 % of the power each
    for (double f = 100; f < 5000; f += 30) partials += whistle.share(f, f + 30) >= 0.02;
    EXPECT_GE(partials, 5);
}

TEST(SoundFiles, BalloonPopIsShortWithoutARingingTail) {
    const auto x = samplesOf("Baloon_A_pop");
    ASSERT_FALSE(x.empty());
    EXPECT_LE(seconds(x), 0.3);
    // 100 ms after the bang everything left is at least 40 dB under it.
    EXPECT_LE(loudestDb(x, 0.01, 0.1), loudestDb(x, 0.01) - 40);
}

TEST(SoundFiles, ThunderCracksThenRollsDeepAndLong) {
    for (const char* name : {"Thunder_1", "Thunder_2", "Thunder_3"}) {
        SCOPED_TRACE(name);
        const auto x = samplesOf(name);
        ASSERT_GT(seconds(x), 2.0);
        const double loudest = loudestDb(x, 0.1);
        // The crack: loud and bright at once.
        EXPECT_GT(levelDb(x, 0, 0.15), loudest - 6);
        EXPECT_GT(spectrum(x, 0, 0.15).share(2000, 22050), 0.2);
        // The roll: mostly deep, still strong a second later, and with a body above 300 Hz to its
        // end, which a phone's speaker plays where it plays no bass.
        const auto roll = spectrum(x, 0.3, seconds(x));
        EXPECT_GT(roll.share(0, 200), 0.6);
        EXPECT_GT(levelDb(x, 1.2, 0.2), loudest - 12);
        for (double from : {0.6, 1.2, seconds(x) - 0.6}) EXPECT_GT(spectrum(x, from, from + 0.4).share(300, 22050), 0.05) << from;
    }
}

}  // namespace
