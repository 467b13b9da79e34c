// Short visual effects created by code that remove themselves at their end frame, the
// timed and touchable ones (bubble, coconut, birds), the emitters that stream effects,
// and the self-hiding marker.
#pragma once
#include <optional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/display.h"
#include "platform/geom.h"
#include "platform/library.h"
#include "platform/timer.h"

namespace romp {

// An effect with a fixed end frame and a few sounds on its way.
struct EffectRow {
    std::string_view symbol;
    int endFrame;
    std::vector<std::pair<int, void (*)()>> sounds;
    bool touchable = false;  // decorative effects never steal a child's touch
};

// The row of an effect by its class name, or null.
const EffectRow* effectRow(std::string_view symbol);

class SelfRemovingEffect : public plat::Clip {
public:
    explicit SelfRemovingEffect(const EffectRow& row);
    static plat::Contract contract(const EffectRow& row);
};

// Creates an effect of a class by name from the library that made `near`; null if absent.
std::shared_ptr<plat::Clip> createEffect(const plat::Clip& near, std::string_view symbol);

// A bird crossing the scene; a touch on it (or on a feather it dropped) sheds five feathers.
struct BirdRow {
    const char* symbol;
    int endFrame;
    const char* feather;  // the class of the feathers it sheds
};

class FX_Bird : public plat::Clip {
public:
    explicit FX_Bird(const BirdRow& row);
    static plat::Contract contract(const BirdRow& row) {
        return {.children = {"Bird"}, .minFrames = row.endFrame, .actions = {1, row.endFrame}};
    }
    void OnTouch(plat::TouchEvent& e);

private:
    const char* feather_;
};

// Spawns a bird every seven seconds for as long as it exists.
class Birds : public plat::Clip {
public:
    Birds();
    static const plat::PropertyTable& propertyTable();
    const plat::PropertyTable& properties() const override { return propertyTable(); }
    std::shared_ptr<plat::Timer> myTimer;
    void Timer_Complete();
};

// A soap bubble: pops on a press, or vanishes silently after 2 to 6 seconds.
class FX_Bubble : public plat::Clip {
public:
    FX_Bubble();
    static const plat::PropertyTable& propertyTable();
    const plat::PropertyTable& properties() const override { return propertyTable(); }
    int LeTemps = 0;
    std::shared_ptr<plat::Timer> myTimer;
    void ExplodeTouch(plat::TouchEvent& e);
    void ExplodeTimer();
    void BubblePopSound();

private:
    void unregister();
};

// A coconut that lands, lies for five seconds, then leaves.
class FX_Coconut : public plat::Clip {
public:
    FX_Coconut();
    static const plat::PropertyTable& propertyTable();
    const plat::PropertyTable& properties() const override { return propertyTable(); }
    std::shared_ptr<plat::Timer> myTimer;
    void Timer_Complete();
    static plat::Contract contract() { return {.labels = {{"End", 15}}, .actions = {14, 15, 29}}; }
};

// A marker that hides itself, and so takes no touches.
class FX_Moteur_invisible : public plat::Clip {
public:
    FX_Moteur_invisible();
};

// The owner of a firework burst gives its sparks their colour.
class FireworkTint {
public:
    virtual ~FireworkTint() = default;
    virtual plat::ColorTransform fireworkTint() const = 0;
};

// An emitter: rests on its rest frame, streams one spawn per pass between "ON" and its loop frame.
struct EmitterRow {
    std::string_view symbol;
    int restFrame;   // 0: it never rests
    int onFrame;     // where "ON" lies
    int spawnFrame;
    int loopFrame;   // 0: no loop frame
    std::string_view loopTo;  // label the loop frame goes to and plays
    void (*spawn)(plat::Clip& emitter);
    bool touchable = false;  // what it streams can be touched (bubbles that pop)
};

class Emitter : public plat::Clip {
public:
    explicit Emitter(const EmitterRow& row);
    static plat::Contract contract(const EmitterRow& row);
    // The stage point of the touch that starts the next spawn (the sea's splash): the touch's
    // own point, which with two fingers down is not the pointer's. Unset: the pointer's.
    void aimAt(plat::Point stagePoint) { aim_ = stagePoint; }
    std::optional<plat::Point> aim() const { return aim_; }

private:
    std::optional<plat::Point> aim_;
};

// The factory's chimney: an emitter of soap bubbles that keeps the latest and its scale.
class Factory_FX_Chimney : public Emitter {
public:
    using Emitter::Emitter;
    static const plat::PropertyTable& propertyTable();
    const plat::PropertyTable& properties() const override { return propertyTable(); }
    std::weak_ptr<plat::Clip> Bubble_FX;
    double LeScale = 1;
};

const std::vector<EffectRow>& effectRows();
void registerEffects(plat::ClassRegistry& r);

}  // namespace romp
