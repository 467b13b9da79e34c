/*
 * Keeps two copies of a gear, a free MecaGear in the scene and a mounted one inside its screw, and
 * moves a gear by hiding one and showing the other. Touching a mounted copy stops the machine and
 * hands the touch to the free copy, which follows the finger. On release MecaGear checks what lies
 * under it, shows the mounted copy if the screw fits, and RollingGear starts everything once all
 * three mounted copies are visible. That visibility is the puzzle's state; no counter is kept.
 */
#include "scenes/Factory.h"

#include <array>
#include <utility>

#include "platform/stage.h"
#include "sound/Playsound.h"

namespace romp {

namespace {

using P = Playsound;

// Each free gear and the screw it fits; the mounted copy inside the screw has the gear's name.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kGears = {{
    {"Gear1", "Vis1"},
    {"Gear2", "Vis2"},
    {"Gear3", "Vis3"},
}};
constexpr const char* kChimneys[] = {"Chimney1", "Chimney2"};

// An unknown name gives an empty view, which callers test to tell a gear from any other clip.
std::string_view screwFor(std::string_view gear) {
    for (auto [g, screw] : kGears)
        if (g == gear) return screw;
    return {};
}

}  // namespace

plat::Contract Factory::contract() {
    plat::Contract c{{}, {"Factory", "Chimney1", "Chimney2"}, 0};
    for (auto [gear, screw] : kGears) {
        c.children.push_back(std::string(screw));
        c.children.push_back(std::string(screw) + "." + std::string(gear));
    }
    return c;
}

Factory::Factory() {
    addFrameScript(1, [this] {
        // Gear 3 starts on its screw, gears 1 and 2 lie in the scene.
        for (auto [gear, screw] : kGears)
            if (plat::Clip* g = mountedGear(gear)) {
                g->setVisible(gear == "Gear3");
                g->stop();
                g->addEventListener(plat::EventType::TouchBegin, this, &Factory::GearDrag);
            }
        if (plat::Clip* building = clip("Factory")) {
            building->stop();
            building->addEventListener(plat::EventType::TouchBegin, this, &Factory::TouchFactory);
        }
        for (auto [gear, screw] : kGears)
            if (plat::DisplayObject* s = getChildByName(screw))
                s->addEventListener(plat::EventType::TouchBegin, this, &Factory::TouchFactory);
    });
}

plat::Clip* Factory::mountedGear(std::string_view gear) const {
    std::string_view screw = screwFor(gear);
    plat::Clip* s = screw.empty() ? nullptr : clip(screw);
    return s ? s->clip(gear) : nullptr;
}

void Factory::TouchFactory(plat::TouchEvent&) { P::PlayHouse_B(); }

void Factory::GearDrag(plat::TouchEvent& e) {
    auto keep = shared_from_this();
    for (auto [gear, screw] : kGears)
        if (plat::Clip* g = mountedGear(gear)) g->stop();
    for (const char* c : kChimneys)
        if (plat::Clip* chimney = clip(c)) chimney->gotoAndPlay("OFF");
    auto* touched = dynamic_cast<plat::Clip*>(e.currentTarget);
    if (!touched || screwFor(touched->name).empty()) return;
    touched->setVisible(false);
    plat::Clip* scene = parent();
    // The free gear is the factory's sibling and has the mounted copy's name: touching Gear2
    // inside Vis2 looks up Gear2 in the scene.
    auto* free = scene ? scene->child<MecaGear>(touched->name) : nullptr;
    if (free) {
        free->setVisible(true);
        if (plat::Stage* s = stage()) {
            // Stage coordinates are used unchanged in the scene, as for the characters.
            free->setX(s->mouseX());
            free->setY(s->mouseY());
        }
        // Passing the event on starts the drag with the id of the finger already down; GearDrop
        // ends the drag by touch id too.
        free->GearDrag(e);
    }
    if (plat::Clip* building = clip("Factory")) building->stop();
}

MecaGear::MecaGear() {
    addEventListener(plat::EventType::TouchBegin, this, &MecaGear::GearDrag);
    addEventListener(plat::EventType::TouchEnd, this, &MecaGear::GearDrop);
}

Factory* MecaGear::factory() const {
    // The search is in the scene, so it finds the whole factory, not the building clip of the same
    // name inside it.
    plat::Clip* scene = parent();
    return scene ? scene->child<Factory>("Factory") : nullptr;
}

void MecaGear::GearDrag(plat::TouchEvent& e) {
    if (plat::Clip* p = parent()) p->addChild(shared_from_this());
    gotoAndPlay("Draging");
    P::PlayGear_Drag();
    startTouchDrag(e.touchPointID, true);
}

void MecaGear::GearDrop(plat::TouchEvent& e) {
    auto keep = shared_from_this();
    stopTouchDrag(e.touchPointID);
    P::PlayGear_Drop();
    gotoAndPlay("Dropped");
    plat::DisplayObject* target = dropTarget();
    // The drop target is what was hit inside a screw, so its parent is compared: Gear2 dropped on
    // a drawing directly in Vis2 yields Vis2 and fits, while one in Vis1 yields Vis1 and is
    // refused.
    plat::Clip* under = target ? target->parent() : nullptr;
    std::string_view screw = screwFor(name);
    if (!under || screw.empty() || under->name != screw) return;
    // Only the fitting screw's own drawing: a mounted gear there would be on top of it.
    Factory* f = factory();
    if (!f || f->clip(screw) != under) return;
    if (plat::Clip* mounted = under->clip(name)) mounted->setVisible(true);
    setVisible(false);
    // Comes after the swap because it reads the mounted copies' visibility.
    RollingGear();
}

void MecaGear::RollingGear() {
    Factory* f = factory();
    if (!f) return;
    for (auto [gear, screw] : kGears) {
        plat::Clip* g = f->mountedGear(gear);
        if (!g || !g->visible()) return;
    }
    // No null test is needed here: the loop above has returned if a gear was absent or hidden.
    for (auto [gear, screw] : kGears) f->mountedGear(gear)->gotoAndPlay(1);
    for (const char* c : kChimneys)
        if (plat::Clip* chimney = f->clip(c)) chimney->gotoAndPlay("ON");
    if (plat::Clip* building = f->clip("Factory")) building->play();
    P::PlayFactory_On();
}

void registerFactory(plat::ClassRegistry& r) {
    r.add<Factory>("Factory", Factory::contract());
    r.add<MecaGear>("MecaGear", MecaGear::contract());
}

}  // namespace romp
