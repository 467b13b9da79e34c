// Work on a large raster's rows in bands side by side, on the job queue's free workers: one
// core takes 40 to 70 ms to make a full-stage picture at 2x.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace plat {

// How many bands work on `pixels` pixels in `rows` rows takes (at least a row each, at most a
// few): one for a small raster.
int rasterBands(double pixels, int rows);
inline int rasterBands(int w, int h) { return rasterBands(double(w) * double(h), h); }

// Runs part(0) .. part(bands - 1), on the caller and the queue's free workers when there are
// several; returns once all have run.
void inBands(int bands, const std::function<void(int)>& part);

// Makes `px` hold `n` transparent pixels. Where it needs fresh memory, a large one's pages are
// first touched side by side: that first touch (a few ms for a full-stage picture at 2x, on
// one core) costs more than the rest of making a plain picture.
void assignCleared(std::vector<uint32_t>& px, std::size_t n);

// The first row of band `band` of `bands` over `rows` rows (band == bands gives `rows`).
inline int bandStart(int rows, int band, int bands) { return int(static_cast<long long>(rows) * band / bands); }

}  // namespace plat
