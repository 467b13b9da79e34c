/*
 * Draws queued values before generated ones, with one generator shared by the whole program.
 */
#include "random.h"

#include <cmath>

namespace plat {

double Random::next() {
    if (!queued_.empty()) {
        double v = queued_.front();
        queued_.pop_front();
        return v;
    }
    // 53 random bits: uniform in [0, 1).
    return double(gen_() >> 11) * (1.0 / 9007199254740992.0);
}

Random& rng() {
    static Random r;
    return r;
}

// From 1 to 6, a draw of 0.5 gives 1 + 3 = 4.
int randomInt(int a, int b) { return a + int(std::floor(random() * double(b - a + 1))); }

}  // namespace plat
