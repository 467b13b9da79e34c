// Time to open the whole bank (decode included) with a given number of decoder threads.
// Argument 0 is the backend's own choice, i.e. the app as built.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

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

}  // namespace

BENCHMARK_MAIN();
