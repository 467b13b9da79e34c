// Reads the library file as a stream of JSON events straight into the library's own
// structures: no document tree is built. The library is the largest file read at start-up
// (most of it keyframes), and the tree cost more than twice the reading itself.
//
// Objects may list their members in any order: what depends on another member (a layer's
// span on its symbol's frame count, a key's defaults on its layer's start, a key's path on
// the paths) is settled when the enclosing object ends, or once the whole file is read.
#include "library_reader.h"

#include "files.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>

namespace plat {

namespace {

// A number as a message shows it: 1e+300 rather than three hundred digits.
std::string formatted(double n) {
    // %g keeps six significant digits, so even -1.79769e+308 takes 13 characters and the buffer
    // never truncates.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", n);
    return buf;
}

// A misspelt name is an error rather than a silent None; the exception leaves through keyMember()
// and ends the read.
Tween parseTween(const std::string& s) {
    if (s == "none" || s.empty()) return Tween::None;
    if (s == "linear") return Tween::Linear;
    if (s == "easeIn") return Tween::EaseIn;
    if (s == "easeOut") return Tween::EaseOut;
    if (s == "easeInOut" || s == "ease") return Tween::EaseInOut;
    throw std::runtime_error("unknown tween \"" + s + "\"");
}

}  // namespace

// A key as written: members it leaves out carry over from the key before.
struct LibraryReader::RawKey {
    // Optionals tell a member left out from one written as 0 or false, which must replace the
    // carried value. Two members do not carry over: a missing frame means the layer's start, and a
    // missing tween means None.
    std::optional<int> frame;
    std::optional<double> x, y, rotation, scaleX, scaleY, alpha, z, rotationX, rotationY, along;
    std::optional<bool> visible, orient;
    std::optional<std::string> path;
    Tween tween = Tween::None;
};

struct LibraryReader::RawLayer {
    PlacementDef def;
    // The flags record what the file wrote, since finishSymbol() fills in a missing end or a
    // missing list of keys only when it knows the symbol's frame count.
    bool hasTo = false;
    bool hasKeys = false;
    std::vector<RawKey> keys;
};

// Only a reference to the library is kept, so it must outlive the reader. It is filled as events
// arrive, so an error part way leaves it partly filled.
LibraryReader::LibraryReader(Library& lib, std::string baseDir) : lib_(lib), baseDir_(std::move(baseDir)) {}
// Defined here because the header only declares RawLayer, and destroying the vector of layers
// needs the whole type.
LibraryReader::~LibraryReader() = default;

// ---------------------------------------------------------------- values

double LibraryReader::number(const Value& v) const {
    // Refusing infinities and NaN here covers every numeric member, including those such as x or
    // originX that have no range check of their own.
    if (v.kind != Value::Number || !std::isfinite(v.number))
        throw std::runtime_error("\"" + key_ + "\" must be a number");
    return v.number;
}

// Checked before any conversion: a double outside int's range does not convert.
int LibraryReader::integer(const Value& v, int min, int max) const {
    // With a range of 1 to 100000, 3.0 gives 3, while 2.5 fails because its floor is 2, and 1e10
    // fails on the range before the cast is reached.
    double n = number(v);
    if (!(n >= min && n <= max) || n != std::floor(n))
        throw std::runtime_error("\"" + key_ + "\" must be a whole number from " + std::to_string(min) + " to " +
                                 std::to_string(max) + ", not " + formatted(n));
    return static_cast<int>(n);
}

double LibraryReader::within(const Value& v, double min, double max) const {
    double n = number(v);
    if (!(n >= min && n <= max))
        throw std::runtime_error("\"" + key_ + "\" must be from " + formatted(min) + " to " + formatted(max) +
                                 ", not " + formatted(n));
    return n;
}

bool LibraryReader::boolean(const Value& v) const {
    if (v.kind != Value::Bool) throw std::runtime_error("\"" + key_ + "\" must be true or false");
    return v.flag;
}

// Returns a reference into the value, so callers may move the string out instead of copying it.
// After such a move the value must not be read again.
std::string& LibraryReader::text(Value& v) const {
    if (v.kind != Value::Text) throw std::runtime_error("\"" + key_ + "\" must be a string");
    return v.text;
}

uint32_t LibraryReader::color(Value& v) const {
    if (v.kind == Value::Number) return uint32_t(integer(v, 0, 0xFFFFFF));
    // Works on a copy, so that the message can still show the text as written, with its # if it
    // had one.
    std::string s = text(v);
    if (!s.empty() && s[0] == '#') s = s.substr(1);
    // Exactly six hex digits must be left before std::stoul sees them: by itself it would accept
    // leading spaces, a sign or a 0x prefix, and stop quietly at the first bad character.
    // "#FF8000" and "FF8000" both give 0xFF8000, the same as the number 16744448.
    if (s.size() != 6 || !std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit((unsigned char)c); }))
        throw std::runtime_error("\"" + key_ + "\" must be a colour #RRGGBB, not \"" + text(v) + "\"");
    return uint32_t(std::stoul(s, nullptr, 16));
}

