// Screenshots of the stage without a display: SDL's software renderer on a surface.
#pragma once
#include <string>

namespace plat {

class Stage;

// Draws the stage at `scale` x its size (1024 x 768 at 1) with the same drawing code as the
// window and saves it as PNG. Needs no video subsystem. Returns false on failure.
bool writeScreenshot(const Stage& stage, const std::string& pngPath, double scale = 1.0);

}  // namespace plat
