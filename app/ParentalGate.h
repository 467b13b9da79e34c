// The parental gate's clips: the gate itself (artwork class `parentalControl`) and its text
// fields. The gate's behaviour lives on the main timeline (ParentalGate.cpp).
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "platform/display.h"
#include "platform/library.h"

namespace romp {

// The questions, each with its three answers, the right one first.
struct GateQuestion {
    std::string_view question;
    std::array<std::string_view, 3> answers;
};
extern const std::array<GateQuestion, 3> kGateQuestions;

// A text field whose texts are drawn ahead of time: one frame per text, labelled with it.
// A text it has no frame for leaves it hidden.
class GateText : public plat::Clip {
public:
    GateText();
    static const plat::PropertyTable& propertyTable();
    const plat::PropertyTable& properties() const override { return propertyTable(); }
    std::string text;
    void setText(const std::string& t);
    // The question field and the answer fields: a label for every text they may show.
    static plat::Contract questionContract();
    static plat::Contract answerContract();
};

// The ring round an answer button that fills while it is held: empty on frame 1, full on the
// last; the gate sends it to its frames.
class GateRing : public plat::Clip {
public:
    GateRing();
};

class parentalControl : public plat::Clip {
public:
    static plat::Contract contract();
    // The answer button k (1 to 3) and its text field.
    plat::DisplayObject* option(int k) const;
    GateText* optionText(int k) const;
    GateText* questionTxt() const { return child<GateText>("questionTxt"); }
};

void registerParentalGate(plat::ClassRegistry& r);

}  // namespace romp
