// The platform's job queue: the order and the budget without threads, then the workers'
// behaviour, synchronised by the jobs themselves (gates they wait on), never by sleeping.
#include "platform/jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <thread>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using plat::Job;
using plat::JobQueue;
using plat::Jobs;
using P = Job::Priority;

// Something a job can wait on until the test opens it.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    int arrived = 0;
    void pass() {
        std::unique_lock lock(m);
        ++arrived;
        cv.notify_all();
        cv.wait(lock, [&] { return open; });
    }
    void waitArrivals(int n) {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return arrived >= n; });
    }
    void release() {
        std::lock_guard lock(m);
        open = true;
        cv.notify_all();
    }
};

// What ran, in order, from any thread.
struct Log {
    std::mutex m;
    std::vector<std::string> names;
    void add(std::string s) {
        std::lock_guard lock(m);
        names.push_back(std::move(s));
    }
};

// Steps on a queue with a budget of 100 bytes: "+name prio bytes" queues, "take name" or
// "take -" takes the next job (or none may start), "done name" ends a taken one.
struct QueueCase {
    const char* what;
    std::vector<std::string> steps;
};

TEST(JobQueue, OrderAndBudget) {
    const std::vector<QueueCase> cases = {
        {"shown before announced before background, posting order within each",
         {"+b1 2 0", "+a1 1 0", "+s1 0 0", "+b2 2 0", "+s2 0 0", "take s1", "take s2", "take a1", "take b1", "take b2",
          "take -"}},
        {"a job waits while the bytes in flight would pass the budget",
         {"+x 2 60", "+y 2 60", "take x", "take -", "done x", "take y"}},
        {"a job over the budget runs alone when nothing is in flight",
         {"+big 0 500", "+small 0 10", "take big", "take -", "done big", "take small"}},
        {"smaller jobs of its priority go on past one that waits",
         {"+a 1 50", "+big 1 80", "+c 1 30", "take a", "take c", "take -", "done a", "done c", "take big"}},
        {"lower priorities wait behind a shown job that waits for the budget",
         {"+a 2 50", "take a", "+big 0 80", "+small 2 10", "take -", "done a", "take big", "take small"}},
        {"exactly the budget fits", {"+a 2 50", "+b 2 50", "take a", "take b"}},
        {"a job holding no bytes runs past the budget, without lower priorities",
         {"+big 1 500", "take big", "+b 2 0", "+big2 1 10", "+none 1 0", "take none", "take -", "done big", "take big2"}},
        {"work begun (^) goes ahead of its priority's queued jobs, not of higher ones",
         {"+b1 2 0", "+s1 0 0", "^h 2 0", "take s1", "take h", "take b1"}},
    };
    for (const QueueCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The queue keeps jobs opaque: each job's `run` names it.
        std::map<std::string, size_t> bytes;
        JobQueue r(100);
        std::string last;
        for (const std::string& step : c.steps) {
            SCOPED_TRACE(step);
            char name[16] = {};
            int prio = 0;
            size_t b = 0;
            if (std::sscanf(step.c_str(), "+%15s %d %zu", name, &prio, &b) == 3 ||
                std::sscanf(step.c_str(), "^%15s %d %zu", name, &prio, &b) == 3) {
                std::string n = name;
                bytes[n] = b;
                r.push(Job{nullptr, P(prio), b, [&last, n] { last = n; }, {}}, step[0] == '^');
            } else if (std::sscanf(step.c_str(), "take %15s", name) == 1) {
                auto j = r.take();
                if (std::string(name) == "-") {
                    EXPECT_FALSE(j.has_value());
                } else {
                    ASSERT_TRUE(j.has_value());
                    j->run();
                    EXPECT_EQ(last, name);
                }
            } else if (std::sscanf(step.c_str(), "done %15s", name) == 1) {
                r.finished(bytes[name]);
            }
        }
    }
}

