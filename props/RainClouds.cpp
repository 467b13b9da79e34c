/*
 * Lets touched clouds rain and the rain change the scene. A touch flips a cloud's CloudIsRaining,
 * starts or stops its Drop clip, then checks all three clouds for a storm. A raindrop acts on its
 * landing frame: it finds the scene through countryside and tests its Colision shape against
 * flowers, fruits and characters looked up by name. What happens to each depends on the label or
 * scale it has at that moment.
 */
#include "props/RainClouds.h"

#include <cmath>
#include <string>

#include "platform/random.h"
#include "sound/Playsound.h"

namespace romp {

namespace {

using P = Playsound;

constexpr const char* kClouds[] = {"Cloud1", "Cloud2", "Cloud3"};
constexpr const char* kFlowers[] = {"Flower_1", "Flower_2", "Flower_3"};
constexpr const char* kFruits[] = {"Fruit_1", "Fruit_2", "Fruit_3"};
// The order in which a raindrop looks at the characters.
constexpr const char* kWetOrder[] = {"Renard", "Cochon", "Ecureuil", "Lapin", "Mirou"};

// Fruit clip class, and the countryside fruit it resizes.
constexpr FruitRow kFruitAnims[] = {
    {"Fruit_A_Anim", "Fruit_1"}, {"Fruit_B_Anim", "Fruit_2"}, {"Fruit_C_Anim", "Fruit_3"}};

// A fruit grows by tenths from a half; sizes are kept on the tenth so that five steps make 1.
constexpr double kFruitStep = 0.1;
// Added up in doubles, 0.5 and five times 0.1 come to just under 1, which would let a sixth step
// through the size check in land(); rounding gives exactly 1.
double onTenth(double s) { return std::round(s * 10) / 10; }

}  // namespace

plat::Clip* countryside(const plat::Clip& from) {
    for (const plat::Clip* c = &from; c; c = c->parent())
        if (plat::Clip* scene = c->clip("ACT4")) return scene;
    return nullptr;
}

const plat::PropertyTable& Cloud::propertyTable() {
    static const plat::PropertyTable table(&plat::Clip::propertyTable(), {
        {"CloudIsRaining", &Cloud::CloudIsRaining}
    });
    return table;
}

Cloud::Cloud() {
    addFrameScript(1, [this] {
        CloudIsRaining = false;
        // The three clouds drift out of step.
        if (plat::Clip* drift = clip("Cloud")) drift->gotoAndPlay(plat::randomInt(1, 500));
        if (plat::Clip* body = part("Anim")) body->addEventListener(plat::EventType::TouchBegin, this, &Cloud::OnTouch);
    });
}

plat::Clip* Cloud::part(std::string_view name) const {
    plat::Clip* drift = clip("Cloud");
    return drift ? drift->clip(name) : nullptr;
}

void Cloud::OnTouch(plat::TouchEvent&) {
    P::PlayOneOf({&P::PlayCloud_Touch_1, &P::PlayCloud_Touch_2, &P::PlayCloud_Touch_3});
    plat::Clip* drop = part("Drop");
    plat::Clip* body = part("Anim");
    // Flipped before the storm test below, so that the test counts this cloud's new state.
    CloudIsRaining = !CloudIsRaining;
    if (drop) drop->gotoAndPlay(CloudIsRaining ? "ON" : "OFF");
    if (body) body->gotoAndPlay(CloudIsRaining ? "Touch_Dark" : "Touch");

    plat::Clip* sky = parent();
    // A storm needs all three clouds present and raining. With Cloud1 and Cloud2 raining, a touch
    // on Cloud3 sends the bolts to ON; the next touch on any cloud sends them to OFF.
    bool storm = sky != nullptr;
    for (const char* n : kClouds) {
        auto* c = sky ? sky->child<Cloud>(n) : nullptr;
        storm = storm && c && c->CloudIsRaining;
    }
    for (const char* n : kClouds) {
        auto* c = sky ? sky->child<Cloud>(n) : nullptr;
        plat::Clip* bolt = c ? c->part("Anim") : nullptr;
        bolt = bolt ? bolt->clip("Bolt") : nullptr;
        if (bolt) bolt->gotoAndPlay(storm ? "ON" : "OFF");
    }
    if (storm) {
        if (body) body->gotoAndPlay("Touch_Dark");
        P::PlayCloud_Dark();
    }
}

Cloud_Bolt::Cloud_Bolt() {
    addFrameScript(4, [this] { stop(); });
    // The storm waits in the loop from "ON" to here and strikes about once in fifty passes.
    addFrameScript(9, [this] {
        // Not jumping back is the strike: the playhead runs on through the thunder on frame 10 to
        // frame 32, then waits again.
        if (plat::randomInt(1, 50) != 1) gotoAndPlay("ON");
    });
    addFrameScript(10, [] { P::PlayOneOf({&P::PlayThunder_1, &P::PlayThunder_2, &P::PlayThunder_3}); });
    addFrameScript(32, [this] { gotoAndPlay("ON"); });
}

// The row ends the drop on frame 32, so kLanding, 25, must stay below that for the landing to
// happen.
Cloud_Drop_FX::Cloud_Drop_FX() : SelfRemovingEffect(*effectRow("Cloud_Drop_FX")) {
    addFrameScript(kLanding, [this] { land(); });
}

plat::Contract Cloud_Drop_FX::contract() { return {{}, {"Colision"}, effectRow("Cloud_Drop_FX")->endFrame}; }

void Cloud_Drop_FX::land() {
    P::PlayOneOf({&P::PlayWater_Drop_1, &P::PlayWater_Drop_2, &P::PlayWater_Drop_3, &P::PlayWater_Drop_4});
    plat::Clip* scene = countryside(*this);
    plat::DisplayObject* hit = getChildByName("Colision");
    if (!scene || !hit) return;
    for (const char* n : kFlowers) {
        plat::Clip* flower = scene->clip(n);
        // The wrapper is tested for the hit, but the label belongs to the inner clip. Further
        // drops do not restart a flower that is already opening.
        plat::Clip* anim = flower ? flower->clip("Flower") : nullptr;
        // a flower still behind its block stays closed until it is revealed
        if (anim && flower->isShown() && flower->hitTestObject(*hit) && anim->currentLabel() == "OFF")
            anim->gotoAndPlay("Grow");
    }
    for (const char* n : kFruits) {
        plat::Clip* fruit = scene->clip(n);
        // From 0.5 a fruit takes five drops, 0.6, 0.7 and so on to 1, and ignores the sixth. Only
        // the x scale is checked; y takes the same steps.
        if (!fruit || !fruit->isShown() || !fruit->hitTestObject(*hit) || onTenth(fruit->scaleX()) >= 1) continue;
        fruit->setScaleX(onTenth(fruit->scaleX() + kFruitStep));
        fruit->setScaleY(onTenth(fruit->scaleY() + kFruitStep));
        P::PlayOneOf({&P::PlayFruit_Scale_1, &P::PlayFruit_Scale_2, &P::PlayFruit_Scale_3});
    }
    // The loop does not end at the first hit: each character touched by the drop and in its Normal
    // state gets wet.
    for (const char* n : kWetOrder) {
        plat::Clip* who = scene->clip(n);
        if (who && who->hitTestObject(*hit) && who->currentLabel() == "Normal") who->gotoAndPlay("Wet");
    }
}

Flower_A::Flower_A() {
    addFrameScript(1, [this] { addEventListener(plat::EventType::TouchBegin, this, &Flower_A::OnTouch); });
}

void Flower_A::OnTouch(plat::TouchEvent&) {
    P::PlayFlower_Touch();
    plat::Clip* anim = clip("Flower");
    // ON begins on frame 44, where the open flower rests, so a touch while it opens or closes
    // gives only the sound.
    if (anim && anim->currentLabel() == "ON") anim->gotoAndPlay("Shrink");
}

Flower_A_Anim::Flower_A_Anim() {
    addFrameScript(9, [this] { stop(); });
    addFrameScript(11, [] { P::PlayFlower_Grow(); });
    addFrameScript(44, [this] { stop(); });
    addFrameScript(45, [] { P::PlayFlower_Shrink(); });
}

Fruit_A::Fruit_A() {
    addFrameScript(1, [this] { addEventListener(plat::EventType::TouchBegin, this, &Fruit_A::Touch); });
}

void Fruit_A::Touch(plat::TouchEvent&) {
    plat::Clip* fruit = clip("Fruit");
    if (fruit && fruit->currentLabel() == "ON") P::PlayFruit_Touch();
}

const plat::PropertyTable& FruitAnim::propertyTable() {
    static const plat::PropertyTable table(&plat::Clip::propertyTable(), {
        {"myTimer", &FruitAnim::myTimer}
    });
    return table;
}

FruitAnim::FruitAnim(const FruitRow& row) : wrapper_(row.wrapper) {
    // Whole, bitten once and bitten twice; the clip stays on each until something moves it on.
    for (int rest : {1, 3, 5}) addFrameScript(rest, [this] { stop(); });
    addFrameScript(kEaten, [this] {
        myTimer = plat::Timer::create(1000, 10);
        myTimer->start();
        myTimer->onComplete(this, &FruitAnim::Timer_Complete);
        stop();
    });
    addFrameScript(kRegrowth, [] { P::PlayFruit_Grow(); });
}

// The wrapper is shrunk while the fruit is still on its eaten frame, before play() brings it back
// on the next. At 0.5 it can again take five raindrops. The listener is dropped because the next
// eating makes a new timer.
void FruitAnim::Timer_Complete() {
    myTimer->stop();
    myTimer->reset();
    plat::Clip* scene = countryside(*this);
    if (plat::Clip* fruit = scene ? scene->clip(wrapper_) : nullptr) {
        fruit->setScaleX(0.5);
        fruit->setScaleY(0.5);
    }
    play();
    myTimer->removeOnComplete(this, &FruitAnim::Timer_Complete);
}

void registerRainClouds(plat::ClassRegistry& r) {
    r.add<Cloud>("Cloud", Cloud::contract());
    r.add<Cloud_Bolt>("Cloud_Bolt", Cloud_Bolt::contract());
    r.add<Cloud_Drop_FX>("Cloud_Drop_FX", Cloud_Drop_FX::contract());
    r.add<Flower_A>("Flower_A", Flower_A::contract());
    r.add<Flower_A_Anim>("Flower_A_Anim", Flower_A_Anim::contract());
    r.add<Fruit_A>("Fruit_A", Fruit_A::contract());
    r.addRows<FruitAnim>(kFruitAnims);
}

}  // namespace romp