// ---------------------------------------------------------------- containers

bool LibraryReader::start_object(std::size_t) {
    Ctx parent = stack_.empty() ? Ctx::None : stack_.back();
    // Skip unless a case below recognises the object. A Skip parent matches no case, so everything
    // nested in an unknown member is skipped too.
    Ctx next = Ctx::Skip;
    switch (parent) {
        case Ctx::None: next = Ctx::Top; break;
        case Ctx::Top:
            if (key_ == "stage") next = Ctx::Stage;
            else if (key_ == "paths") next = Ctx::Paths;
            else if (key_ == "pictures") next = Ctx::Pictures;
            else if (key_ == "symbols") next = Ctx::Symbols, sawSymbols_ = true;
            break;
        case Ctx::Paths:
            // Set on entry and cleared only when the object ends well, so after an exception
            // where() still names the item being read.
            where_ = "path " + key_;
            // Replaced as a whole, so no points or closed flag remain from the path read before.
            path_ = {key_, MotionPath{}};
            next = Ctx::Path;
            break;
        case Ctx::Pictures:
            where_ = "picture " + key_;
            picture_ = std::make_shared<PictureAsset>();
            picture_->id = key_;
            // The flags belong to one picture; left over from the last one, they would hide a
            // missing member in this one.
            hasFile_ = hasWidth_ = hasHeight_ = false;
            next = Ctx::Picture;
            break;
        case Ctx::Symbols:
            where_ = "symbol " + key_;
            symbol_ = std::make_shared<SymbolDef>();
            symbol_->name = key_;
            // The class is the symbol's own name unless a "class" member, which can only come
            // later, replaces it.
            symbol_->className = key_;
            symbol_->library = &lib_;
            layers_.clear();
            next = Ctx::Symbol;
            break;
        case Ctx::Symbol:
            if (key_ == "labels") next = Ctx::Labels;
            break;
        case Ctx::Layers:
            // Members that follow are written to layers_.back(), so the entry must exist before
            // the Layer context is pushed. Keys work the same way inside their layer.
            layers_.emplace_back();
            next = Ctx::Layer;
            break;
        case Ctx::Keys:
            layers_.back().keys.emplace_back();
            next = Ctx::Key;
            break;
        default: break;
    }
    // Runs before the push, while key_ and the parent still describe the member being opened.
    checkContainer(parent, next, "an object");
    // Skipped containers are pushed as well: each end event pops one entry, and the stack must
    // stay level with the nesting.
    stack_.push_back(next);
    return true;
}

bool LibraryReader::start_array(std::size_t) {
    Ctx parent = stack_.empty() ? Ctx::None : stack_.back();
    Ctx next = Ctx::Skip;
    // Points are told by their parent alone, because array elements have no key and key_ still
    // holds the last one read. An array as the whole file becomes Skip, and finish() then fails on
    // the empty format.
    if (parent == Ctx::Path && key_ == "points") next = Ctx::Points;
    else if (parent == Ctx::Points) next = Ctx::Point, point_.clear();
    else if (parent == Ctx::Symbol && key_ == "layers") next = Ctx::Layers;
    else if (parent == Ctx::Layer && key_ == "keys") next = Ctx::Keys, layers_.back().hasKeys = true;
    checkContainer(parent, next, "an array");
    stack_.push_back(next);
    return true;
}

