#include "timer.h"

#include <algorithm>
#include <cmath>

#include "stage.h"

namespace plat {

std::shared_ptr<Timer> Timer::create(double delayMs, int repeatCount) {
    return std::make_shared<Timer>(delayMs, repeatCount);
}

void Timer::start() {
    if (running_) return;
    running_ = true;
    auto& svc = timerService();
    startedUs_ = svc.nowUs();
    svc.add(shared_from_this());
}

void Timer::stop() {
    if (!running_) return;
    running_ = false;
    timerService().remove(this);
}

void Timer::reset() {
    stop();
    count_ = 0;
}

ListenerKey Timer::onTimer(std::function<void()> fn) {
    auto k = ListenerKey::next();
    tick_.add(k, std::move(fn));
    return k;
}
ListenerKey Timer::onComplete(std::function<void()> fn) {
    auto k = ListenerKey::next();
    complete_.add(k, std::move(fn));
    return k;
}

void TimerService::add(std::shared_ptr<Timer> t) {
    t->serial_ = ++serial_;
    running_.push_back(std::move(t));
}

void TimerService::remove(Timer* t) {
    running_.erase(std::remove_if(running_.begin(), running_.end(), [t](auto& p) { return p.get() == t; }),
                   running_.end());
}

void TimerService::deliver() {
    // Oldest start first; each timer fires once per elapsed delay.
    auto snapshot = running_;
    std::sort(snapshot.begin(), snapshot.end(), [](auto& a, auto& b) { return a->serial_ < b->serial_; });
    for (auto& t : snapshot) {
        int64_t delayUs = int64_t(std::llround(std::max(t->delay, 1.0) * 1000.0));
        while (t->running_ && nowUs_ - t->startedUs_ >= delayUs) {
            t->startedUs_ += delayUs;
            ++t->count_;
            t->tick_.dispatch();
            if (t->running_ && t->repeatCount > 0 && t->count_ >= t->repeatCount) {
                t->running_ = false;
                remove(t.get());
                t->complete_.dispatch();
            }
        }
    }
}

TimerService& timerService() {
    static TimerService fallback;
    if (Stage* s = Stage::current()) return s->timers();
    return fallback;
}

}  // namespace plat
