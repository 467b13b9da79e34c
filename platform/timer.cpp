/*
 * Fires timers against a clock that others set. Starting a timer registers it with the current
 * stage's service, which holds it until it stops or completes; the frame loop sets the time, then
 * calls deliver. Due times are worked out from each timer's last start or firing, so a changed
 * delay counts at once.
 */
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
    service_ = &svc;
    startedUs_ = svc.nowUs();
    svc.add(shared_from_this());
}

void Timer::stop() {
    if (!running_) return;
    running_ = false;
    // Removed from the clock it was started on, even if another stage is current now.
    if (service_) service_->remove(this);
    service_ = nullptr;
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

// Each start takes a new number, so a restarted timer goes behind the others in a tie.
void TimerService::add(std::shared_ptr<Timer> t) {
    t->serial_ = ++serial_;
    running_.push_back(std::move(t));
}

void TimerService::remove(Timer* t) {
    running_.erase(std::remove_if(running_.begin(), running_.end(), [t](auto& p) { return p.get() == t; }),
                   running_.end());
}

TimerService::~TimerService() { clear(); }

void TimerService::clear() {
    // Timers may be held elsewhere and outlive this service, so their pointers to it are cleared.
    for (auto& t : running_) {
        t->running_ = false;
        t->service_ = nullptr;
    }
    running_.clear();
}

// At least 1 ms, so that each firing moves the due time forward and the loop in deliver ends.
static int64_t delayUsOf(const Timer& t) { return int64_t(std::llround(std::max(t.delay, 1.0) * 1000.0)); }

void TimerService::deliver() {
    // One firing at a time, the earliest due first, so that handlers see time go forward
    // even when a slow frame makes several timers due at once.
    for (;;) {
        std::shared_ptr<Timer> next;
        int64_t nextDue = 0;
        for (auto& t : running_) {
            int64_t due = t->startedUs_ + delayUsOf(*t);
            if (due > nowUs_) continue;
            if (!next || due < nextDue || (due == nextDue && t->serial_ < next->serial_)) next = t, nextDue = due;
        }
        if (!next) return;
        // Counts on from the due time, not from now: a 100 ms timer started at 0 and served at 250
        // fires for 100 and 200, then waits for 300.
        next->startedUs_ = nextDue;
        ++next->count_;
        next->tick_.dispatch();
        // A handler may have stopped the timer, which then does not complete.
        if (next->running_ && next->repeatCount > 0 && next->count_ >= next->repeatCount) {
            next->running_ = false;
            next->service_ = nullptr;
            remove(next.get());
            next->complete_.dispatch();
        }
    }
}

TimerService& timerService() {
    static TimerService fallback;
    if (Stage* s = Stage::current()) return s->timers();
    return fallback;
}

}  // namespace plat