// What a member of `parent` named `key` must be, when the format makes it a container: "an
// object" or "an array"; null for everything else. The members of a collection (paths,
// pictures, symbols, layers, keys, points) are containers whatever their name.
const char* LibraryReader::containerKind(Ctx parent, const std::string& key) {
    // Both checkContainer() and scalar() ask this table, so a container added to start_object() or
    // start_array() needs an entry here too. Without one, a wrong kind would be skipped silently
    // instead of reported.
    switch (parent) {
        case Ctx::Top:
            return key == "stage" || key == "paths" || key == "pictures" || key == "symbols" ? "an object" : nullptr;
        case Ctx::Path: return key == "points" ? "an array" : nullptr;
        case Ctx::Symbol: return key == "labels" ? "an object" : key == "layers" ? "an array" : nullptr;
        case Ctx::Layer: return key == "keys" ? "an array" : nullptr;
        case Ctx::Paths: case Ctx::Pictures: case Ctx::Symbols: case Ctx::Layers: case Ctx::Keys: return "an object";
        case Ctx::Points: return "an array";
        default: return nullptr;
    }
}

// A container where the format wants another kind, or a value where it wants a container, is
// an error; unknown members are skipped.
void LibraryReader::checkContainer(Ctx parent, Ctx next, const char* got) const {
    if (next != Ctx::Skip) return;
    // A "stage" written as an array arrives as Skip with "an object" wanted, so it fails; an
    // unknown "notes" object gets null and is skipped. The comparison goes through std::string to
    // compare the characters and not the pointers.
    if (const char* want = containerKind(parent, key_); want && std::string(want) != got)
        throw std::runtime_error("\"" + key_ + "\" must be " + want);
}

bool LibraryReader::end_object() {
    Ctx done = stack_.back();
    stack_.pop_back();
    switch (done) {
        case Ctx::Path:
            // Measured at the end of the object, since "closed" may come after "points". A path
            // name written twice keeps the later path.
            path_.second.measure();
            paths_[path_.first] = std::move(path_.second);
            where_.clear();
            break;
        case Ctx::Picture:
            // Missing members can only be told here, once no more of them can come.
            if (!hasFile_) throw std::runtime_error("\"file\" is missing");
            if (!hasWidth_ || !hasHeight_) throw std::runtime_error("\"width\" and \"height\" are needed");
            // std::move is only a cast here: the id is read for the map key before the assignment
            // empties picture_.
            lib_.pictures_[picture_->id] = std::move(picture_);
            where_.clear();
            break;
        case Ctx::Symbol: finishSymbol(); break;
        default: break;
    }
    return true;
}

bool LibraryReader::end_array() {
    Ctx done = stack_.back();
    stack_.pop_back();
    if (done == Ctx::Point) {
        // Numbers past the second are ignored: [10, 20, 5] is the point 10, 20.
        if (point_.size() < 2) throw std::runtime_error("a point needs x and y");
        path_.second.points.push_back({point_[0], point_[1]});
    }
    return true;
}

bool LibraryReader::key(std::string& k) {
    // Takes over the parser's string instead of copying it. The name stays until the next key, so
    // both scalar() and the start events can read it.
    key_ = std::move(k);
    return true;
}

// ---------------------------------------------------------------- members

