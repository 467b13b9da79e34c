// Puts a library's root symbol on a stage: the part shared by the app and the headless runner.
#pragma once
#include <memory>
#include <string>

#include "library.h"
#include "stage.h"

namespace plat {

class Runtime {
public:
    // Loads `assetsDir + libraryFile`; throws std::runtime_error naming the file when it is
    // missing or invalid (the one fatal error of the application).
    Runtime(const std::string& assetsDir, const std::string& libraryFile = "library.json");
    // Throws std::runtime_error naming the file when the library has no root symbol.
    explicit Runtime(std::shared_ptr<Library> lib);

    // Creates the root clip on the stage and runs its first frame (the start-up).
    void start();
    Stage& stage() { return *stage_; }
    Clip* root() const { return root_.get(); }
    const std::shared_ptr<Library>& library() const { return lib_; }
    const std::string& assetsDir() const { return assetsDir_; }

private:
    std::string assetsDir_;
    std::shared_ptr<Library> lib_;
    std::shared_ptr<Stage> stage_;
    std::shared_ptr<Clip> root_;
};

// The folder with the application's files (library, pictures, son/): set by main or the runner.
const std::string& appFilesDir();
void setAppFilesDir(std::string dir);

}  // namespace plat
