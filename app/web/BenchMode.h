// The page's frame benchmark, asked for with "?bench=busypark" (tools/web/bench.sh): the busy
// park of the native benchmark (bench_toy's BM_BusyPark: every block open, five characters on
// rides, the seesaws, the train and the car running, the ball thrown up every four seconds) on
// a stage of its own, one stage frame per browser frame, drawn from the atlases or, with
// "atlas=0", one texture per picture. With "sync=1" each frame reads one pixel back, so that its
// time holds the drawing's too, as the native benchmark's does. The figures come out of
// romp_bench() as JSON once measured.
#pragma once
#include <memory>
#include <string>

namespace plat {
class AppWindow;
class AtlasRenderer;
class Library;
}  // namespace plat

namespace romp::web {

// The value of the page address's query parameter `name`, "" when absent.
std::string pageParameter(const char* name);

// Starts the benchmark's loop in the browser (returns at once). `atlas` draws when given, else
// the window's own drawer.
void runBusyParkBench(std::shared_ptr<plat::Library> lib, plat::AppWindow& window, plat::AtlasRenderer* atlas, bool sync);

}  // namespace romp::web
