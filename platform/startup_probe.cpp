#include "platform/startup_probe.h"

#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

namespace plat::startup {

namespace {
long long wallNs() {
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return t.tv_sec * 1'000'000'000LL + t.tv_nsec;
}
}  // namespace

// The variable is read on the first call only; text that is not a number gives 0.
int probeLevel() {
    static const int level = [] {
        const char* v = std::getenv("ROMP_STARTUP_PROBE");
        return v ? std::atoi(v) : 0;
    }();
    return level;
}

double msSinceLaunch() {
    if (const char* mark = std::getenv("ROMP_LAUNCH_NS")) return double(wallNs() - std::atoll(mark)) / 1e6;
    std::ifstream stat("/proc/self/stat");
    std::string s((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name may itself hold spaces or ')', so fields are counted from the last ')'.
    size_t close = s.rfind(')');
    if (close == std::string::npos) return -1;
    // starttime is field 22; fields after the command name start at 3.
    const char* p = s.c_str() + close + 2;
    for (int field = 3; field < 22 && *p; ++field) p = std::strchr(p, ' ') ? std::strchr(p, ' ') + 1 : "";
    // The start is in ticks since boot: 12345 at 100 ticks a second is 123.45 s. The clock it is
    // taken from must count from boot too.
    double startS = double(std::atoll(p)) / double(sysconf(_SC_CLK_TCK));
    timespec t;
    clock_gettime(CLOCK_BOOTTIME, &t);
    return (double(t.tv_sec) + t.tv_nsec / 1e9 - startS) * 1000.0;
}

void mark(const char* what) {
#ifdef __EMSCRIPTEN__
    // In a page every step is also a mark on the page's own timeline, beside its downloads, for
    // the page's start-up benchmark (a page has no environment to set the level from).
    EM_ASM({ if (typeof performance === 'object' && performance.mark) performance.mark(UTF8ToString($0)); }, what);
#endif
    if (probeLevel() < 2) return;
    timespec cpu;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    std::fprintf(stderr, "romp step: %.1f ms %s (thread cpu %.1f ms)\n", msSinceLaunch(), what,
                 double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6);
}

}  // namespace plat::startup
