// Time to open the whole bank (reading and checking the files) with a given number of threads,
// argument 0 being the backend's own choice, i.e. the app as built. And what a play costs the
// thread that calls it: a first play decodes its sound (the longest file, the longest one a
// screen plays, one of the median length, 1 s, a shorter one and the shortest), a long one only
// its first seconds before handing it to the background; a replay finds it in the cache. NightFalls is the most decoding one frame did in an hour of random touches:
// the night town's five sleeping characters and its moon, all first plays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/audio_sdl.h"
#include "sound/Playsound.h"

namespace {

std::vector<std::string> bankPaths() {
    std::vector<std::string> p;
    for (std::size_t i = 0; i < Playsound::table().size(); ++i) p.push_back(Playsound::path(i));
    return p;
}

void BM_OpenBank(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const auto paths = bankPaths();
    const unsigned threads = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto a = std::make_unique<plat::SdlMixerAudio>(ROMP_ASSETS_DIR);
        a->setDecodeThreads(threads);
        state.ResumeTiming();
        auto ids = a->openAll(paths);
        benchmark::DoNotOptimize(ids.data());
        state.PauseTiming();
        if (std::count(ids.begin(), ids.end(), -1)) state.SkipWithError("a bank file did not open");
        a.reset();
        state.ResumeTiming();
    }
    state.counters["threads"] = threads ? threads : plat::SdlMixerAudio::defaultDecodeThreads();
}
BENCHMARK(BM_OpenBank)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Plays `names` in one go, each iteration: decoded first with `fromCache`, else evicted before.
void playEach(benchmark::State& state, const std::vector<const char*>& names, bool fromCache) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    plat::SdlMixerAudio a(ROMP_ASSETS_DIR);
    const auto ids = a.openAll(bankPaths());
    std::vector<plat::SoundId> plays;
    for (const char* n : names) plays.push_back(ids[Playsound::find(n)]);
    // A sound that none of them is, whose play (with no room in the cache) evicts them all.
    const plat::SoundId other = ids[Playsound::find("Wood_1")];
    a.setCacheBudget(fromCache ? std::size_t{64} << 20 : 0);
    auto settle = [&] {
        a.waitBackgroundDecodes(std::chrono::seconds(30));
        a.stopAll();
    };
    for (plat::SoundId id : plays) a.play(id);
    settle();
    for (auto _ : state) {
        for (plat::SoundId id : plays) benchmark::DoNotOptimize(a.play(id));
        state.PauseTiming();
        settle();
        if (!fromCache) {
            a.play(other);
            a.stopAll();
        }
        state.ResumeTiming();
    }
    // Seconds of sound the plays start, decoded alone into an empty cache.
    a.setCacheBudget(0);
    a.play(other);
    a.stopAll();
    a.setCacheBudget(std::size_t{64} << 20);
    const std::size_t otherBytes = a.cachedBytes();
    for (plat::SoundId id : plays) a.play(id);
    settle();
    state.counters["audio_s"] = double(a.cachedBytes() - otherBytes) / (2 * a.format().rate);
    if (!a.isOpen()) state.SkipWithError("no audio device");
}

void BM_FirstPlay(benchmark::State& state, const char* name) { playEach(state, {name}, false); }
void BM_PlayFromCache(benchmark::State& state, const char* name) { playEach(state, {name}, true); }
void BM_NightFalls(benchmark::State& state) {
    playEach(
        state,
        {"Perso_Sleep_1", "Perso_Sleep_2", "Perso_Sleep_3", "Perso_Sleep_4", "Perso_Sleep_5", "Lune_Night"},
        false);
}
BENCHMARK_CAPTURE(BM_FirstPlay, Main_Title, "Main_Title")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FirstPlay, Tresor_Open, "Tresor_Open")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FirstPlay, FireWorks_Start_2, "FireWorks_Start_2")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FirstPlay, Bongos_3, "Bongos_3")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FirstPlay, Bubble_Pop_1, "Bubble_Pop_1")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlayFromCache, Bongos_3, "Bongos_3")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NightFalls)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
