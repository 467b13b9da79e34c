// Start-up timing, for the start-up benchmark (tools/startup_bench). ROMP_STARTUP_PROBE=1 makes
// the application report its first frame and every picture being ready; =2 also reports each
// step of the start-up as it ends, with the CPU time its thread has used so far (a step whose
// wall time is far above its CPU time was waiting).
#pragma once

namespace plat::startup {

// 0 when unset, else the value of ROMP_STARTUP_PROBE.
int probeLevel();

// Milliseconds since the process started: from ROMP_LAUNCH_NS (wall clock in ns) when a
// harness sets it, else from the kernel's start time of the process (10 ms steps).
double msSinceLaunch();

// At level 2, prints "romp step: <ms> ms <what> (thread cpu <ms> ms)" to stderr.
void mark(const char* what);

}  // namespace plat::startup
