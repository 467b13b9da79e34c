// What the four scene clips share: the crossings' open flags, the smoke colour, the children
// every scene has (the five characters and the home button), and the tick that the set-up
// registers and the tear-down removes.
#pragma once
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "characters/Perso.h"
#include "platform/display.h"
#include "platform/geom.h"
#include "platform/library.h"
#include "platform/stage.h"

namespace romp {

class SceneClip : public plat::Clip {
public:
    bool CrossingTopOpen = true;
    bool CrossingMidOpen = true;
    bool CrossingBottomOpen = true;
    // The colour given to each new smoke puff; neutral until a puzzle sets a colour.
    plat::ColorTransform FX_NuageColorTransform;

    // The open flag of a crossing by its field name, or null.
    bool* crossingFlag(std::string_view name) {
        static constexpr std::pair<std::string_view, bool SceneClip::*> kFlags[] = {
            {"CrossingTopOpen", &SceneClip::CrossingTopOpen},
            {"CrossingMidOpen", &SceneClip::CrossingMidOpen},
            {"CrossingBottomOpen", &SceneClip::CrossingBottomOpen}};
        for (auto& [field, flag] : kFlags)
            if (field == name) return &(this->*flag);
        return nullptr;
    }

    // The scene's tear-down (ACTn_Remove, which the transition calls by that name): removes
    // the tick. Harmless before the set-up and when called twice.
    void removeTick() {
        plat::Stage* s = stage() ? stage() : plat::Stage::current();
        if (s && unregister_) unregister_(*s);
    }

    // Set-up: every ride named empties, its five character copies hidden; the rides are listed in `into`.
    template <class Names>
    void hideCopies(const Names& rides, std::vector<std::weak_ptr<plat::Clip>>& into) {
        into.clear();
        for (const char* n : rides) {
            plat::Clip* ride = clip(n);
            if (!ride) continue;
            into.push_back(std::static_pointer_cast<plat::Clip>(ride->shared_from_this()));
            for (const char* c : kCharacterNames)
                if (plat::DisplayObject* copy = ride->getChildByName(c)) copy->setVisible(false);
        }
    }
    // Tick: each follower shows its leader's frame, stopped, at the leader's place (a basket
    // under its balloon, a plane on its propeller clip), so it goes where the leader is dragged.
    void follow(std::string_view leader, std::initializer_list<const char*> followers) {
        plat::Clip* lead = clip(leader);
        if (!lead) return;
        for (const char* n : followers)
            if (plat::Clip* f = clip(n)) {
                // Dragged, the leader keeps its followers out from under the corner buttons too.
                if (plat::Stage* st = stage()) st->dragAlong(*lead, *f);
                f->gotoAndStop(lead->currentFrame());
                f->setX(lead->x());
                f->setY(lead->y());
            }
    }
    // Set-up: a touch on the empty body of a ride carried by a handle (the plane, the rocket)
    // starts the handle's drag, so that a child grabs it by any part; a ride that has just
    // handed its passenger to that finger is left to the passenger.
    template <class T>
    void dragByBody(const char* ride, void (T::*drag)(plat::TouchEvent&)) {
        plat::DisplayObject* body = getChildByName(ride);
        if (!body) return;
        std::weak_ptr<plat::DisplayObject> self = weak_from_this();
        body->on(plat::EventType::TouchBegin, [self, drag](plat::TouchEvent& e) {
            auto scene = self.lock();
            plat::Stage* s = scene ? scene->stage() : nullptr;
            if (!s || s->draggedBy(e.touchPointID)) return;
            (static_cast<T*>(scene.get())->*drag)(e);
        });
    }
    // Tick: the five copies of every ride named show the ride's current frame.
    template <class Names>
    void holdCopies(const Names& rides) {
        for (const char* n : rides) {
            plat::Clip* ride = clip(n);
            if (!ride) continue;
            for (const char* c : kCharacterNames)
                if (plat::Clip* copy = ride->clip(c)) copy->gotoAndStop(ride->currentFrame());
        }
    }

    // A scene's contract: the five characters, the home button, then `more`.
    static plat::Contract sceneContract(const std::vector<std::string>& more = {}) {
        plat::Contract c;
        for (const char* n : kCharacterNames) c.children.push_back(n);
        c.children.push_back("BT_Home");
        c.children.insert(c.children.end(), more.begin(), more.end());
        return c;
    }

protected:
    // `label` is the scene's label on the main timeline ("ACT1"): it names the tear-down.
    explicit SceneClip(const std::string& label) {
        exposeOperation(label + "_Remove", [this] { removeTick(); });
    }

    // Registers the scene's tick (its ACTn_Update) with the stage, once per frame from now on.
    template <class T>
    void registerTick(void (T::*update)()) {
        T* self = static_cast<T*>(this);
        unregister_ = [self, update](plat::Stage& s) { s.removeTick(self, update); };
        if (plat::Stage* s = stage()) s->addTick(self, update);
    }

    // The whole set-up of a scene with nothing else to set up yet: on its first frame it
    // rests there and starts its tick.
    template <class T>
    void restAndTick(void (T::*update)()) {
        addFrameScript(1, [this, update] {
            stop();
            registerTick(update);
        });
    }

private:
    std::function<void(plat::Stage&)> unregister_;
};

}  // namespace romp
