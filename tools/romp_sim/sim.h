// The headless runner: runs the application on a simulated clock from a script of
// touches, keys and checks, and prints one line per output (language: README.md).
#pragma once
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "platform/audio.h"
#include "platform/display.h"
#include "platform/geom.h"

namespace romp::sim {

// Exit statuses of a run.
enum Status { kOk = 0, kFailed = 1, kBadScript = 2 };

struct Options {
    // Folder of the application's files (ends in '/'), and the library file inside it.
    std::string assetsDir;
    std::string libraryFile = "library.json";
    uint64_t seed = 1;
    // Stands in for a build for another store (`store NAME`); false for a name it does not
    // know. Unset: the runner has only the store it was built for.
    std::function<bool(const std::string&)> setStore;
    // A backend the run's sounds also play through (a real mix, to listen to or measure); unset,
    // they are only recorded.
    std::shared_ptr<plat::Audio> audioOut;
    // Called before each frame with the number of frames run so far: a caller's clock (such as
    // an audio device's) can hold the run to its pace.
    std::function<void(long)> beforeFrame;
};

// Runs the script against a fresh runtime of the library; returns the exit status.
// The library must load (see loadError); its classes must already be registered.
int run(const Options& options, std::istream& script, std::ostream& out);

// Command line: romp-sim [--library FILE] [--seed N] [SCRIPT | -].
// `defaultLibrary` is used when --library is not given.
int main(int argc, char** argv, const std::string& defaultLibrary,
         std::function<bool(const std::string&)> setStore = {});

// The folder of the running executable (no trailing '/').
std::string executableDir();

// Printed forms of values.
std::string formatNumber(double v);
std::string formatValue(const plat::Value& v);
std::string formatColor(const plat::ColorTransform& c);
// The form an expected VALUE is compared in: numbers and colours written as they print.
std::string normaliseExpected(std::string_view value);
// A script line without its comment.
std::string stripComment(std::string_view line);

}  // namespace romp::sim
