/*
 * Turns touches into single steps through a sequence of drawings, with notes tied to the frames. A
 * SequenceWrapper receives the touch and calls nextFrame() on its children; the SteppedSequence
 * child then plays its notes from the script of the frame it reaches. The wrapper therefore knows
 * nothing of notes, and the sequence nothing of touches. Position is kept solely in the clips'
 * current frames, so no counter has to be kept in step. LightHouse adds a lantern that is switched
 * apart from the tower's steps.
 */
#include "props/SteppedSequences.h"

#include "sound/Playsound.h"

namespace romp {

namespace {

using P = Playsound;

// Entry i of a row plays on frame i + 2, since frame 1 is the silent rest. "Sapin_Anim" has 14
// entries for frames 2 to 15, with its two-sound peak, the seventh entry, on frame 8. An empty
// entry is a silent step, not a skipped one, so removing it would shift the later notes.
const std::vector<SequenceRow> kSequences = {
    {"Sapin_Anim",
     {{&P::PlaySapin_1}, {&P::PlaySapin_2}, {&P::PlaySapin_3}, {&P::PlaySapin_4}, {&P::PlaySapin_5},
      {&P::PlaySapin_6}, {&P::PlaySapin_Total, &P::PlaySapin_7}, {&P::PlaySapin_6}, {&P::PlaySapin_5},
      {&P::PlaySapin_4}, {&P::PlaySapin_3}, {&P::PlaySapin_2}, {&P::PlaySapin_1}, {&P::PlaySapin_0}}},
    {"Castle_A_Anim",
     {{&P::PlayCastle_A_01}, {&P::PlayCastle_A_02}, {&P::PlayCastle_A_03}, {&P::PlayCastle_A_04},
      {&P::PlayCastle_A_05}, {&P::PlayCastle_A_Top}, {&P::PlayCastle_A_05}, {&P::PlayCastle_A_04},
      {&P::PlayCastle_A_03}, {&P::PlayCastle_A_02}, {&P::PlayCastle_A_01}, {&P::PlayCastle_A_00}}},
    {"Pyramide_Anim",
     {{&P::PlayCastle_A_01}, {&P::PlayCastle_A_02}, {&P::PlayCastle_A_03}, {&P::PlayCastle_A_04},
      {&P::PlayCastle_A_05}, {&P::PlayHouse_Max, &P::PlayCastle_A_06}, {&P::PlayCastle_A_05},
      {&P::PlayCastle_A_04}, {&P::PlayCastle_A_03}, {&P::PlayCastle_A_02}, {&P::PlayCastle_A_01},
      {&P::PlayCastle_A_00}}},
    {"LightHouse_Tower",
     {{&P::PlayCastle_A_01}, {&P::PlayCastle_A_02}, {&P::PlayCastle_A_03}, {&P::PlayCastle_A_04},
      {&P::PlayHouse_Max, &P::PlayCastle_A_05}, {&P::PlayCastle_A_04}, {&P::PlayCastle_A_03},
      {&P::PlayCastle_A_02}, {&P::PlayCastle_A_01}, {&P::PlayHouse_Min, &P::PlayCastle_A_00}}},
    {"Rainbow_Anim",
     {{&P::PlayRainbow_1}, {&P::PlayRainbow_2}, {&P::PlayRainbow_3}, {&P::PlayRainbow_Open, &P::PlayRainbow_4},
      {&P::PlayRainbow_3}, {&P::PlayRainbow_2}, {&P::PlayRainbow_1}, {&P::PlayRainbow_Close, &P::PlayRainbow_0}}},
    {"Arche_Anim",
     {{&P::PlayTree_Touch_2}, {&P::PlayTree_Touch_3}, {&P::PlayTree_Touch_4}, {&P::PlayTree_Touch_5},
      {&P::PlayTree_Shake_1, &P::PlayTree_Touch_6}, {&P::PlayTree_Touch_5}, {&P::PlayTree_Touch_4},
      {&P::PlayTree_Touch_3}, {&P::PlayTree_Touch_2}, {&P::PlayTree_Touch_1}}},
    // The arch's lower half steps with the upper one, which alone plays the notes.
    {"Arche_Bottom_Anim", std::vector<std::vector<void (*)()>>(10)},
    // The station clock chimes every sixth step.
    {"Train_Station_Clock_Anim",
     {{}, {}, {}, {}, {}, {&P::PlayTrain_Station_Hour}, {}, {}, {}, {}, {}, {&P::PlayTrain_Station_Hour},
      {}, {}, {}, {}, {}, {&P::PlayTrain_Station_Hour}, {}, {}, {}, {}, {}, {&P::PlayTrain_Station_Hour}}},
};

// The two arch rows name each other as sibling, so a touch on either half moves both.
const std::vector<WrapperRow> kWrappers = {
    {"Sapin", "", {"Arbre", "Light"}, "", nullptr},
    {"Rainbow", "", {"Rainbow", "Light"}, "", nullptr},
    {"Castle_A", "", {"Pyramide"}, "", nullptr},
    {"Arche", "", {"Arche"}, "Arche_Bottom", nullptr},
    {"Arche_Bottom", "", {"Arche"}, "Arche", nullptr},
    {"Train_Station_Clock", "", {"Clock"}, "", &P::PlayTrain_Station_Touch},
};
const WrapperRow kLightHouse = {"LightHouse", "Tower", {"Tower", "Top"}, "", nullptr};

}  // namespace

const std::vector<SequenceRow>& sequenceRows() { return kSequences; }

SteppedSequence::SteppedSequence(const SequenceRow& row) {
    addFrameScript(1, [this] { stop(); });
    // One frame more than there are steps: the clock's 24 entries give 25, and its chimes fall on
    // frames 7, 13, 19 and 25.
    const int last = int(row.steps.size()) + 1;
    for (int f = 2; f <= last; ++f) {
        // The scripts keep a pointer into the row, not a copy, so the table must outlive the clips
        // made from it.
        const auto* notes = &row.steps[size_t(f - 2)];
        addFrameScript(f, [this, notes, f, last] {
            for (auto play : *notes) play();
            // The closing notes sound before the jump. The last frame thus shares its rest with
            // frame 1, and the next touch begins again at frame 2.
            if (f == last) gotoAndStop(1);
        });
    }
}

SequenceWrapper::SequenceWrapper(const WrapperRow& row) : row_(row) {
    addFrameScript(1, [this] {
        plat::DisplayObject* on = row_.touchedChild.empty() ? this : getChildByName(row_.touchedChild);
        if (on) on->addEventListener(plat::EventType::TouchBegin, this, &SequenceWrapper::OnTouch);
    });
}

// Moves the children without a sound of the wrapper's own or a call to the sibling. The first name
// in the row leads: once the step leaves it on frame 1, the companions are sent there too,
// whatever their own length. If the leader is missing, the companions still step but are not sent
// back.
void SequenceWrapper::stepOwn() {
    plat::Clip* sequence = row_.stepped.empty() ? nullptr : clip(row_.stepped.front());
    for (auto n : row_.stepped)
        if (plat::Clip* c = clip(n)) c->nextFrame();
    // Companions follow their sequence back to the first drawing.
    if (sequence && sequence->currentFrame() == 1)
        for (size_t i = 1; i < row_.stepped.size(); ++i)
            if (plat::Clip* c = clip(row_.stepped[i])) c->gotoAndStop(1);
}

void SequenceWrapper::OnTouch(plat::TouchEvent&) {
    stepOwn();
    // The sibling gets stepOwn(), not OnTouch(): the arch halves name each other, so passing the
    // whole touch on would bounce between them without end.
    if (!row_.sibling.empty() && parent())
        if (auto* other = dynamic_cast<SequenceWrapper*>(parent()->getChildByName(row_.sibling))) other->stepOwn();
    if (row_.sound) row_.sound();
}

LightHouse::LightHouse() : SequenceWrapper(kLightHouse) {
    addFrameScript(1, [this] {
        plat::Clip* top = clip("Top");
        if (top)
            if (plat::DisplayObject* beam = top->getChildByName("Light")) beam->setVisible(false);
        if (plat::DisplayObject* tower = getChildByName("Tower"))
            tower->addEventListener(plat::EventType::TouchBegin, this, &LightHouse::TowerOnTouch);
        if (top) top->addEventListener(plat::EventType::TouchBegin, this, &LightHouse::TopOnTouch);
    });
}

void LightHouse::TopOnTouch(plat::TouchEvent&) {
    plat::Clip* top = clip("Top");
    plat::Clip* beam = top ? top->clip("Light") : nullptr;
    if (!beam) return;
    // The beam's visibility is itself the on/off state, so whatever else shows or hides "Light"
    // also changes what the next touch does.
    if (beam->visible()) {
        beam->setVisible(false);
        beam->stop();
        Playsound::PlayLightHouse_LightOff();
    } else {
        beam->setVisible(true);
        beam->play();
        Playsound::PlayLightHouse_LightOn();
    }
}

void registerSequences(plat::ClassRegistry& r) {
    r.addRows<SteppedSequence>(kSequences);
    r.addRows<SequenceWrapper>(kWrappers);
    r.add<LightHouse>("LightHouse", {.children = {"Tower", "Top"}});
}

}  // namespace romp
