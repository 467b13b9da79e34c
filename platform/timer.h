// Timers with a delay and a repeat count on a clock that is simulated or real.
// A running timer is kept alive by its service; its listeners hold their owners weakly,
// so a timer that outlives its clip (a scene left mid-count) completes harmlessly.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "display.h"
#include "events.h"

namespace plat {

class DisplayObject;
class TimerService;

class Timer : public std::enable_shared_from_this<Timer> {
public:
    // delay in milliseconds; repeatCount 0 repeats for ever.
    static std::shared_ptr<Timer> create(double delayMs, int repeatCount = 0);

    double delay = 1000;
    int repeatCount = 0;
    int currentCount() const { return count_; }
    bool running() const { return running_; }
    void start();
    void stop();
    // Stops and sets the count back to 0.
    void reset();

    // Each firing, and the completion after the last repeat.
    template <class T>
    void onTimer(T* owner, void (T::*fn)()) {
        addKeyed(tick_, owner, fn);
    }
    template <class T>
    void onComplete(T* owner, void (T::*fn)()) {
        addKeyed(complete_, owner, fn);
    }
    template <class T>
    void removeOnTimer(T* owner, void (T::*fn)()) {
        tick_.remove(ListenerKey::of(owner, fn));
    }
    template <class T>
    void removeOnComplete(T* owner, void (T::*fn)()) {
        complete_.remove(ListenerKey::of(owner, fn));
    }
    // Lambda forms; the caller is responsible for what the lambda captures.
    ListenerKey onTimer(std::function<void()> fn);
    ListenerKey onComplete(std::function<void()> fn);

    Timer(double delayMs, int repeatCount) : delay(delayMs), repeatCount(repeatCount) {}

private:
    friend class TimerService;
    template <class T>
    static void addKeyed(ListenerList<>& list, T* owner, void (T::*fn)()) {
        list.add(ListenerKey::of(owner, fn), bindMember(owner, fn));
    }
    int count_ = 0;
    bool running_ = false;
    TimerService* service_ = nullptr;  // the clock it runs on, while running
    int64_t startedUs_ = 0;  // time of the start or of the latest firing
    long serial_ = 0;        // start order
    ListenerList<> tick_, complete_;
};

// Keeps running timers and fires them when the clock passes their due time.
class TimerService {
public:
    TimerService() = default;
    TimerService(const TimerService&) = delete;
    TimerService& operator=(const TimerService&) = delete;
    // Its timers stop: a timer that outlives its stage's clock never fires.
    ~TimerService();
    int64_t nowUs() const { return nowUs_; }
    void setNowUs(int64_t t) { nowUs_ = t; }
    // Fires every due firing in the order they fell due (ties: the earlier started timer
    // first); a timer late by several delays fires once for each, and a completion follows
    // its timer's last firing at once.
    void deliver();
    void add(std::shared_ptr<Timer> t);
    void remove(Timer* t);
    size_t runningCount() const { return running_.size(); }
    void clear();

private:
    int64_t nowUs_ = 0;
    long serial_ = 0;
    std::vector<std::shared_ptr<Timer>> running_;
};

// The service timers start on (the current stage's).
TimerService& timerService();

}  // namespace plat
