// The one source of chance: uniform numbers in [0, 1), seedable, with queued exact values for tests.
#pragma once
#include <cstdint>
#include <deque>
#include <random>

namespace plat {

class Random {
public:
    explicit Random(uint64_t seed = 1) : gen_(seed) {}
    void seed(uint64_t s) { gen_.seed(s), queued_.clear(); }
    // The next draws return these values, then the seeded source resumes.
    void queue(double v) { queued_.push_back(v); }
    double next();

private:
    std::mt19937_64 gen_;
    std::deque<double> queued_;
};

Random& rng();
// A uniform number in [0, 1).
inline double random() { return rng().next(); }
// An integer from a to b inclusive: a + floor(random * (b - a + 1)).
int randomInt(int a, int b);

}  // namespace plat