TEST(JobQueue, RemovesAnOwnersJobsOnly) {
    JobQueue q(100);
    int x = 0, y = 0;
    for (int i = 0; i < 3; ++i) q.push(Job{&x, P(i), 0, [] {}, {}});
    q.push(Job{&y, P::Background, 0, [] {}, {}});
    EXPECT_EQ(q.removeOwner(&x).size(), 3u);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q.take()->owner, &y);
}

TEST(Jobs, RunsByPriorityOnceAWorkerIsFree) {
    Jobs jobs(1);
    Gate gate;
    Log log;
    int owner = 0;
    jobs.post(&owner, P::Background, 0, [&] { gate.pass(); });
    gate.waitArrivals(1);
    // Posted while the one worker is busy: taken in priority order when it is free.
    jobs.post(&owner, P::Background, 0, [&] { log.add("background"); });
    jobs.post(&owner, P::Announced, 0, [&] { log.add("announced"); });
    jobs.post(&owner, P::Shown, 0, [&] { log.add("shown"); });
    gate.release();
    jobs.wait(&owner);
    EXPECT_EQ(log.names, (std::vector<std::string>{"shown", "announced", "background"}));
}

TEST(Jobs, HoldsTheBudgetAcrossWorkers) {
    Jobs jobs(4, 100);
    Gate gate;
    std::atomic<bool> thirdRan{false};
    int owner = 0;
    // Two fit together and both start (each waits at the gate until both are there); the
    // third would pass the budget and stays queued while they hold it.
    jobs.post(&owner, P::Background, 40, [&] { gate.pass(); });
    jobs.post(&owner, P::Background, 40, [&] { gate.pass(); });
    jobs.post(&owner, P::Background, 40, [&] { thirdRan = true; });
    gate.waitArrivals(2);
    EXPECT_EQ(jobs.bytesInFlight(), 80u);
    EXPECT_EQ(jobs.queued(), 1u);
    EXPECT_FALSE(thirdRan);
    gate.release();
    jobs.wait(&owner);
    EXPECT_TRUE(thirdRan);
    EXPECT_EQ(jobs.bytesInFlight(), 0u);

    // Alone, a job larger than the whole budget still runs.
    std::atomic<bool> bigRan{false};
    jobs.post(&owner, P::Shown, 1000, [&] { bigRan = true; });
    jobs.wait(&owner);
    EXPECT_TRUE(bigRan);
}

TEST(Jobs, CancelsAnOwnersQueuedJobs) {
    Jobs jobs(1);
    Gate gate;
    Log log;
    int x = 0, y = 0, blocker = 0;
    std::atomic<int> dropped{0};
    jobs.post(&blocker, P::Shown, 0, [&] { gate.pass(); });
    gate.waitArrivals(1);
    for (int i = 0; i < 3; ++i) jobs.post(Job{&x, P::Shown, 0, [&] { log.add("x"); }, [&] { ++dropped; }});
    for (int i = 0; i < 2; ++i) jobs.post(&y, P::Background, 0, [&] { log.add("y"); });
    EXPECT_EQ(jobs.cancel(&x), 3u);
    EXPECT_EQ(dropped, 3);
    gate.release();
    jobs.wait(&y);
    EXPECT_EQ(log.names, (std::vector<std::string>{"y", "y"}));

    // Cancelling with a wait returns only once the owner's running job has ended, whichever
    // of the two comes first.
    Gate second;
    std::atomic<bool> finished{false};
    jobs.post(&x, P::Shown, 0, [&] {
        second.pass();
        finished = true;
    });
    second.waitArrivals(1);
    std::thread opener([&] { second.release(); });
    jobs.cancel(&x, true);
    EXPECT_TRUE(finished);
    opener.join();
}

