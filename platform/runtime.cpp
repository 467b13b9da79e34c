/*
 * Construction builds the stage from the library's stage info and makes it the current one;
 * start() then constructs the root clip, attaches it and runs its construction actions.
 */
#include "runtime.h"

#include <stdexcept>

namespace plat {

namespace {
std::string g_appFiles = "assets/";
}
const std::string& appFilesDir() { return g_appFiles; }
void setAppFilesDir(std::string dir) {
    // "data" becomes "data/", while an empty path stays empty rather than turning into "/".
    if (!dir.empty() && dir.back() != '/') dir += '/';
    g_appFiles = std::move(dir);
}

Runtime::Runtime(const std::string& assetsDir, const std::string& libraryFile)
    : Runtime(Library::load(assetsDir + libraryFile)) {
    assetsDir_ = assetsDir;
}

Runtime::Runtime(std::shared_ptr<Library> lib) : lib_(std::move(lib)) {
    // The application starts from the root symbol: without one the library cannot be played.
    if (lib_->rootSymbol().empty()) throw std::runtime_error(lib_->file() + ": \"root\" is missing");
    const auto& si = lib_->stageInfo();
    stage_ = std::make_shared<Stage>(si.width, si.height, si.fps);
    stage_->backgroundColor = si.color;
    Stage::setCurrent(stage_.get());
}

void Runtime::start() {
    if (lib_->rootSymbol().empty()) throw std::runtime_error("library has no root symbol");
    root_ = lib_->construct(lib_->rootSymbol());
    root_->name = "root";
    stage_->addChild(root_);
    // Comes last, when the root is already named and on the stage.
    root_->runConstructionActions();
}

}  // namespace plat
