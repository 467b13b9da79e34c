#include "loader.h"

#include <condition_variable>
#include <exception>
#include <mutex>

#include "jobs.h"
#include "stage.h"

namespace plat {

// What the background job hands over: the parsed library or the reason it failed, once
// it is ready.
struct Loader::Job {
    std::mutex m;
    std::condition_variable cv;
    bool ready = false;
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
    auto ready = [job] {
        {
            std::lock_guard lock(job->m);
            job->ready = true;
        }
        job->cv.notify_all();
    };
    // Owned by its Job: nothing cancels it, and a queue shutting down hands over a failure.
    Jobs::shared().post(plat::Job{job.get(), plat::Job::Priority::Announced, 0,
                                  [job, file, ready] {
                                      job->read(file);
                                      ready();
                                  },
                                  [job, ready] {
                                      job->error = "the load was cancelled";
                                      ready();
                                  }});

    // Each frame's tick looks whether the file is read (or waits for it, on a stage that waits
    // for loads) and then queues the completion, which that frame's delivery of completions
    // (after the ticks) hands over. Only the frame thread touches the stage: a stage that goes
    // away first takes this tick with it.
    auto key = std::make_shared<ListenerKey>();
    *key = stage->addTick([job, stage, key, completion] {
        {
            std::unique_lock lock(job->m);
            if (stage->waitForLoads)
                job->cv.wait(lock, [&] { return job->ready; });
            else if (!job->ready)
                return;
        }
        stage->post(completion);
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