void LibraryReader::scalar(Value v) {
    Ctx ctx = stack_.empty() ? Ctx::None : stack_.back();
    // Catches a plain value where a container belongs, null included: "stage": null is an error
    // and not an empty stage.
    if (const char* want = containerKind(ctx, key_))
        throw std::runtime_error("\"" + key_ + "\" must be " + want);
    switch (ctx) {
        case Ctx::Top:
            if (key_ == "format") {
                // Checked as soon as it is met, so a file of another format usually fails before
                // much of it is read. finish() checks again for a file that has no format member
                // at all.
                format_ = text(v);
                if (format_ != "romp-library/1")
                    throw std::runtime_error("format is \"" + format_ + "\", expected \"romp-library/1\"");
            } else if (key_ == "root") {
                lib_.root_ = std::move(text(v));
            }
            break;
        case Ctx::Stage:
            if (key_ == "width") lib_.stage_.width = integer(v, 1, kMaxStageSide);
            else if (key_ == "height") lib_.stage_.height = integer(v, 1, kMaxStageSide);
            else if (key_ == "fps") lib_.stage_.fps = within(v, 1, kMaxFps);
            else if (key_ == "color") lib_.stage_.color = color(v);
            break;
        case Ctx::Path:
            if (key_ == "closed") path_.second.closed = boolean(v);
            break;
        case Ctx::Point: point_.push_back(number(v)); break;
        case Ctx::Picture:
            if (key_ == "file") {
                // A picture's file is inside the library's folder, never elsewhere on the device.
                auto inside = insideFolder(baseDir_, text(v));
                if (!inside) throw std::runtime_error("file \"" + text(v) + "\" is outside the library's folder");
                picture_->file = std::move(*inside), hasFile_ = true;
            } else if (key_ == "width") {
                // The flag is set after within() returns, so it stands for a width that was
                // accepted.
                picture_->width = within(v, 1, kMaxPictureSide), hasWidth_ = true;
            } else if (key_ == "height") {
                picture_->height = within(v, 1, kMaxPictureSide), hasHeight_ = true;
            }
            else if (key_ == "originX") picture_->originX = number(v);
            else if (key_ == "originY") picture_->originY = number(v);
            break;
        case Ctx::Symbol:
            if (key_ == "class") symbol_->className = std::move(text(v));
            else if (key_ == "frames") symbol_->frames = integer(v, 1, kMaxFrames);
            break;
        // The key is the label's name. Only the format's own limit can be checked yet: a label on
        // frame 40 passes here even if the symbol has 30 frames, and finishSymbol() refuses it.
        case Ctx::Labels: symbol_->labels[key_] = integer(v, 1, kMaxFrames); break;
        // The Layer context is pushed only after an entry is added, so back() always has one; the
        // same holds for a layer's keys.
        case Ctx::Layer: layerMember(layers_.back(), v); break;
        case Ctx::Key: keyMember(layers_.back().keys.back(), v); break;
        default: break;
    }
}

// Only single values are checked here. How from and to relate, and whether there is a symbol or a
// picture, waits for finishSymbol().
void LibraryReader::layerMember(RawLayer& l, Value& v) {
    PlacementDef& p = l.def;
    if (key_ == "instance") p.instance = std::move(text(v));
    else if (key_ == "symbol") p.symbol = std::move(text(v));
    else if (key_ == "picture") p.picture = std::move(text(v));
    else if (key_ == "from") p.from = integer(v, 1, kMaxFrames);
    else if (key_ == "to") p.to = integer(v, 1, kMaxFrames), l.hasTo = true;
    else if (key_ == "touchable") p.touchable = boolean(v);
}

// Fills just the members that are written. Null is not a way to leave one out: the typed readers
// refuse it.
void LibraryReader::keyMember(RawKey& k, Value& v) {
    if (key_ == "frame") k.frame = integer(v, 1, kMaxFrames);
    else if (key_ == "x") k.x = number(v);
    else if (key_ == "y") k.y = number(v);
    else if (key_ == "rotation") k.rotation = number(v);
    else if (key_ == "scaleX") k.scaleX = number(v);
    else if (key_ == "scaleY") k.scaleY = number(v);
    else if (key_ == "alpha") k.alpha = number(v);
    else if (key_ == "visible") k.visible = boolean(v);
    else if (key_ == "z") k.z = number(v);
    else if (key_ == "rotationX") k.rotationX = number(v);
    else if (key_ == "rotationY") k.rotationY = number(v);
    else if (key_ == "path") k.path = std::move(text(v));
    else if (key_ == "along") k.along = number(v);
    else if (key_ == "orient") k.orient = boolean(v);
    else if (key_ == "tween") k.tween = parseTween(text(v));
}

// ---------------------------------------------------------------- settling

