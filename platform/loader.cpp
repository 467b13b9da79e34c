#include "loader.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "stage.h"

namespace plat {

// What the background thread hands over: the parsed library or the reason it failed, and
// whether it has posted yet.
struct Loader::Job {
    std::mutex m;
    std::condition_variable cv;
    bool posted = false;
    std::shared_ptr<Library> lib;
    std::string error;

    void read(const std::string& file) {
        try {
            lib = Library::load(file);
        } catch (const std::exception& e) {
            error = e.what();
        }
    }
};

Loader::Loader() { name = "loader"; }

Loader::~Loader() = default;

ListenerKey Loader::onComplete(std::function<void(LoadEvent&)> fn) {
    auto k = ListenerKey::next();
    complete_.add(k, std::move(fn));
    return k;
}

ListenerKey Loader::onError(std::function<void(LoadEvent&)> fn) {
    auto k = ListenerKey::next();
    error_.add(k, std::move(fn));
    return k;
}

void Loader::load(const std::string& file) {
    long serial = ++serial_;
    loading_ = true;
    auto job = std::make_shared<Job>();
    auto completion = guarded(this, [this, serial, job] { finish(serial, job->lib, job->error); });

    Stage* stage = Stage::current();
    if (!stage) {
        // No frame loop to deliver to: load here and complete at once.
        job->read(file);
        completion();
        return;
    }
    // As with web requests: a stage owned by a shared_ptr is held while posting; one that is
    // not (a test's local stage) is only checked for life.
    std::weak_ptr<DisplayObject> owner = stage->weak_from_this();
    bool owned = !owner.expired();
    std::weak_ptr<const void> life = stage->lifeToken();
    std::thread([job, file, completion, owner, owned, life, stage] {
        job->read(file);
        if (owned) {
            if (auto keep = owner.lock()) static_cast<Stage*>(keep.get())->post(completion);
        } else if (!life.expired()) {
            stage->post(completion);
        }
        {
            std::lock_guard lock(job->m);
            job->posted = true;
        }
        job->cv.notify_all();
    }).detach();

    // The next frame's tick waits until the completion is queued, so that the frame's
    // delivery of completions (after the ticks) hands it over.
    auto key = std::make_shared<ListenerKey>();
    *key = stage->addTick([job, stage, key] {
        std::unique_lock lock(job->m);
        job->cv.wait(lock, [&] { return job->posted; });
        lock.unlock();
        stage->removeTick(*key);
    });
}

void Loader::finish(long serial, std::shared_ptr<Library> lib, const std::string& error) {
    // Only the latest load counts.
    if (serial != serial_) return;
    loading_ = false;
    if (content_) {
        removeChild(content_.get());
        content_.reset();
    }
    lib_.reset();
    std::shared_ptr<Clip> made;
    if (lib && !lib->rootSymbol().empty()) made = lib->construct(lib->rootSymbol());
    LoadEvent e;
    e.target = this;
    if (!made) {
        e.type = LoadEvent::Error;
        e.message = lib ? "the resource has no root symbol" : error;
        error_.dispatch(e);
        return;
    }
    lib_ = std::move(lib);
    content_ = made;
    addChild(made);
    made->runConstructionActions();
    e.type = LoadEvent::Complete;
    complete_.dispatch(e);
}

}  // namespace plat
