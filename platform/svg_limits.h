// Whether an SVG picture stays within what the rasteriser draws quickly and safely (the limits
// of svg_limits.def): read from its text alone, before the rasteriser sees it.
#pragma once
#include <string>
#include <string_view>

namespace plat {

// The first limit `svg` is over, as "<what>: <found>, over the limit of <most>"; empty when it
// is within all of them.
std::string svgOverLimits(std::string_view svg);

}  // namespace plat
