#include "platform/jobs.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <iterator>
#include <memory>
#include <system_error>

#if defined(__linux__)
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace plat {

namespace {
// The owner of the job this thread runs now, if it is a worker in a job.
thread_local JobOwner currentOwner = nullptr;
thread_local bool inJob = false;
thread_local Job::Priority currentPriority = Job::Priority::Shown;
// Workers run below the frame thread: the frames drawn meanwhile go first.
constexpr int kWorkerNice = 10;
}  // namespace

void JobQueue::push(Job job, bool first) {
    auto& q = queues_[int(job.priority)];
    if (first)
        q.push_front(std::move(job));
    else
        q.push_back(std::move(job));
}

std::optional<Job> JobQueue::take() {
    for (auto& q : queues_) {
        bool blocked = false;
        for (auto it = q.begin(); it != q.end(); ++it) {
            // A job holding no bytes (the rest of work begun, a file read) never passes it.
            if (it->bytes > 0 && inFlight_ > 0 && inFlight_ + it->bytes > budget_) {
                blocked = true;
                continue;
            }
            Job job = std::move(*it);
            q.erase(it);
            inFlight_ += job.bytes;
            return job;
        }
        if (blocked) return std::nullopt;
    }
    return std::nullopt;
}

std::vector<Job> JobQueue::removeOwner(JobOwner owner) {
    std::vector<Job> out;
    for (auto& q : queues_) {
        auto keep = std::stable_partition(q.begin(), q.end(), [&](const Job& j) { return j.owner != owner; });
        std::move(keep, q.end(), std::back_inserter(out));
        q.erase(keep, q.end());
    }
    return out;
}

std::vector<Job> JobQueue::removeAll() {
    std::vector<Job> out;
    for (auto& q : queues_) {
        std::move(q.begin(), q.end(), std::back_inserter(out));
        q.clear();
    }
    return out;
}

std::size_t JobQueue::size() const {
    std::size_t n = 0;
    for (const auto& q : queues_) n += q.size();
    return n;
}

void lowerThreadPriority(int nice) {
#if defined(__linux__)
    // Linux schedules threads one by one; threads this one starts inherit the value.
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), nice);
#else
    (void)nice;
#endif
}

int Jobs::usableCores() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

int Jobs::defaultWorkers() { return usableCores(); }

Jobs::Jobs(int workers, std::size_t budget) : queue_(budget), maxWorkers_(workers > 0 ? workers : defaultWorkers()) {}

Jobs::~Jobs() { shutdown(); }

Jobs& Jobs::shared() {
    static Jobs jobs;
    return jobs;
}

void Jobs::setWorkers(int n) {
    std::lock_guard lock(lock_);
    maxWorkers_ = n > 0 ? n : defaultWorkers();
    growLocked();
    work_.notify_all();
}

int Jobs::workers() const {
    std::lock_guard lock(lock_);
    return maxWorkers_;
}

void Jobs::setBudget(std::size_t bytes) {
    std::lock_guard lock(lock_);
    queue_.setBudget(bytes);
    work_.notify_all();
}

std::size_t Jobs::budget() const {
    std::lock_guard lock(lock_);
    return queue_.budget();
}

std::size_t Jobs::bytesInFlight() const {
    std::lock_guard lock(lock_);
    return queue_.inFlight();
}

std::size_t Jobs::queued() const {
    std::lock_guard lock(lock_);
    return queue_.size();
}

void Jobs::drop(std::vector<Job>& jobs) {
    for (Job& j : jobs)
        if (j.dropped) j.dropped();
}

void Jobs::post(JobOwner owner, Job::Priority priority, std::size_t bytes, std::function<void()> run) {
    post(Job{owner, priority, bytes, std::move(run), {}});
}

void Jobs::post(Job job) { post(std::move(job), false); }

void Jobs::post(Job job, bool first) {
    {
        std::lock_guard lock(lock_);
        if (!stopping_) {
            ++queuedOf_[job.owner];
            queue_.push(std::move(job), first);
            growLocked();
            work_.notify_one();
            return;
        }
    }
    if (job.dropped) job.dropped();
}

void Jobs::growLocked() {
    if (stopping_ || idle_ > 0 || liveWorkers_ >= maxWorkers_ || queue_.empty()) return;
    try {
        threads_.emplace_back([this] { workerLoop(); });
        ++liveWorkers_;
    } catch (const std::system_error&) {
        // No thread to be had: the workers there are take the job, or it waits for one.
    }
}

