#include "app/QuitDialog.h"

#include <array>
#include <utility>

#include "platform/system.h"

namespace romp {

namespace {

// Language code, and the text child that asks in that language.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kTexts = {{
    {"fr", "texteFR"},
    {"en", "texteEN"},
    {"de", "texteDE"},
    {"es", "texteES"},
    {"it", "texteIT"},
    {"ja", "texteJA"},
    {"ko", "texteKO"},
    {"zh-CN", "texteZH"},
}};
constexpr std::string_view kOtherLanguages = "texteEN";

}  // namespace

std::string_view quitTextFor(std::string_view code) {
    for (auto& [lang, text] : kTexts)
        if (lang == code) return text;
    return kOtherLanguages;
}

plat::Contract QuitDialog::contract() {
    plat::Contract c;
    c.children = {"ACToui", "ACTnon", "non", "bulle", "ecureuil", "ACTecureuil", "goutte03Page03", "goutte04Page03",
                  "fond"};
    for (auto& [lang, text] : kTexts) c.children.emplace_back(text);
    c.minFrames = 1;
    return c;
}

const plat::PropertyTable& QuitDialog::propertyTable() {
    static const plat::PropertyTable table(&plat::Clip::propertyTable(), {
        {"langueCourante", &QuitDialog::langueCourante}
    });
    return table;
}

QuitDialog::QuitDialog() {
    // The no button's press rests on its first frame and ends on its last.
    if (plat::Clip* non = clip("non")) {
        int last = non->totalFrames();
        non->addFrameScript(1, [non] { non->stop(); });
        if (last > 1) non->addFrameScript(last, [non] { non->stop(); });
    }
    addFrameScript(1, [this] {
        // The dialog rests on its one frame; touch input is always in touch-point mode here.
        stop();
        langueCourante = plat::sys().language();
        std::string_view shown = quitTextFor(langueCourante);
        for (auto& [lang, text] : kTexts)
            if (plat::DisplayObject* t = getChildByName(text)) t->setVisible(text == shown);
        if (plat::DisplayObject* no = getChildByName("ACTnon"))
            no->addEventListener(plat::EventType::TouchTap, this, &QuitDialog::NonTap);
    });
}

void QuitDialog::NonTap(plat::TouchEvent&) {
    if (plat::Clip* non = clip("non")) non->gotoAndPlay(2);
}

}  // namespace romp
