// Level crossings, road vehicles and train smoke: one set of rules for the four scenes,
// configured by tables with every scene's values.
#pragma once
#include <string_view>
#include <utility>
#include <vector>

#include "scenes/SceneClip.h"

namespace romp {

struct CrossingRow {
    std::string_view scene;
    std::string_view openFlag;
    std::vector<std::string_view> gates;
    int closesAt;                 // locomotive frame
    int opensAt;                  // frame of the last wagon
    std::string_view lastWagon;
    std::vector<std::string_view> postLights;
    bool openAtStart;
};

struct VehicleRow {
    std::string_view scene;
    std::string_view vehicle;
    int startFrame;
    int frame01;
    std::string_view crossing01;  // open flag of Frame01's crossing, "" for none
    int frame02;
    std::string_view crossing02;
    std::vector<std::pair<int, int>> notClickable;  // inclusive frame ranges
    void (*horn)();
    void (*stopSound)();
};

struct SmokeRow {
    std::string_view scene;
    bool holdsDrawing;  // the locomotive's drawing is kept on its frame
    bool puffs;
    int puffHeight;
};

// The rules for one scene; its steps are called by the scene's tick in the scene's order.
class Crossings {
public:
    explicit Crossings(std::string_view scene);

    // Set-up: open flags and gates, post lights hidden.
    void setUpCrossings(SceneClip& s) const;
    // Set-up: every vehicle on its start frame, stopped, not moving.
    void setUpVehicles(SceneClip& s) const;
    // Set-up: the vehicles' stop frames.
    void setUpStopFrames(SceneClip& s) const;

    // Tick step 1: the locomotive's drawing on the locomotive's frame.
    void holdDrawing(SceneClip& s) const;
    // Tick steps 2 to 5: closings, openings, clickability, holds.
    void crossingsAndVehicles(SceneClip& s) const;
    // Tick step 6: a puff now and then from a moving locomotive.
    void smoke(SceneClip& s) const;

    const std::vector<const CrossingRow*>& crossings() const { return crossings_; }
    const std::vector<const VehicleRow*>& vehicles() const { return vehicles_; }

private:
    std::vector<const CrossingRow*> crossings_;
    std::vector<const VehicleRow*> vehicles_;
    const SmokeRow* smoke_ = nullptr;
};

const std::vector<CrossingRow>& crossingRows();
const std::vector<VehicleRow>& vehicleRows();

}  // namespace romp
