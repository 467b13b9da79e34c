// The artwork library against what the toy's classes need of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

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

TEST(Contract, AClassWithActionsPastItsFirstFrameGivesEveryLabelItUsesItsFrame) {
    // Its actions sit on fixed frames: a label of its artwork that moved would leave them in
    // another run of the timeline, so the contract must hold where each label lies.
    for (auto& [symbol, entry] : toyClasses().all()) {
        const plat::Contract& c = *toyClasses().contract(symbol);
        if (c.actions.empty() || c.actions.back() <= 1) continue;
        std::string on;
        for (int f : c.actions) on += " " + std::to_string(f);
        for (auto& [label, frame] : c.labels)
            EXPECT_NE(frame, 0) << symbol << ": label \"" << label << "\" may lie on any frame, but its frame actions on"
                                << on << " rely on where it lies";
    }
}

// A class with frame actions on frames 3 and 7 (and one taken back), declaring one of its own.
class Scripted : public plat::Clip {
public:
    Scripted() {
        addFrameScript(7, [this] { stop(); });
        addFrameScript(3, [this] { play(); });
        addFrameScript(5, [] {});
        addFrameScript(5, nullptr);
    }
};

TEST(Contract, AClassesFrameActionsEnterItsContractFromWhatItsInstancesRegister) {
    plat::ClassRegistry reg;
    reg.add<Scripted>("Scripted", plat::Contract{.labels = {{"Rest", 7}}, .actions = {12}});
    const plat::Contract* c = reg.contract("Scripted");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->actions, (std::vector<int>{3, 7, 12}));
    EXPECT_EQ(c->framesNeeded(), 12);
    EXPECT_NE(reg.contractsJson().find(R"("Scripted": {"labels":{"Rest":7},"children":[],"actions":[3,7,12],"minFrames":12)"),
              std::string::npos)
        << reg.contractsJson();
    EXPECT_EQ(reg.contract("Missing"), nullptr);
}

// The main library cut down to one symbol, all it places and their pictures, with one of the
// symbol's labels moved to another frame.
std::string withLabelMoved(const std::string& symbol, const std::string& label, int to) {
    static const nlohmann::json whole = [] {
        std::ifstream in(std::string(ROMP_ASSETS_DIR) + "library.json");
        return nlohmann::json::parse(in);
    }();
    nlohmann::json cut = nlohmann::json::object();
    for (auto& [key, value] : whole.items())
        if (key != "symbols" && key != "pictures") cut[key] = value;
    cut["symbols"] = nlohmann::json::object();
    cut["pictures"] = nlohmann::json::object();
    cut["root"] = symbol;
    std::vector<std::string> todo{symbol};
    while (!todo.empty()) {
        std::string name = todo.back();
        todo.pop_back();
        if (cut["symbols"].contains(name)) continue;
        const auto& def = whole["symbols"][name];
        cut["symbols"][name] = def;
        for (const auto& layer : def.value("layers", nlohmann::json::array())) {
            if (layer.contains("symbol")) todo.push_back(layer["symbol"]);
            if (layer.contains("picture")) {
                const std::string picture = layer["picture"];
                cut["pictures"][picture] = whole["pictures"][picture];
            }
        }
    }
    cut["symbols"][symbol]["labels"][label] = to;
    return cut.dump();
}

TEST(Contract, ALabelMovedInTheArtworkIsReportedWithItsClassTheLabelAndBothFrames) {
    // Every label of the moon, the switch, the fireworks, the factory's chimneys and gears, and
    // the chest's lid, moved one frame on (or back, onto a free frame).
    for (const char* symbol : {"Lune_Anim", "ACT3_Aiguillage", "FireWorks_Anim", "FX_FireWorks", "Factory_FX_Chimney",
                               "ACT4_Gear_1", "ACT2_Tresor_Top"}) {
        const plat::SymbolDef* def = mainLibrary()->symbol(symbol);
        ASSERT_NE(def, nullptr) << symbol;
        for (auto& [label, frame] : def->labels) {
            SCOPED_TRACE(std::string(symbol) + " " + label);
            int to = frame + 1;
            for (auto& [other, at] : def->labels)
                if (at == to) to = frame - 1;
            if (to < 1 || to > def->frames) to = frame + 2;
            auto moved = plat::Library::parse(withLabelMoved(symbol, label, to), ROMP_ASSETS_DIR, "moved");
            auto problems = moved->checkContracts(toyClasses());
            ASSERT_EQ(problems.size(), 1u) << (problems.empty() ? "no problem reported" : problems[0]);
            const std::string who = def->className == symbol ? "" : " (class " + def->className + ")";
            const std::string expected = "symbol " + std::string(symbol) + who + ": label \"" +
                                         label + "\" is on frame " + std::to_string(to) + ", expected on frame " +
                                         std::to_string(frame);
            EXPECT_EQ(problems[0], expected);
        }
    }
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
