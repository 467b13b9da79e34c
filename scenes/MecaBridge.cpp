#include "scenes/MecaBridge.h"

#include <array>
#include <string>

#include "platform/random.h"
#include "scenes/SceneClip.h"
#include "sound/Playsound.h"

namespace romp {

namespace {
// Frame shown by the upper halves -> smoke colour.
constexpr std::array<long, 6> kColours = {0xAC2D37, 0x35A1C5, 0xF8D82F, 0xA22467, 0xF78D25, 0x769422};
}

long bridgeColour(int frame) { return frame >= 1 && frame <= 6 ? kColours[size_t(frame - 1)] : -1; }

MecaBridge::MecaBridge() {
    // The halves are set up once, when the scene's frame brings them, the lower half first;
    // a later jump to frame 1 (a colour) is no new creation.
    addFrameScript(1, [this] {
        if (!loaded_) OnLoad();
    });
}

int MecaBridge::pair() const {
    // "Bridge_" is 7 characters; the pair digit follows.
    return name.size() > 7 ? name[7] - '0' : 0;
}

bool MecaBridge::isTop() const { return name.size() >= 4 && name.compare(name.size() - 4, 4, "_Top") == 0; }

void MecaBridge::OnLoad() {
    loaded_ = true;
    addEventListener(plat::EventType::TouchBegin, this, &MecaBridge::OnTouch);
    if (!isTop()) {
        stop();
        return;
    }
    int r = plat::randomInt(1, 6);
    gotoAndStop(r);
    if (plat::Clip* scene = parent())
        if (plat::Clip* down = scene->clip("Bridge_" + std::to_string(pair()) + "_Down")) down->gotoAndStop(r);
}

void MecaBridge::OnTouch(plat::TouchEvent&) {
    plat::Clip* scene = parent();
    if (!scene) return;
    const std::string n = std::to_string(pair());
    for (const char* half : {"_Top", "_Down"})
        if (plat::Clip* c = scene->clip("Bridge_" + n + half)) c->nextFrame();
    switch (pair()) {
        case 1: Playsound::PlayBridge_1(); break;
        case 2: Playsound::PlayBridge_2(); break;
        default: Playsound::PlayBridge_3(); break;
    }
    plat::Clip* t1 = scene->clip("Bridge_1_Top");
    plat::Clip* t2 = scene->clip("Bridge_2_Top");
    plat::Clip* t3 = scene->clip("Bridge_3_Top");
    if (!t1 || !t2 || !t3) return;
    int f = t1->currentFrame();
    if (t2->currentFrame() != f || t3->currentFrame() != f) return;
    Playsound::PlayBridge_ChangeColor();
    long colour = bridgeColour(f);
    if (auto* s = dynamic_cast<SceneClip*>(scene); s && colour >= 0) s->FX_NuageColorTransform.setColor(uint32_t(colour));
}

}  // namespace romp
