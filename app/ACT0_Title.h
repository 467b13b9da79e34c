// The title screen clip: its tick puffs smoke from the moving train's chimney.
#pragma once
#include <memory>

#include "platform/display.h"
#include "platform/library.h"

namespace romp {

class ACT0_Title : public plat::Clip {
public:
    ACT0_Title();
    ~ACT0_Title() override;
    void ACT0_Update();
    static plat::Contract contract();

private:
    void unregister();
    // The stage the tick is registered with, while it is.
    plat::Stage* tickStage_ = nullptr;
    std::weak_ptr<plat::DisplayObject> tickStageRef_;
};

}  // namespace romp