void LibraryReader::finishSymbol() {
    // The reference stays good after symbol_ is moved into the library, because the move hands
    // over ownership and not the object.
    SymbolDef& def = *symbol_;
    // A written count is at least 1 already, so this can only concern the value a symbol has when
    // it gives none.
    if (def.frames < 1) throw std::runtime_error("frames must be at least 1");
    for (auto& [label, fr] : def.labels) {
        if (fr < 1 || fr > def.frames)
            throw std::runtime_error("label \"" + label + "\" on frame " + std::to_string(fr) + " outside 1.." +
                                     std::to_string(def.frames));
        def.labelsByFrame.push_back({fr, label});
    }
    std::sort(def.labelsByFrame.begin(), def.labelsByFrame.end());
    // Sized once: the keys are most of the library's memory, and grown they would keep a
    // third more.
    def.layers.reserve(layers_.size());
    for (RawLayer& l : layers_) {
        PlacementDef& p = l.def;
        // At least one, because a layer without keys is given one below.
        p.keys.reserve(std::max<size_t>(1, l.keys.size()));
        // True when both are empty and when both are given, so exactly one of them must be named.
        if (p.symbol.empty() == p.picture.empty())
            throw std::runtime_error("layer \"" + p.instance + "\" needs one of symbol or picture");
        // A layer without "to" lasts until the symbol's last frame. If it also starts after that
        // frame, say from 40 of 30 frames, the check below finds the span empty.
        if (!l.hasTo) p.to = def.frames;
        if (p.from < 1 || p.to < p.from) throw std::runtime_error("layer \"" + p.instance + "\" has an empty span");
        Keyframe prev;
        prev.frame = p.from;
        std::string prevPath;
        // A layer without keys, or with an empty list, still gets one key of default values at its
        // start.
        if (!l.hasKeys || l.keys.empty()) p.keys.push_back(prev);
        for (const RawKey& k : l.keys) {
            Keyframe kf = prev;  // omitted values carry over from the previous key
            // With from 5, the keys {x: 10} and {frame: 9, y: 20} become frame 5 at x 10 and frame
            // 9 at x 10, y 20. Only the first key can do without a frame: a later one would fall
            // back to 5 and fail the order check.
            kf.frame = k.frame.value_or(p.from);
            kf.x = k.x.value_or(kf.x), kf.y = k.y.value_or(kf.y);
            kf.rotation = k.rotation.value_or(kf.rotation);
            kf.scaleX = k.scaleX.value_or(kf.scaleX), kf.scaleY = k.scaleY.value_or(kf.scaleY);
            kf.alpha = k.alpha.value_or(kf.alpha);
            kf.visible = k.visible.value_or(kf.visible);
            // The 3D part is made only once a key names one of its members. Later keys then carry
            // it over, and layers that never use it leave it unset.
            if (k.z || k.rotationX || k.rotationY) {
                Placement3D d = kf.p3d.value_or(Placement3D{});
                d.z = k.z.value_or(d.z);
                d.rotationX = k.rotationX.value_or(d.rotationX);
                d.rotationY = k.rotationY.value_or(d.rotationY);
                kf.p3d = d;
            }
            // Carried over by name, because the key's path number is not known until finish(). An
            // empty name asks for no path and ends the carrying.
            std::string path = k.path.value_or(prevPath);
            kf.along = k.along.value_or(kf.along);
            kf.orient = k.orient.value_or(kf.orient);
            kf.tween = k.tween;
            // Frames must strictly increase, so two keys on one frame are refused as well.
            if (!p.keys.empty() && kf.frame <= p.keys.back().frame)
                throw std::runtime_error("keys of \"" + p.instance + "\" out of order");
            // Kept as indices because the layer is moved into the symbol afterwards. Both sizes
            // are read before their push, so they are the places this layer and this key are about
            // to take.
            if (!path.empty())
                pendingPaths_.push_back({symbol_.get(), def.layers.size(), p.keys.size(), path});
            p.keys.push_back(kf);
            prev = kf;
            prevPath = std::move(path);
        }
        def.layers.push_back(std::move(p));
    }
    layers_.clear();
    // A symbol written twice is the later one (as a JSON object's repeated member is): the paths
    // its earlier writing asked for go with it.
    if (auto it = lib_.symbols_.find(def.name); it != lib_.symbols_.end()) {
        // Must come before the assignment below, which may free the earlier symbol and leave these
        // entries pointing at nothing.
        const SymbolDef* gone = it->second.get();
        std::erase_if(pendingPaths_, [gone](const PendingPath& pp) { return pp.symbol == gone; });
    }
    lib_.symbols_[def.name] = std::move(symbol_);
    where_.clear();
}

