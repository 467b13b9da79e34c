// The small buttons of the shell: home, music (with its note), and the title word.
#pragma once
#include "platform/display.h"
#include "platform/library.h"

namespace romp {

// Goes back to the title screen through the transition, which stays where it stands.
class BT_Home : public plat::Clip {
public:
    BT_Home();
    void Touch(plat::TouchEvent& e);
};

// Toggles its note between "ON" and "OFF"; it changes no sound.
class BT_Musique : public plat::Clip {
public:
    BT_Musique();
    void Touch(plat::TouchEvent& e);
    static plat::Contract contract() { return {.children = {"Note"}}; }
};

// The note of the music button: each run ends on its own last frame.
class Note : public plat::Clip {
public:
    Note();
    static plat::Contract contract() { return {.labels = {{"ON", 1}, {"OFF", 0}}}; }
};

// The title word: a press on its inner word plays a little sound.
class Titre : public plat::Clip {
public:
    Titre();
    void Press(plat::TouchEvent& e);
    static plat::Contract contract() { return {.children = {"Titre"}}; }
};

}  // namespace romp
