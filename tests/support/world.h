// A small stage with the toy's classes, a recording audio back end and a fixture library.
#pragma once
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/registry.h"
#include "characters/Perso.h"
#include "platform/audio.h"
#include "platform/library.h"
#include "platform/random.h"
#include "platform/stage.h"
#include "sound/Playsound.h"

namespace romp::testing {

// The toy's classes, registered once in the process-wide registry.
inline const plat::ClassRegistry& toyClasses() {
    static bool registered = [] {
        romp::registerClasses(plat::classes());
        return true;
    }();
    (void)registered;
    return plat::classes();
}

class World {
public:
    // `symbols` is the JSON object of symbols; the picture "sq" is a 100 x 100 square centred on its origin.
    explicit World(const std::string& symbols, const std::string& top = "Scene") {
        toyClasses();
        audio = std::make_shared<plat::RecordingAudio>();
        plat::setAudio(audio);
        Playsound::resetForTests();
        plat::rng().seed(1);
        stage = std::make_shared<plat::Stage>();
        stage->waitForLoads = true;  // loads complete in the next frame, as in the runner
        plat::Stage::setCurrent(stage.get());
        std::string json = R"({"format":"romp-library/1","pictures":{"sq":{"file":"square.svg","width":100,"height":100,"originX":50,"originY":50}},"symbols":)" +
                           symbols + "}";
        lib = plat::Library::parse(json, ROMP_FIXTURES_DIR, "fixture");
        auto c = lib->construct(top, top);
        stage->addChild(c);
        c->runConstructionActions();
        scene = c.get();
        audio->clear();
    }
    ~World() { plat::Stage::setCurrent(nullptr); }

    // Base names of the sounds played since the last call; "STOPALL" for a stop-all.
    std::vector<std::string> sounds() {
        std::vector<std::string> out;
        for (auto& e : audio->log()) {
            if (e.stopAll) {
                out.push_back("STOPALL");
                continue;
            }
            auto slash = e.path.find_last_of('/');
            auto base = e.path.substr(slash + 1);
            out.push_back(base.substr(0, base.size() - 4));
        }
        audio->clear();
        return out;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) stage->frame();
    }
    // The object at a path below the scene ("Baloon1/Baloon"), as the runner finds it.
    template <class T = plat::Clip>
    T* get(const std::string& path) {
        return dynamic_cast<T*>(scene->find(path));
    }

    std::shared_ptr<plat::RecordingAudio> audio;
    std::shared_ptr<plat::Stage> stage;
    std::shared_ptr<plat::Library> lib;
    plat::Clip* scene = nullptr;
};

// A layer placing the square picture.
inline std::string square(const std::string& instance = "art", int to = 1) {
    return R"({"instance":")" + instance + R"(","picture":"sq","to":)" + std::to_string(to) + "}";
}

// A layer placing one instance of a symbol at (x, y), with a trailing comma for lists of layers.
inline std::string layer(const std::string& instance, const std::string& symbol, int x = 0, int y = 0) {
    return R"({"instance":")" + instance + R"(","symbol":")" + symbol + R"(","keys":[{"x":)" + std::to_string(x) +
           R"(,"y":)" + std::to_string(y) + "}]},";
}

// A symbol made as class `cls` (its own name when empty) with the frames and labels the class
// declares, drawn as the square, as a JSON member with a trailing comma. `frames` gives it more
// frames than the class needs; `open` places the labels the class lets lie on any frame (and
// may move others); `more` adds layers, each after a comma.
inline std::string declared(const std::string& symbol, const std::string& cls = "", int frames = 0,
                            const std::map<std::string, int>& open = {}, const std::string& more = "") {
    const std::string& name = cls.empty() ? symbol : cls;
    const plat::Contract* c = toyClasses().contract(name);
    if (!c) throw std::runtime_error("no class " + name);
    nlohmann::json labels = nlohmann::json::object();
    for (auto& [label, frame] : c->labels) {
        auto placed = open.find(label);
        if (placed == open.end() && !frame) throw std::runtime_error(name + " needs a frame for " + label);
        labels[label] = placed != open.end() ? placed->second : frame;
    }
    for (auto& [label, frame] : open) labels[label] = frame;
    int n = std::max(frames, std::max(1, c->framesNeeded()));
    std::string klass = cls.empty() ? "" : R"(,"class":")" + cls + R"(")";
    return R"(")" + symbol + R"(":{"frames":)" + std::to_string(n) + klass + R"(,"labels":)" + labels.dump() +
           R"(,"layers":[)" + square("art", n) + more + "]},";
}

// The five character symbols with the timeline labels their class needs, drawn as squares.
inline std::string characterSymbols() {
    std::string s;
    for (const char* n : kCharacterNames) s += declared(std::string("Perso") + n);
    return s;
}

// A ride's five character copies (symbol "Copy") at (x, y), each after a comma, to follow the
// ride's own layers.
inline std::string characterCopies(int x = 0, int y = 0) {
    std::string s;
    for (const char* n : kCharacterNames) {
        std::string l = layer(n, "Copy", x, y);
        l.pop_back();
        s += "," + l;
    }
    return s;
}

// The five free characters in a row from (x, y), `step` apart, as layers with trailing commas.
inline std::string characterRow(int x, int step, int y) {
    std::string s;
    for (const char* n : kCharacterNames) {
        s += layer(n, std::string("Perso") + n, x, y);
        x += step;
    }
    return s;
}

}  // namespace romp::testing
