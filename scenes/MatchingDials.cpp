/*
 * Runs three-part puzzles on one pattern: a touch advances one dial, which then looks up all three
 * siblings in its parent scene and compares their frame numbers. On a match, letters and numbers
 * write a colour into the scene's smoke transform, while lamps write the town's light transform
 * and tint the small halo with it. A letter's or number's colour travels from DialFace, whose
 * frame script stores a name in the wrapper, to OnTouch, which looks that name up.
 */
#include "scenes/MatchingDials.h"

#include "platform/random.h"
#include "scenes/ACT3.h"
#include "scenes/SceneClip.h"
#include "sound/Playsound.h"

namespace romp {

namespace {

using P = Playsound;

// Wrappers keep a reference to their row and FaceRow keeps a pointer, so these rows must stay in
// place while either is in use. Letters have 26 faces, numbers 10.
const std::vector<DialRow> kDials = {
    {"Letters", "Letters_Anim", "Letter", {"Letter_1", "Letter_2", "Letter_3"},
     {"bleu", "rouge", "vert", "jaune", "violet", "bleu", "orange", "vert", "bleu", "rouge", "violet", "vert", "orange",
      "jaune", "bleu", "violet", "vert", "rouge", "jaune", "orange", "bleu", "rouge", "jaune", "bleu", "violet",
      "orange"}},
    {"Numbers", "Numbers_Anim", "Numero", {"Numero_1", "Numero_2", "Numero_3"},
     {"bleu", "rouge", "vert", "jaune", "violet", "orange", "bleu", "rouge", "vert", "jaune"}},
};

constexpr std::pair<std::string_view, long> kSmoke[] = {{"rouge", 0xAC2D37}, {"bleu", 0x35A1C5},
                                                        {"jaune", 0xF8D82F}, {"violet", 0xA22467},
                                                        {"orange", 0xF78D25}, {"vert", 0x769422}};
// 1 is a deep red, not the pure red 0xFF0000.
constexpr long kLampColours[] = {0xAC2D37, 0x33CCFF, 0x00FF00, 0xF8D82F, 0xFF9900, 0xCC3399};

}  // namespace

const std::vector<DialRow>& dialRows() { return kDials; }

long smokeColour(std::string_view name) {
    for (auto [n, c] : kSmoke)
        if (n == name) return c;
    return -1;
}

long lampColour(int frame) { return frame >= 1 && frame <= 6 ? kLampColours[frame - 1] : -1; }

DialFace::DialFace(const FaceRow& face) {
    const DialRow& row = *face.dial;
    const int faces = int(row.colours.size());
    for (int f = 1; f <= faces; ++f) {
        std::string_view colour = row.colours[size_t(f - 1)];
        addFrameScript(f, [this, colour] {
            if (auto* w = dynamic_cast<DialWrapper*>(parent())) w->LetterColor = std::string(colour);
        });
    }
    // The extra frame makes the dial a ring: nextFrame from letter face 26 lands on frame 27,
    // which jumps back to 1.
    addFrameScript(faces + 1, [this] { gotoAndStop(1); });
}

const plat::PropertyTable& DialWrapper::propertyTable() {
    static const plat::PropertyTable table(&plat::Clip::propertyTable(), {{"LetterColor", &DialWrapper::LetterColor}});
    return table;
}

DialWrapper::DialWrapper(const DialRow& row) : row_(row) {
    addFrameScript(1, [this] {
        // The range ends at the number of colours, which leaves out the extra return frame.
        if (plat::Clip* face = clip(row_.child)) face->gotoAndStop(plat::randomInt(1, int(row_.colours.size())));
        addEventListener(plat::EventType::TouchBegin, this, &DialWrapper::OnTouch);
    });
}

int DialWrapper::faceOf(std::string_view sibling) const {
    plat::Clip* scene = parent();
    plat::Clip* w = scene ? scene->clip(sibling) : nullptr;
    plat::Clip* face = w ? w->clip(row_.child) : nullptr;
    // Frames count from 1, so 0 can mark an absent dial, and OnTouch then reports no match.
    return face ? face->currentFrame() : 0;
}

void DialWrapper::OnTouch(plat::TouchEvent&) {
    if (plat::Clip* face = clip(row_.child)) face->nextFrame();
    if (name == row_.siblings[0])
        P::PlayBridge_1();
    else if (name == row_.siblings[1])
        P::PlayBridge_2();
    else
        P::PlayBridge_3();
    int a = faceOf(row_.siblings[0]);
    // Frames must be equal, not colours: letter faces 1 and 6 are both bleu, yet together they are
    // no match.
    if (!a || faceOf(row_.siblings[1]) != a || faceOf(row_.siblings[2]) != a) return;
    P::PlayBridge_ChangeColor();
    long colour = smokeColour(LetterColor);
    // The sign test keeps -1 from being cast to a huge unsigned colour.
    if (auto* s = dynamic_cast<SceneClip*>(parent()); s && colour >= 0)
        s->FX_NuageColorTransform.setColor(uint32_t(colour));
}

Lamp::Lamp() {
    addFrameScript(1, [this] {
        int f = plat::randomInt(1, 6);
        for (const char* n : {"Lamp", "Halo"})
            if (plat::Clip* c = clip(n)) {
                // Lamp and halo start on the same random frame and LampOnTouch steps both, so they
                // keep to one colour.
                c->gotoAndStop(f);
                c->addEventListener(plat::EventType::TouchBegin, this, &Lamp::LampOnTouch);
            }
    });
}

void Lamp::LampOnTouch(plat::TouchEvent&) {
    for (const char* n : {"Lamp", "Halo"})
        if (plat::Clip* c = clip(n)) c->nextFrame();
    P::PlayLamp_A();
    plat::Clip* scene = parent();
    if (!scene) return;
    auto frameOf = [scene](const char* lamp) {
        plat::Clip* w = scene->clip(lamp);
        plat::Clip* l = w ? w->clip("Lamp") : nullptr;
        return l ? l->currentFrame() : 0;
    };
    int f = frameOf("Lamp1");
    plat::Clip* halo = scene->clip("Light_Mini_Halo");
    if (f && frameOf("Lamp2") == f && frameOf("Lamp3") == f) {
        auto* town = dynamic_cast<ACT3*>(scene);
        // Set before the halo is given this transform below, so that it takes the new colour;
        // frame 4, for example, gives 0xF8D82F.
        if (town && lampColour(f) >= 0) town->FX_LightColorTransform.setColor(uint32_t(lampColour(f)));
        if (halo) {
            halo->gotoAndPlay("ON");
            if (town) halo->setColorTransform(town->FX_LightColorTransform);
        }
        P::PlayLamp_ON();
    } else if (halo) {
        halo->gotoAndPlay("OFF");
    }
}

void registerMatchingDials(plat::ClassRegistry& r) {
    r.addRows<DialWrapper>(kDials);
    static const std::vector<FaceRow> faces = [] {
        std::vector<FaceRow> v;
        for (auto& d : kDials) v.push_back({d.face, &d});
        return v;
    }();
    r.addRows<DialFace>(faces);
    r.add<Lamp>("Lamp");
}

}  // namespace romp
