// The quit dialog clip of the separately built dialog resource: it shows its question in the
// device's language. Its yes and no buttons are answered by the main timeline.
#pragma once
#include <string>
#include <string_view>

#include "platform/display.h"
#include "platform/library.h"

namespace romp {

class QuitDialog : public plat::Clip {
public:
    QuitDialog();
    static const plat::PropertyTable& propertyTable();
    const plat::PropertyTable& properties() const override { return propertyTable(); }
    // The language code read when the dialog appeared.
    std::string langueCourante;
    void NonTap(plat::TouchEvent& e);
    static plat::Contract contract();
};

// The text child shown for a language code.
std::string_view quitTextFor(std::string_view languageCode);

}  // namespace romp