void Jobs::workerLoop() {
    lowerThreadPriority(kWorkerNice);
    std::unique_lock lock(lock_);
    for (;;) {
        std::optional<Job> job;
        ++idle_;
        work_.wait(lock, [&] {
            if (stopping_ || liveWorkers_ > maxWorkers_) return true;
            job = queue_.take();
            return job.has_value();
        });
        --idle_;
        if (!job) {
            // Stopping, or one worker too many since setWorkers.
            --liveWorkers_;
            return;
        }
        if (--queuedOf_[job->owner] == 0) queuedOf_.erase(job->owner);
        ++runningOf_[job->owner];
        ++running_;
        // Another job may fit beside this one.
        growLocked();
        lock.unlock();
        currentOwner = job->owner;
        currentPriority = job->priority;
        inJob = true;
        // Nothing may leave a worker (the process would end): a job reports its own failures.
        try {
            job->run();
        } catch (...) {
        }
        inJob = false;
        currentOwner = nullptr;
        const JobOwner owner = job->owner;
        const std::size_t bytes = job->bytes;
        // The job's captures go before its owner is told it is done.
        job.reset();
        lock.lock();
        queue_.finished(bytes);
        --running_;
        if (--runningOf_[owner] == 0) runningOf_.erase(owner);
        work_.notify_all();
        done_.notify_all();
    }
}

std::size_t Jobs::cancel(JobOwner owner, bool waitRunning) {
    std::vector<Job> gone;
    {
        std::unique_lock lock(lock_);
        const int own = inJob && currentOwner == owner ? 1 : 0;
        for (;;) {
            // Again after each wait: a running job of the owner may have posted another.
            std::vector<Job> more = queue_.removeOwner(owner);
            std::move(more.begin(), more.end(), std::back_inserter(gone));
            queuedOf_.erase(owner);
            auto it = runningOf_.find(owner);
            if (!waitRunning || (it == runningOf_.end() ? 0 : it->second) <= own) break;
            done_.wait(lock);
        }
    }
    drop(gone);
    std::lock_guard lock(lock_);
    done_.notify_all();
    return gone.size();
}

void Jobs::wait(JobOwner owner) {
    std::unique_lock lock(lock_);
    const int own = inJob && currentOwner == owner ? 1 : 0;
    done_.wait(lock, [&] {
        auto r = runningOf_.find(owner);
        return !queuedOf_.count(owner) && (r == runningOf_.end() ? 0 : r->second) <= own;
    });
}

void Jobs::parallel(int parts, const std::function<void(int)>& part) {
    // What the helpers share; one that starts after every part is taken only reads `next`.
    struct Shared {
        std::atomic<int> next{0};
        int parts = 0;
        const std::function<void(int)>* part = nullptr;
        std::mutex m;
        std::condition_variable cv;
        int done = 0;
        std::exception_ptr error;
    };
    auto s = std::make_shared<Shared>();
    s->parts = parts;
    s->part = &part;
    auto work = [s] {
        for (int i; (i = s->next++) < s->parts;) {
            std::exception_ptr error;
            try {
                (*s->part)(i);
            } catch (...) {
                error = std::current_exception();
            }
            std::lock_guard lock(s->m);
            if (error && !s->error) s->error = error;
            if (++s->done == s->parts) s->cv.notify_all();
        }
    };
    // A worker calling takes a part itself: the others may help.
    const int helpers = std::min(parts - 1, workers() - (inJob ? 1 : 0));
    const Job::Priority priority = inJob ? currentPriority : Job::Priority::Shown;
    for (int k = 0; k < helpers; ++k) post(Job{s.get(), priority, 0, work, {}}, true);
    work();
    {
        std::unique_lock lock(s->m);
        s->cv.wait(lock, [&] { return s->done == s->parts; });
    }
    // Helpers not started have nothing left to do.
    cancel(s.get());
    if (s->error) std::rethrow_exception(s->error);
}

void Jobs::shutdown() {
    std::vector<Job> gone;
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(lock_);
        stopping_ = true;
        gone = queue_.removeAll();
        queuedOf_.clear();
        threads.swap(threads_);
        work_.notify_all();
    }
    drop(gone);
    {
        std::lock_guard lock(lock_);
        done_.notify_all();
    }
    for (std::thread& t : threads) {
        if (t.get_id() == std::this_thread::get_id()) t.detach();
        else t.join();
    }
}

}  // namespace plat
