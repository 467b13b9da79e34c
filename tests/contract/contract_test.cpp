// The artwork library against what the toy's classes need of it.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/registry.h"
#include "platform/library.h"

namespace {

// Loaded on the first call and then shared by all the tests here, so no test should change it.
std::shared_ptr<plat::Library> mainLibrary() {
    static auto lib = plat::Library::load(std::string(ROMP_ASSETS_DIR) + "library.json");
    return lib;
}

// Filled once and handed out as const. A test that needs an altered registry builds its own, as
// the moved-label test does.
const plat::ClassRegistry& toyClasses() {
    static plat::ClassRegistry r = [] {
        plat::ClassRegistry reg;
        romp::registerClasses(reg);
        return reg;
    }();
    return r;
}

TEST(Contract, EveryClassFindsWhatItNeedsInTheLibrary) {
    auto problems = mainLibrary()->checkContracts(toyClasses());
    // All problems are joined into one message, so a single run shows everything that has to be
    // mended.
    std::string all;
    for (auto& p : problems) all += p + "\n";
    EXPECT_TRUE(problems.empty()) << all;
}

TEST(Contract, AClassThatMovesALabelNoLongerFindsItsSymbol) {
    // A scratch registry in which one class's label has moved, as after an edit of the class.
    plat::ClassRegistry moved;
    romp::registerClasses(moved);
    // A copy, so editing the label below changes nothing in the registry until it is added again.
    plat::Contract c = *moved.contract("PersoMirou");
    // The class's own figure serves as the drawn frame, which holds as long as the contract test
    // above passes.
    const int drawn = c.frameOf("Draging");
    for (auto& [label, frame] : c.labels)
        if (label == "Draging") frame += 1;
    // Registers the same class under the same name with the altered contract, so exactly one
    // mismatch is expected.
    moved.add("PersoMirou", *moved.find("PersoMirou"), c);
    auto problems = mainLibrary()->checkContracts(moved);
    // An assertion that ends the test, because problems[0] is read below.
    ASSERT_EQ(problems.size(), 1u);
    // If the label is drawn on frame 12, the message must say it is on frame 12, expected on frame
    // 13.
    const std::string expected = "\"Draging\" is on frame " + std::to_string(drawn) + ", expected on frame " +
                                 std::to_string(drawn + 1);
    EXPECT_NE(problems[0].find(expected), std::string::npos) << problems[0];
}

TEST(Contract, EveryClassReadsItsFieldsFromTheTableItIsRegisteredWith) {
    // A class with a table of its own that forgot to return it would print none of its fields.
    for (auto& [symbol, entry] : toyClasses().all()) {
        auto made = entry.make();
        // Compares addresses, not contents: the object must return the very table it was
        // registered with.
        EXPECT_EQ(&made->properties(), entry.properties)
            << symbol << ": register it with add<T> or addRows<T>, and give a class with a table of its own "
            << "properties() returning it";
    }
}

TEST(Contract, TheShellAndTheCharactersAreDrawn) {
    for (const char* name : {"MainTimeline", "LogoClip", "Transition", "Panneau_ACT1", "Panneau_ACT2", "Panneau_ACT3",
                             "Panneau_ACT4", "BT_Home", "BT_Musique", "Note", "Titre", "ACT0_Title", "ACT1", "ACT2",
                             "ACT3", "ACT4", "PersoMirou", "PersoCochon", "PersoLapin", "PersoEcureuil", "PersoRenard",
                             "FX_Zzz"})
        EXPECT_NE(mainLibrary()->symbol(name), nullptr) << "symbol " << name << " is missing from the library";
}

TEST(Contract, EverySymbolMadeAsAClassNamesARegisteredOne) {
    // Only symbols that borrow another class's name are checked; one whose class name equals its
    // own is passed over.
    for (auto& [name, def] : mainLibrary()->symbols())
        if (def->className != name) {
            EXPECT_NE(toyClasses().find(def->className), nullptr) << "symbol " << name << " names class " << def->className;
        }
}

TEST(Contract, EveryPictureFileExists) {
    for (auto& [id, pic] : mainLibrary()->pictures())
        EXPECT_TRUE(std::filesystem::exists(pic->file)) << "picture " << id << ": " << pic->file << " is missing";
}

}  // namespace