TEST(Jobs, ShutsDownWithJobsPending) {
    constexpr int kPending = 20;
    Jobs jobs(1);
    std::mutex m;
    std::condition_variable cv;
    int dropped = 0;
    std::atomic<int> ran{0};
    bool lateDropped = false;
    int owner = 0;
    auto countDrop = [&] {
        std::lock_guard lock(m);
        ++dropped;
        cv.notify_all();
    };
    Gate started;
    // The running job ends once shutdown has dropped the others, and then posts one more,
    // which is dropped at once.
    jobs.post(&owner, P::Shown, 0, [&] {
        started.pass();
        {
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return dropped == kPending; });
        }
        jobs.post(Job{&owner, P::Shown, 0, [&] { ++ran; }, [&] { lateDropped = true; }});
    });
    started.release();
    started.waitArrivals(1);
    for (int i = 0; i < kPending; ++i) jobs.post(Job{&owner, P::Background, 10, [&] { ++ran; }, countDrop});
    jobs.shutdown();
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(dropped, kPending);
    EXPECT_TRUE(lateDropped);
    // After shutdown, posts are dropped and nothing waits on them.
    bool afterDropped = false;
    jobs.post(Job{&owner, P::Shown, 0, [&] { ++ran; }, [&] { afterDropped = true; }});
    EXPECT_TRUE(afterDropped);
    jobs.wait(&owner);
    EXPECT_EQ(ran, 0);
}

TEST(Jobs, JobsPostAndCancelFromWithinJobs) {
    Jobs jobs(2);
    Log log;
    int owner = 0;
    // Each posts the next; waiting for the owner covers the ones posted meanwhile.
    jobs.post(&owner, P::Background, 0, [&] {
        log.add("a");
        jobs.post(&owner, P::Background, 0, [&] {
            log.add("b");
            jobs.post(&owner, P::Shown, 0, [&] {
                log.add("c");
                // A job cancelling its own owner's work does not wait for itself.
                jobs.cancel(&owner, true);
            });
        });
    });
    jobs.wait(&owner);
    EXPECT_EQ(log.names, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(Jobs, MoreWorkersThanOneRunAtOnce) {
    Jobs jobs(3);
    Gate gate;
    int owner = 0;
    for (int i = 0; i < 3; ++i) jobs.post(&owner, P::Background, 0, [&] { gate.pass(); });
    // Only returns if three workers hold the three jobs at once.
    gate.waitArrivals(3);
    gate.release();
    jobs.wait(&owner);
    EXPECT_EQ(jobs.workers(), 3);
}

TEST(Jobs, ParallelPartsRunOnceEachBesideTheCallerOrOnItAloneAndTheirErrorComesBack) {
    {
        // Free workers take parts beside the caller: three parts meet at once on two workers
        // and the calling thread.
        Jobs jobs(2);
        Gate gate;
        std::atomic<int> runs[3] = {};
        std::thread opener([&] {
            gate.waitArrivals(3);
            gate.release();
        });
        jobs.parallel(3, [&](int i) {
            ++runs[i];
            gate.pass();
        });
        opener.join();
        for (auto& n : runs) EXPECT_EQ(n, 1);
    }
    {
        // The one worker is busy: the caller makes every part itself instead of waiting.
        Jobs jobs(1);
        Gate busy;
        int owner = 0;
        jobs.post(&owner, P::Background, 0, [&] { busy.pass(); });
        busy.waitArrivals(1);
        std::vector<int> made;
        jobs.parallel(4, [&](int i) { made.push_back(i); });
        EXPECT_EQ(made, (std::vector<int>{0, 1, 2, 3}));
        busy.release();
        jobs.wait(&owner);
    }
    {
        // A part's exception comes back to the caller once every part has run.
        Jobs jobs(2);
        std::atomic<int> ran{0};
        EXPECT_THROW(jobs.parallel(5,
                                   [&](int i) {
                                       ++ran;
                                       if (i == 1) throw std::runtime_error("part 1");
                                   }),
                     std::runtime_error);
        EXPECT_EQ(ran, 5);
    }
}

}  // namespace