void LibraryReader::finish() {
    if (format_ != "romp-library/1")
        throw std::runtime_error("format is \"" + format_ + "\", expected \"romp-library/1\"");
    if (!sawSymbols_) throw std::runtime_error("\"symbols\" is missing");
    // Paths are numbered in the order of their names, whatever the file's order.
    std::map<std::string, int> pathIndex;
    // paths_ is sorted by name, so with an empty list in the library, paths written as "b", "a"
    // get a = 0 and b = 1.
    for (auto& [id, mp] : paths_) {
        pathIndex[id] = int(lib_.paths_.size());
        lib_.paths_.push_back(std::move(mp));
    }
    for (const PendingPath& pp : pendingPaths_) {
        auto it = pathIndex.find(pp.name);
        if (it == pathIndex.end())
            throw std::runtime_error("symbol " + pp.symbol->name + ": unknown path \"" + pp.name + "\"");
        // The indices still fit, since nothing adds or removes layers or keys after
        // finishSymbol().
        pp.symbol->layers[pp.layer].keys[pp.key].path = it->second;
    }
    // References must resolve, so that a typo fails at load and not in play.
    for (auto& [name, def] : lib_.symbols_)
        for (auto& p : def->layers) {
            // Must run before checkNesting(), which looks up each placed symbol without testing
            // that it was found.
            if (!p.symbol.empty() && !lib_.symbols_.count(p.symbol))
                throw std::runtime_error("symbol " + name + ": layer \"" + p.instance + "\" places unknown symbol \"" +
                                         p.symbol + "\"");
            if (!p.picture.empty() && !lib_.pictures_.count(p.picture))
                throw std::runtime_error("symbol " + name + ": layer \"" + p.instance + "\" places unknown picture \"" +
                                         p.picture + "\"");
        }
    checkNesting();
    // A library without a root is accepted here; only a root that is named must exist.
    if (!lib_.root_.empty() && !lib_.symbols_.count(lib_.root_))
        throw std::runtime_error("root symbol \"" + lib_.root_ + "\" is missing");
}

// Making a symbol makes every symbol it places, and so on: a symbol that places itself,
// directly or through others, or a nesting deeper than any artwork needs, would only end
// with the stack. Walked without recursion, for the same reason.
void LibraryReader::checkNesting() const {
    // Open means the symbol is on the path being walked, so meeting it again is a cycle. Done
    // means its height is final and can be reused, so a symbol placed in many places is walked
    // once.
    enum Mark { Unseen, Open, Done };
    struct Seen {
        Mark mark = Unseen;
        int height = 0;  // levels of symbols below, once Done
    };
    std::map<const SymbolDef*, Seen> seen;
    struct Step {
        const SymbolDef* def;
        size_t next = 0;  // the layer to look at next
        int height = 0;
    };
    for (auto& [name, top] : lib_.symbols_) {
        if (seen[top.get()].mark == Done) continue;
        std::vector<Step> path{{top.get()}};
        seen[top.get()].mark = Open;
        while (!path.empty()) {
            Step& s = path.back();
            // Every layer has been looked at, so the height is final. A symbol that places no
            // other has height 0; a chain of 65 symbols gives its top 64, which passes, and one
            // more fails.
            if (s.next == s.def->layers.size()) {
                if (s.height > kMaxNesting)
                    throw std::runtime_error("symbol " + s.def->name + " nests symbols more than " +
                                             std::to_string(kMaxNesting) + " deep");
                seen[s.def] = {Done, s.height};
                // Copied first, because pop_back() destroys the step that s refers to.
                int h = s.height;
                path.pop_back();
                if (!path.empty()) path.back().height = std::max(path.back().height, h + 1);
                continue;
            }
            // Advanced before going down, so that the symbol resumes at its following layer when
            // the inner one is done.
            const PlacementDef& p = s.def->layers[s.next++];
            if (p.symbol.empty()) continue;
            const SymbolDef* inner = lib_.symbols_.find(p.symbol)->second.get();
            // References into a std::map survive later insertions, and a symbol not met before is
            // added as Unseen.
            Seen& m = seen[inner];
            if (m.mark == Done) {
                s.height = std::max(s.height, m.height + 1);
            } else if (m.mark == Open) {
                std::string cycle;
                bool in = false;
                // Starts at the first step that is the repeated symbol, leaving out what led to
                // it: if A places B, B places C and C places B, the message shows B > C > B.
                for (const Step& q : path) {
                    in = in || q.def == inner;
                    if (in) cycle += q.def->name + " > ";
                }
                throw std::runtime_error("symbols place each other in a cycle: " + cycle + inner->name);
            } else {
                m.mark = Open;
                // May move the vector's storage, so s must not be used after this within the same
                // turn of the loop.
                path.push_back({inner});
            }
        }
    }
}

bool LibraryReader::parse_error(std::size_t, const std::string&, const nlohmann::json::exception& e) {
    // Thrown as std::runtime_error, so that bad JSON reaches the caller as the same type as the
    // reader's own errors.
    throw std::runtime_error(e.what());
}

}  // namespace plat
