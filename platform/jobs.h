// The platform's one queue of background work (rasterising pictures, reading and decoding
// sounds): one set of workers sized from the cores, one memory budget for what the jobs hold
// while they run, and priorities, so that what the screen shows now goes before what is
// announced, which goes before the rest.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace plat {

// Lowers the calling thread's scheduling priority (nice 0..19, where the system has one), for
// background work that must not slow down the frame thread.
void lowerThreadPriority(int nice);

// Whose a job is: any address its poster owns (a renderer, a loader), for cancelling its jobs.
using JobOwner = const void*;

struct Job {
    enum class Priority {
        Shown,       // drawn now and missing
        Announced,   // on a screen coming in
        Background,  // ahead of need
    };
    static constexpr int kPriorities = 3;

    JobOwner owner = nullptr;
    Priority priority = Priority::Background;
    // What the job holds at its peak while it runs, in bytes (a raster being made, samples
    // being decoded).
    std::size_t bytes = 0;
    std::function<void()> run;
    // Called instead of `run` when the job is dropped unrun (cancelled, or the queue shut
    // down), outside the queue's lock: for a poster counting its jobs out. Optional.
    std::function<void()> dropped;
};

// The order and the budget, without threads: Jobs' workers take from it under their lock.
// The highest priority goes first, in posting order within a priority. A job waits while
// the bytes in flight and its own would pass the budget, except that one job always runs when
// none is in flight, and one holding no bytes always may; smaller jobs of its priority behind
// it go on meanwhile, lower priorities wait for it (a stream of small background jobs must
// not hold back a large shown one).
class JobQueue {
public:
    explicit JobQueue(std::size_t budget) : budget_(budget) {}
    // `first`: ahead of the queued jobs of its priority (the rest of work already begun).
    void push(Job job, bool first = false);
    // The next job that may start now, its bytes counted in flight until finished(bytes).
    std::optional<Job> take();
    void finished(std::size_t bytes) { inFlight_ -= bytes; }
    // Removes the queued jobs of `owner`, in posting order.
    std::vector<Job> removeOwner(JobOwner owner);
    std::vector<Job> removeAll();

    void setBudget(std::size_t bytes) { budget_ = bytes; }
    std::size_t budget() const { return budget_; }
    std::size_t inFlight() const { return inFlight_; }
    std::size_t size() const;
    bool empty() const { return size() == 0; }

private:
    std::deque<Job> queues_[Job::kPriorities];
    std::size_t budget_;
    std::size_t inFlight_ = 0;
};

// The queue and its workers. Jobs may be posted from any thread, a job's own included; a job
// runs on a worker with nothing of the queue locked. Workers start as work comes, up to the
// number set, and run below the frame thread's priority.
class Jobs {
public:
    // Bytes the jobs may hold at once: a full-stage picture at 2x (25 MB as it is made) runs
    // alone, and a scene coming in costs 10 MB less at its peak than with 40.
    static constexpr std::size_t kDefaultBudget = std::size_t{16} << 20;
    // One worker per core by default (`workers` 0).
    explicit Jobs(int workers = 0, std::size_t budget = kDefaultBudget);
    // shutdown().
    ~Jobs();
    Jobs(const Jobs&) = delete;
    Jobs& operator=(const Jobs&) = delete;

    // The platform's queue, made on first use; shut down as the process ends.
    static Jobs& shared();
    // The processors this process may run on (its affinity, as `taskset` or a container limits
    // it), at least 1: what the machine has is no use to a process held to two of them.
    static int usableCores();
    static int defaultWorkers();

    // At most `n` jobs run at once (0: defaultWorkers()); fewer take effect as jobs end.
    void setWorkers(int n);
    int workers() const;
    void setBudget(std::size_t bytes);
    std::size_t budget() const;

    // Queues a job; after shutdown it is dropped at once.
    void post(Job job);
    void post(JobOwner owner, Job::Priority priority, std::size_t bytes, std::function<void()> run);
    // Drops the queued jobs of `owner` (returns how many). With `waitRunning`, also waits for
    // its jobs running now to end (and drops what they post meanwhile), but for the caller's
    // own when called from one of them.
    std::size_t cancel(JobOwner owner, bool waitRunning = false);
    // Waits until `owner` has no job queued or running (one posted meanwhile included).
    void wait(JobOwner owner);
    // Runs part(0) .. part(parts - 1) on the calling thread and on workers free meanwhile, and
    // returns when all have run (rethrowing the first exception one threw). The helpers go at
    // the priority of the job calling it (shown outside a job), ahead of the jobs queued at
    // it, and hold no bytes: the caller's job counted them. The caller never waits for a part
    // not started: it takes those itself.
    void parallel(int parts, const std::function<void(int)>& part);
    // Drops every queued job, waits for the running ones and ends the workers; later posts are
    // dropped. Not from a job.
    void shutdown();

    std::size_t bytesInFlight() const;
    std::size_t queued() const;

private:
    void workerLoop();
    void post(Job job, bool first);
    // Starts a worker if a queued job could use one (under lock_).
    void growLocked();
    static void drop(std::vector<Job>& jobs);

    mutable std::mutex lock_;
    std::condition_variable work_;  // a job queued, the budget freed, or stopping
    std::condition_variable done_;  // a job ended or was dropped
    JobQueue queue_;
    int maxWorkers_;
    int idle_ = 0;
    int running_ = 0;
    bool stopping_ = false;
    std::unordered_map<JobOwner, int> queuedOf_, runningOf_;
    std::vector<std::thread> threads_;
    int liveWorkers_ = 0;  // threads that have not left their loop
};

}  // namespace plat
