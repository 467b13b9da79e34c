#include "props/Effects.h"

#include <array>

namespace romp {

namespace {
const std::array<EffectRow, 1> kEffects = {{
    {"FX_Zzz", 40},
}};
}  // namespace

SelfRemovingEffect::SelfRemovingEffect(const EffectRow& row) {
    addFrameScript(row.endFrame, [this] {
        if (plat::Clip* p = parent()) p->removeChild(this);
        stop();
    });
}

void registerEffects(plat::ClassRegistry& r) {
    for (auto& row : kEffects) {
        const EffectRow* rp = &row;
        r.add(row.symbol, [rp] { return std::make_shared<SelfRemovingEffect>(*rp); }, {{}, {}, row.endFrame});
    }
}

}  // namespace romp
