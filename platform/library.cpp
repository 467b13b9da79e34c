/*
 * Turns library text into symbols and pictures, builds clips from them, and checks the C++ classes
 * against the artwork. A registry maps class names to factories and contracts; making a symbol
 * looks its class name up there and falls back to a plain Clip. The symbol's data reaches the
 * constructor through a thread-local context, set just before the factory runs and emptied after
 * it. Timeline state for a frame is computed from a placement's keys and the library's motion
 * paths.
 */
#include "library.h"
#include "library_reader.h"

#include "files.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

namespace plat {

using json = nlohmann::json;

// ---------------------------------------------------------------- construction context

namespace {
thread_local ConstructionContext t_ctx;
}
// Reading the context also empties it, so a clip built inside another's constructor cannot pick up
// the outer clip's symbol.
ConstructionContext takeConstructionContext() { return std::exchange(t_ctx, {}); }

// ---------------------------------------------------------------- registry

int Contract::frameOf(std::string_view label) const {
    // The first label of that name wins. A result of 0 means either that the label is not listed
    // or that it is listed without a fixed frame.
    for (auto& [l, f] : labels)
        if (l == label) return f;
    return 0;
}

// The highest frame the class refers to. With minFrames 1, a label on frame 12 and an action on
// frame 20, the symbol needs 20 frames. Labels listed with frame 0 never raise the result.
int Contract::framesNeeded() const {
    int n = minFrames;
    for (int a : actions) n = std::max(n, a);
    for (auto& [l, f] : labels) n = std::max(n, f);
    return n;
}

// Adding a symbol again replaces its factory and contract, and clears its property table until one
// is set.
void ClassRegistry::add(const std::string& symbol, Factory f, Contract contract) {
    entries_[symbol] = {std::move(f), std::move(contract), nullptr};
}

const ClassRegistry::Factory* ClassRegistry::find(std::string_view symbol) const {
    auto it = entries_.find(symbol);
    return it == entries_.end() ? nullptr : &it->second.make;
}

// The first request for a class may construct an instance of it, see readScripts.
const Contract* ClassRegistry::contract(std::string_view symbol) const {
    auto it = entries_.find(symbol);
    return it == entries_.end() ? nullptr : &readScripts(it->second);
}

const Contract& ClassRegistry::readScripts(const Entry& e) const {
    if (!e.scriptsRead) {
        // Set before the factory runs: if a constructor asks for its own class's contract, it gets
        // the contract as it stands instead of recursing without end.
        e.scriptsRead = true;
        Contract& c = e.contract;
        // The scripted frames are known only to a live object, so one is made, asked and thrown
        // away. They are merged with the actions already listed; the sort must come before unique,
        // which removes only neighbouring duplicates.
        if (auto made = e.make ? e.make() : nullptr)
            for (int f : made->scriptedFrames()) c.actions.push_back(f);
        std::sort(c.actions.begin(), c.actions.end());
        c.actions.erase(std::unique(c.actions.begin(), c.actions.end()), c.actions.end());
    }
    return e.contract;
}

std::string ClassRegistry::contractsJson() const {
    // One class a line, labels in the order the class lists them: a change reads as one line.
    std::string out = "{\"format\": \"romp-contract/1\", \"classes\": {\n";
    for (auto& [symbol, e] : entries_) {
        const Contract& c = readScripts(e);
        nlohmann::ordered_json labels = nlohmann::ordered_json::object();
        for (auto& [l, f] : c.labels) labels[l] = f;
        std::vector<int> actions = c.actions;
        std::sort(actions.begin(), actions.end());
        actions.erase(std::unique(actions.begin(), actions.end()), actions.end());
        // Base classes' fields first, as the class sees them.
        std::vector<std::string> fields;
        // The walk goes from the class up to its bases, and each table is put in front of those
        // before it. It stops before DisplayObject's own table, so the fields common to all
        // objects are left out.
        for (const PropertyTable* t = e.properties; t && t != &DisplayObject::propertyTable(); t = t->base()) {
            std::vector<std::string> own;
            for (auto& p : t->own()) own.push_back(p.name);
            fields.insert(fields.begin(), own.begin(), own.end());
        }
        nlohmann::ordered_json entry = {{"labels", labels},   {"children", c.children},
                                        {"actions", actions}, {"minFrames", c.framesNeeded()},
                                        {"fields", fields}};
        // Right after the header the text ends in a newline, so the first entry gets no comma;
        // later ones follow a closing brace and do.
        if (out.back() != '\n') out += ",\n";
        out += " " + nlohmann::json(symbol).dump() + ": " + entry.dump();
    }
    return out + "\n}}\n";
}

// Made on the first call, so classes can register during static initialisation whatever the order
// of the source files.
ClassRegistry& classes() {
    static ClassRegistry r;
    return r;
}

// ---------------------------------------------------------------- tweens

static double ease(Tween t, double u) {
    // Maps progress 0..1 to eased progress. Halfway, EaseIn gives 0.25, EaseOut 0.75 and EaseInOut
    // 0.5.
    switch (t) {
        case Tween::None: return 0;
        case Tween::Linear: return u;
        case Tween::EaseIn: return u * u;
        case Tween::EaseOut: return 1 - (1 - u) * (1 - u);
        case Tween::EaseInOut: return u * u * (3 - 2 * u);
    }
    return u;
}

Keyframe PlacementDef::stateAt(int f, const std::vector<MotionPath>& paths) const {
    // The latest key at or before f, tweened towards the next one.
    size_t i = 0;
    while (i + 1 < keys.size() && keys[i + 1].frame <= f) ++i;
    Keyframe k = keys[i];
    // Before the first key, after the last one or on a key's own frame, the key's values are used
    // unchanged. Visibility and orient are never tweened: they hold from the earlier key.
    if (k.tween != Tween::None && i + 1 < keys.size() && f > k.frame) {
        const Keyframe& n = keys[i + 1];
        // The next key lies after f, so the divisor is never zero. With x 0 on frame 1 and 100 on
        // frame 11, EaseIn at frame 6 gives u = 0.25 and x = 25.
        double u = ease(k.tween, double(f - k.frame) / double(n.frame - k.frame));
        auto lerp = [u](double a, double b) { return a + (b - a) * u; };
        k.x = lerp(k.x, n.x), k.y = lerp(k.y, n.y);
        k.rotation = lerp(k.rotation, n.rotation);
        k.scaleX = lerp(k.scaleX, n.scaleX), k.scaleY = lerp(k.scaleY, n.scaleY);
        k.alpha = lerp(k.alpha, n.alpha);
        // A key without 3D values counts as the default placement, so a tween can enter or leave
        // 3D smoothly.
        if (k.p3d || n.p3d) {
            Placement3D a = k.p3d.value_or(Placement3D{}), b = n.p3d.value_or(Placement3D{});
            k.p3d = Placement3D{lerp(a.z, b.z), lerp(a.rotationX, b.rotationX), lerp(a.rotationY, b.rotationY)};
        }
        // Progress is tweened only between keys on the same path; otherwise it holds until the
        // next key.
        if (k.path >= 0 && n.path == k.path) {
            double to = n.along;
            // On a closed loop a key of 1 after 0 means once round, not back.
            k.along = lerp(k.along, to);
        }
    }
    // The path replaces the tweened x and y, while its direction is added to the key's rotation.
    if (k.path >= 0 && size_t(k.path) < paths.size()) {
        double ang = 0;
        Point p = paths[size_t(k.path)].at(k.along, &ang);
        k.x = p.x, k.y = p.y;
        if (k.orient) k.rotation += ang;
    }
    return k;
}

// ---------------------------------------------------------------- loading

std::shared_ptr<Library> Library::load(const std::string& file) {
    std::string text, why;
    if (!readDataFile(file, kLibraryFileLimit, text, &why)) throw std::runtime_error(file + ": " + why);
    // Keeps the trailing slash: "a/b.json" gives "a/". Without a slash, npos + 1 wraps to 0 and
    // the directory is empty.
    std::string dir = file.substr(0, file.find_last_of('/') + 1);
    return parse(text, dir, file);
}

std::shared_ptr<Library> Library::parse(const std::string& text, const std::string& baseDir,
                                        const std::string& file) {
    auto lib = std::make_shared<Library>();
    lib->file_ = file;
    LibraryReader reader(*lib, baseDir);
    try {
        json::sax_parse(text, &reader);
        reader.finish();
    } catch (const std::exception& e) {
        const std::string& where = reader.where();
        // Puts the file and, when known, the reader's place in it before the message. The
        // half-filled library is discarded with the exception.
        throw std::runtime_error(file + ": " + (where.empty() ? "" : where + ": ") + e.what());
    }
    return lib;
}

// The pointer is borrowed from the library; symbolPtr shares ownership for callers that may
// outlive it.
const SymbolDef* Library::symbol(std::string_view name) const {
    auto it = symbols_.find(name);
    return it == symbols_.end() ? nullptr : it->second.get();
}

std::shared_ptr<const SymbolDef> Library::symbolPtr(std::string_view name) const {
    auto it = symbols_.find(name);
    return it == symbols_.end() ? nullptr : it->second;
}

std::shared_ptr<const PictureAsset> Library::picture(std::string_view id) const {
    auto it = pictures_.find(id);
    return it == pictures_.end() ? nullptr : it->second;
}

std::shared_ptr<Clip> Library::construct(std::string_view name, const std::string& instanceName) const {
    return constructIn(name, instanceName, nullptr);
}

std::shared_ptr<Clip> Library::constructIn(std::string_view name, const std::string& instanceName,
                                           Clip* parent) const {
    auto def = symbolPtr(name);
    if (!def) return nullptr;
    // shared_from_this needs the library to be held by a shared_ptr, as parse makes it.
    t_ctx = ConstructionContext{def, shared_from_this(), instanceName, parent};
    std::shared_ptr<Clip> c;
    if (auto* f = classes().find(def->className))
        c = (*f)();
    else
        c = std::make_shared<Clip>();
    // Cleared even if no constructor took it, so that a clip made later without a library does not
    // inherit this symbol.
    t_ctx = {};
    // Cleared only here, once the most derived constructor has finished.
    if (c) c->constructing_ = false;
    return c;
}

// Actions run after the whole object is built, so they can use the derived class's members.
std::shared_ptr<Clip> Library::create(std::string_view name) const {
    auto c = construct(name);
    if (c) c->runConstructionActions();
    return c;
}

// A picture id takes precedence over a symbol. The result is null when the symbol is unknown, and
// first-frame actions are left to the caller.
std::shared_ptr<DisplayObject> Library::constructPlacement(const PlacementDef& p, Clip* parent) const {
    std::shared_ptr<DisplayObject> o;
    if (!p.picture.empty())
        o = std::make_shared<Picture>(picture(p.picture));
    else
        o = constructIn(p.symbol, p.instance, parent);
    if (!o) return nullptr;
    o->name = p.instance;
    o->touchable = p.touchable;
    return o;
}

std::vector<std::string> Library::checkContracts(const ClassRegistry& reg) const {
    std::vector<std::string> problems;
    // Every symbol is checked against the contract of the class it is made as.
    for (auto& [name, sp] : symbols_) {
        const SymbolDef* s = sp.get();
        const Contract* cp = reg.contract(s->className);
        if (!cp) continue;
        const Contract& c = *cp;
        // A symbol made as another class names both: the artwork's name and the code's.
        const std::string who = "symbol " + name + (s->className != name ? " (class " + s->className + ")" : "");
        if (s->frames < c.framesNeeded())
            problems.push_back(who + ": has " + std::to_string(s->frames) + " frames, needs at least " +
                               std::to_string(c.framesNeeded()));
        // An expected frame of 0 accepts the label on any frame; otherwise the frame must match
        // exactly.
        for (auto& [label, frame] : c.labels) {
            auto it = s->labels.find(label);
            if (it == s->labels.end())
                problems.push_back(who + ": missing label \"" + label + "\"" +
                                   (frame ? " (expected on frame " + std::to_string(frame) + ")" : ""));
            else if (frame && it->second != frame)
                problems.push_back(who + ": label \"" + label + "\" is on frame " +
                                   std::to_string(it->second) + ", expected on frame " + std::to_string(frame));
        }
        // Each part of the dotted path narrows the search to the symbols placed under that name,
        // and one match among them is enough.
        for (auto& child : c.children) {
            // "A.B": a child B inside the symbol placed as A (any of A's placements).
            std::vector<const SymbolDef*> level{s};
            std::string missing;
            size_t start = 0;
            while (missing.empty() && !level.empty()) {
                size_t dot = child.find('.', start);
                std::string part = child.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
                std::vector<const SymbolDef*> next;
                bool found = false;
                for (auto* sym : level)
                    for (auto& p : sym->layers)
                        if (p.instance == part) {
                            found = true;
                            if (auto* inner = symbol(p.symbol)) next.push_back(inner);
                        }
                if (!found) missing = part;
                // The last part needs only a placement of that name, so it may be a picture;
                // earlier parts must lead to a symbol.
                if (dot == std::string::npos) break;
                start = dot + 1;
                level = std::move(next);
                // The name was found but leads to no symbol, as with a picture: for "A.B" the part
                // reported missing is "B".
                if (level.empty() && missing.empty()) missing = child.substr(start);
            }
            if (!missing.empty())
                problems.push_back(who + ": missing child \"" + child + "\"" +
                                   (missing != child ? " (no instance \"" + missing + "\" on that path)" : "") +
                                   ", expected a layer placing it");
        }
    }
    return problems;
}

}  // namespace plat
