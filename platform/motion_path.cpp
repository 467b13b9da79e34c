// A motion path's points measured along its length, and the point at a fraction of it (its own
// file: the library's reader measures paths without the rest of the library's code).
#include <algorithm>
#include <cmath>

#include "library.h"

namespace plat {

void MotionPath::measure() {
    cumulative.assign(points.size(), 0);
    length = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        length += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
        cumulative[i] = length;
    }
    if (closed && points.size() > 1) {
        length += std::hypot(points.front().x - points.back().x, points.front().y - points.back().y);
    }
}

Point MotionPath::at(double t, double* angleDeg) const {
    if (points.empty()) return {};
    if (points.size() == 1 || length <= 0) return points[0];
    if (closed) {
        t = t - std::floor(t);
    } else {
        t = std::clamp(t, 0.0, 1.0);
    }
    double d = t * length;
    size_t n = points.size();
    size_t segs = closed ? n : n - 1;
    for (size_t i = 0; i < segs; ++i) {
        const Point& a = points[i];
        const Point& b = points[(i + 1) % n];
        double start = cumulative[i];
        double end = (i + 1 < n) ? cumulative[i + 1] : length;
        if (d <= end || i + 1 == segs) {
            double seg = end - start;
            double u = seg > 0 ? (d - start) / seg : 0;
            if (angleDeg) *angleDeg = std::atan2(b.y - a.y, b.x - a.x) * 180.0 / M_PI;
            return {a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u};
        }
    }
    return points.back();
}

}  // namespace plat
