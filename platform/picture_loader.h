// Rasterising a library's pictures ahead of their first draw, on the job queue (below the
// frame thread's priority), in the order the first screens need them. Backend-neutral: the
// renderers only read the rasters it leaves in the pictures.
#pragma once
#include <atomic>
#include <chrono>
#include <optional>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/jobs.h"
#include "platform/library.h"

namespace plat {

// Bytes a picture's raster holds at its peak while it is made at `scale`: the rasteriser's
// surface and the kept pixels.
std::size_t rasterCost(const PictureAsset& a, double scale);

// The pictures a symbol shows on its first frame, nested symbols included, as its timeline
// places them (code in frame actions may change that; this is for ordering work).
std::vector<const PictureAsset*> firstFramePictures(const Library& lib, const std::string& symbol);

// The pictures of the clips a symbol's first frame places, on all their frames: what the
// first screen (the logo) can show before the symbol moves on.
std::vector<const PictureAsset*> firstScreenPictures(const Library& lib, const std::string& symbol);

// Rasterises the pictures of a library (`all` of them, or every one when `all` is empty) on
// the platform's job queue in two groups: the `first` ones (what the first frame shows) at
// once, at `firstScale`, a few at a time (the window opening beside them needs the cores too),
// and the rest when startRest() is called: the `soon` ones in their order, then the others
// largest first (the biggest pictures bound the total time), then the first ones again at
// `scale` if that differs (a renderer shows the coarser ones until then). startRest(scale)
// sets `scale` then, for a window whose size was not known before. The first group goes as
// what is shown, the soon ones as announced, the others as background work: the pictures a
// renderer finds missing go before them.
class PictureLoader {
public:
    PictureLoader(std::shared_ptr<const Library> lib, double scale, int threads,
                  const std::vector<const PictureAsset*>& first, double firstScale,
                  const std::vector<const PictureAsset*>& soon = {},
                  const std::vector<const PictureAsset*>& all = {}, Jobs& jobs = Jobs::shared());
    // Drops the pictures not started and waits for the ones being made.
    ~PictureLoader();
    PictureLoader(const PictureLoader&) = delete;
    PictureLoader& operator=(const PictureLoader&) = delete;

    void startRest();
    void startRest(double scale);
    void waitFirst();
    // Starts the rest if needed and waits for every picture.
    void waitAll();
    bool allDone() const;
    // When the last of the pictures of `pictures` that this loader makes was made (at every
    // scale it makes it at), or nullopt while some are not: a screen's pictures can be ready
    // before the others.
    std::optional<std::chrono::steady_clock::time_point> doneWith(const std::vector<const PictureAsset*>& pictures) const;
    // Stops handing out pictures (the ones being rasterised are finished).
    void cancel();

private:
    // Queues order_[i] (under m_).
    void postLocked(size_t i);
    void make(size_t i);
    std::shared_ptr<const Library> lib_;
    Jobs& jobs_;
    std::atomic<double> scale_;
    double firstScale_;
    // A job's scale: its own (the first group's) or, when 0, the rest's scale; `again` jobs
    // redo a first picture at the rest's scale, unless that is the first group's.
    struct Item {
        const PictureAsset* asset;
        double scale;
        Job::Priority priority;
        bool again = false;
    };
    std::vector<Item> order_;
    size_t firstCount_ = 0;
    std::atomic<bool> cancelled_{false};
    mutable std::mutex m_;
    std::condition_variable cv_;
    size_t next_ = 0;  // the first item not queued yet
    size_t firstDone_ = 0, allDone_ = 0;
    std::vector<std::optional<std::chrono::steady_clock::time_point>> jobDone_;  // by index in order_
    bool restStarted_ = false;
};

}  // namespace plat
