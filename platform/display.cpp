/*
 * Keeps a tree of display objects, maps points and boxes between their spaces, and moves clips
 * along their timelines. A frame step runs between Clip::beginPass() and Clip::endPass();
 * advanceTree() takes a clip to its next frame, and enterFrame() then updates the children its
 * layers call for, runs the actions of newly made ones and last the clip's own. Placement values
 * come from the timeline unless code has taken a property over, which the bits in owned_ record.
 * Hit testing and bounds go down the tree, while coordinate mapping climbs the parent_ links.
 * Cached hit boxes are marked stale upwards when a placement or a child list changes.
 */
#include "display.h"

#include <algorithm>
#include <array>
#include <deque>
#include <atomic>
#include <cstdio>
#include <sstream>

#include "library.h"
#include "stage.h"

namespace plat {

const char* eventTypeName(EventType t) {
    switch (t) {
        case EventType::TouchBegin: return "touchBegin";
        case EventType::TouchMove: return "touchMove";
        case EventType::TouchEnd: return "touchEnd";
        case EventType::TouchTap: return "touchTap";
        case EventType::MouseDown: return "mouseDown";
        case EventType::MouseUp: return "mouseUp";
        case EventType::Click: return "click";
    }
    return "?";
}

// The counter is raised before it is read, so the first handle is 1 and no key made here has
// handle 0. Being atomic, it gives distinct handles to callers on different threads.
ListenerKey ListenerKey::next() {
    static std::atomic<long> counter{0};
    ListenerKey k;
    k.handle = ++counter;
    return k;
}

// ---------------------------------------------------------------- DisplayObject

DisplayObject::DisplayObject() : life_(std::make_shared<int>(0)) {}
DisplayObject::~DisplayObject() = default;

// Climbs to the topmost ancestor and gives null if that is not a Stage, as in a tree that is not
// attached.
Stage* DisplayObject::stage() const {
    const DisplayObject* o = this;
    while (o->parent_) o = o->parent_;
    return dynamic_cast<Stage*>(const_cast<DisplayObject*>(o));
}

// The climb stops one level below the top, so the result is the stage's direct child that holds
// this object, or the object itself. It is null for the stage, for a detached tree, and when that
// child is not a Clip.
Clip* DisplayObject::root() const {
    const DisplayObject* o = this;
    while (o->parent_ && o->parent_->parent_) o = o->parent_;
    if (!o->parent_ || !dynamic_cast<Stage*>(o->parent_)) return nullptr;
    return dynamic_cast<Clip*>(const_cast<DisplayObject*>(o));
}

// Rotations are kept in (-180, 180], as the platform reports them.
static double normalisedRotation(double v) {
    // fmod keeps the sign of v, leaving a value between -360 and 360 that one correction brings
    // into range: 270 becomes -90, and -540 becomes -180 and then 180.
    v = std::fmod(v, 360.0);
    if (v > 180) v -= 360;
    if (v <= -180) v += 360;
    return v;
}

void DisplayObject::setRotation(double v) {
    rotation_ = normalisedRotation(v);
    own(kRot);
}

// Covers the 2D placement alone; mapToParent() and mapFromParent() deal with p3d_.
Matrix DisplayObject::localMatrix() const { return Matrix::compose(x_, y_, rotation_, scaleX_, scaleY_); }

// A hidden ancestor hides the object too. Being on the stage is not required: a visible object in
// a detached tree counts as shown.
bool DisplayObject::isShown() const {
    for (const DisplayObject* o = this; o; o = o->parent_)
        if (!o->visible_) return false;
    return true;
}

// Called for a child at each frame its parent's timeline enters within the child's span. A
// property whose bit is set in owned_ keeps the value code gave it; the others follow the
// timeline.
void DisplayObject::applyTimelineState(double x, double y, double rot, double sx, double sy, double alpha,
                                       bool visible, const std::optional<Placement3D>& p3d) {
    struct {
        double x, y, rot, sx, sy;
        bool visible;
        std::optional<Placement3D> p3d;
    } was{x_, y_, rotation_, scaleX_, scaleY_, visible_, p3d_};
    if (!(owned_ & kX)) x_ = x;
    if (!(owned_ & kY)) y_ = y;
    if (!(owned_ & kRot)) rotation_ = normalisedRotation(rot);
    if (!(owned_ & kScaleX)) scaleX_ = sx;
    if (!(owned_ & kScaleY)) scaleY_ = sy;
    if (!(owned_ & kAlpha)) alpha_ = alpha;
    if (!(owned_ & kVisible)) visible_ = visible;
    if (!(owned_ & kP3D)) p3d_ = p3d;
    // Compared with the values before, so a child that stands still leaves its ancestors' cached
    // boxes valid. Alpha is left out because no box depends on it.
    if (x_ != was.x || y_ != was.y || rotation_ != was.rot || scaleX_ != was.sx || scaleY_ != was.sy ||
        visible_ != was.visible || p3d_ != was.p3d)
        moved();
}

// Starts at the parent: an object's own hit box is in its own space and does not change when the
// object is moved.
void DisplayObject::moved() { markBoxesStale(parent_); }

void DisplayObject::markBoxesStale(DisplayObject* from) {
    // The climb may end at the first stale ancestor. hitBox() refreshes the child boxes it uses,
    // so a clean clip above a stale one holds a box that did not need it: the child was hidden, or
    // the box was already unbounded.
    for (DisplayObject* o = from; o && !o->boxStale_; o = o->parent_) o->boxStale_ = true;
}

namespace {
struct Vec3 {
    double x, y, z;
};
// The 3D placement's mapping of a local point: scale, rotate about x, y, then z, translate.
struct Affine3 {
    Vec3 ax, ay, t;  // images of the unit x and y axes, and of the origin
};
// Angles are in degrees. The columns include the scale: with sx 2, rot 90 and no tilt, the x axis
// (2, 0, 0) is mapped to (0, 2, 0).
Affine3 affine3(double x, double y, double rot, double sx, double sy, const Placement3D& p) {
    auto rad = [](double d) { return d * M_PI / 180.0; };
    double cx = std::cos(rad(p.rotationX)), snx = std::sin(rad(p.rotationX));
    double cy = std::cos(rad(p.rotationY)), sny = std::sin(rad(p.rotationY));
    double cz = std::cos(rad(rot)), snz = std::sin(rad(rot));
    auto apply = [&](Vec3 v) {
        // rotate about x
        Vec3 a{v.x, v.y * cx - v.z * snx, v.y * snx + v.z * cx};
        // rotate about y
        Vec3 b{a.x * cy + a.z * sny, a.y, -a.x * sny + a.z * cy};
        // rotate about z
        return Vec3{b.x * cz - b.y * snz, b.x * snz + b.y * cz, b.z};
    };
    return {apply({sx, 0, 0}), apply({0, sy, 0}), {x, y, p.z}};
}
}  // namespace

// Perspective centre and focal length, in the parent's space (the stage's, for a scene at rest).
static void projectionFor(const DisplayObject* o, Point& centre, double& focal) {
    // An object off the stage uses the default perspective.
    Perspective persp;
    if (Stage* s = o->stage()) persp = s->perspective;
    focal = persp.focalLength();
    centre = persp.centre;
    // The centre is given in the topmost space, so it needs converting only when the parent is
    // itself inside something. This can call projectionFor() again for the parent, one level
    // higher each time, so it ends at the top.
    if (o->parent() && o->parent()->parent()) centre = o->parent()->globalToLocal(centre);
}

Point DisplayObject::mapToParent(Point p) const {
    // With neither depth nor tilt the perspective scale would be 1, so the plain matrix gives the
    // same point without looking up the stage.
    if (!p3d_ || (p3d_->z == 0 && p3d_->rotationX == 0 && p3d_->rotationY == 0))
        return localMatrix().apply(p);
    Affine3 m = affine3(x_, y_, rotation_, scaleX_, scaleY_, *p3d_);
    Vec3 q{m.t.x + p.x * m.ax.x + p.y * m.ay.x, m.t.y + p.x * m.ax.y + p.y * m.ay.y,
           m.t.z + p.x * m.ax.z + p.y * m.ay.z};
    Point c;
    double f;
    projectionFor(this, c, f);
    // Points shrink towards the centre with depth: with f 500 and z 500 the scale is 0.5, and a
    // point 100 from the centre lands 50 from it. The lower limit keeps the divisor positive for
    // points at or behind the eye.
    double s = f / std::max(f + q.z, 1e-6);
    return {c.x + (q.x - c.x) * s, c.y + (q.y - c.y) * s};
}

Point DisplayObject::mapFromParent(Point q) const {
    if (!p3d_ || (p3d_->z == 0 && p3d_->rotationX == 0 && p3d_->rotationY == 0))
        return localMatrix().inverse().apply(q);
    // Intersect the viewing ray through q with the object's plane.
    Affine3 m = affine3(x_, y_, rotation_, scaleX_, scaleY_, *p3d_);
    Point c;
    double f;
    projectionFor(this, c, f);
    double dx = q.x - c.x, dy = q.y - c.y;
    // f*(t.x + u ax.x + v ay.x - c.x) = dx*(f + t.z + u ax.z + v ay.z), likewise for y.
    double a11 = f * m.ax.x - dx * m.ax.z, a12 = f * m.ay.x - dx * m.ay.z;
    double a21 = f * m.ax.y - dy * m.ax.z, a22 = f * m.ay.y - dy * m.ay.z;
    // With f 500, depth 500, no tilt, scale 1 and centre and origin at 0, q = (50, 0) gives b1 =
    // 50 * 1000 = 50000 and a11 = a22 = 500, so u = 100: the inverse of the example in
    // mapToParent().
    double b1 = dx * (f + m.t.z) - f * (m.t.x - c.x);
    double b2 = dy * (f + m.t.z) - f * (m.t.y - c.y);
    double det = a11 * a22 - a12 * a21;
    // The plane is seen edge-on, or has been scaled to nothing, and the two equations have no
    // single solution. The far-off point stands for "no hit" and avoids a division by almost zero.
    if (std::abs(det) < 1e-12) return {1e9, 1e9};
    // Cramer's rule for the two unknowns, the local x and y.
    return {(b1 * a22 - a12 * b2) / det, (a11 * b2 - a21 * b1) / det};
}

// The topmost object's own placement is not applied, so the result is in the stage's space, or in
// that of the top of a detached tree.
Point DisplayObject::localToGlobal(Point p) const {
    for (const DisplayObject* o = this; o && o->parent_; o = o->parent_) p = o->mapToParent(p);
    return p;
}

// The inverse has to be taken from the top down, but the links lead upwards, so the ancestors are
// collected first and then walked in reverse.
Point DisplayObject::globalToLocal(Point p) const {
    std::vector<const DisplayObject*> chain;
    for (const DisplayObject* o = this; o && o->parent_; o = o->parent_) chain.push_back(o);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = (*it)->mapFromParent(p);
    return p;
}

Rect DisplayObject::getBounds(const DisplayObject* space) const { return contentBounds(space); }

// Compares the bounding boxes in global space, not the shapes, so two objects can hit each other
// with their transparent corners.
bool DisplayObject::hitTestObject(const DisplayObject& other) const {
    return getBounds(nullptr).intersects(other.getBounds(nullptr));
}

// The map is made on first use, so an object without listeners carries just a null pointer. Asking
// for a type also creates its empty list, which is why hasListeners() checks for emptiness as
// well.
ListenerList<TouchEvent&>& DisplayObject::listeners(EventType t) {
    if (!listeners_) listeners_ = std::make_unique<std::map<EventType, ListenerList<TouchEvent&>>>();
    return (*listeners_)[t];
}

bool DisplayObject::hasListeners(EventType t) const {
    if (!listeners_) return false;
    auto it = listeners_->find(t);
    return it != listeners_->end() && !it->second.empty();
}

ListenerKey DisplayObject::on(EventType t, std::function<void(TouchEvent&)> fn) {
    ListenerKey k = ListenerKey::next();
    listeners(t).add(k, std::move(fn));
    return k;
}

// Looks the list up directly instead of through listeners(), so an event nobody listens for
// creates nothing. Parents are not told from here.
void DisplayObject::dispatch(TouchEvent& e) {
    if (!listeners_) return;
    auto it = listeners_->find(e.type);
    if (it == listeners_->end()) return;
    it->second.dispatch(e);
}

// Does nothing off the stage, because the stage keeps the drags.
void DisplayObject::startTouchDrag(int id, bool lockCenter) {
    if (Stage* s = stage()) s->beginDrag(this, id, lockCenter);
}

void DisplayObject::stopTouchDrag(int id) {
    if (Stage* s = stage()) s->endDrag(this, id);
}

DisplayObject* DisplayObject::dropTarget() const {
    Stage* s = stage();
    return s ? s->dropTargetOf(this) : nullptr;
}

const PropertyTable& DisplayObject::propertyTable() {
    // Timeline properties of an object without a timeline read as null.
    auto timeline = [](auto get) {
        // Tells a Clip from other objects at the time of reading, so one table serves both: on a
        // Picture, "currentFrame" exists but gives an empty Value.
        return [get](const DisplayObject& o) -> Value {
            auto* c = dynamic_cast<const Clip*>(&o);
            return c ? Value(get(*c)) : Value{};
        };
    };
    static const PropertyTable table(nullptr, {
        {"currentFrame", timeline([](const Clip& c) { return double(c.currentFrame()); })},
        {"currentLabel", timeline([](const Clip& c) { return c.currentLabel(); })},
        {"totalFrames", timeline([](const Clip& c) { return double(c.totalFrames()); })},
        {"isPlaying", timeline([](const Clip& c) { return c.isPlaying(); })},
        {"numChildren", timeline([](const Clip& c) { return double(c.numChildren()); })},
        {"visible", [](const DisplayObject& o) -> Value { return o.visible(); }},
        {"x", [](const DisplayObject& o) -> Value { return o.x(); }},
        {"y", [](const DisplayObject& o) -> Value { return o.y(); }},
        {"rotation", [](const DisplayObject& o) -> Value { return o.rotation(); }},
        {"scaleX", [](const DisplayObject& o) -> Value { return o.scaleX(); }},
        {"scaleY", [](const DisplayObject& o) -> Value { return o.scaleY(); }},
        {"alpha", [](const DisplayObject& o) -> Value { return o.alpha(); }},
        {"name", [](const DisplayObject& o) -> Value { return o.name; }},
        {"colorTransform", [](const DisplayObject& o) -> Value { return o.colorTransform(); }},
        // Each colour-matrix filter as "matrix" and its 20 entries, row by row; "none" without.
        {"filters", [](const DisplayObject& o) -> Value {
             if (o.filters().empty()) return std::string("none");
             std::ostringstream s;
             for (size_t i = 0; i < o.filters().size(); ++i) {
                 s << (i ? "; matrix" : "matrix");
                 // Negative zero compares equal to 0 and is replaced, so it is not printed as "-0"
                 // and equal matrices give equal text.
                 for (double m : o.filters()[i].matrix) s << ' ' << (m == 0 ? 0.0 : m);
             }
             return s.str();
         }},
    });
    return table;
}

// nullopt means the class has no property of that name, unlike an empty Value, which means the
// property exists but has nothing to report for this object.
std::optional<Value> DisplayObject::property(std::string_view name) const {
    if (const PropertyTable::Getter* get = properties().find(name)) return (*get)(*this);
    return std::nullopt;
}

// ---------------------------------------------------------------- Picture

Picture::Picture(std::shared_ptr<const PictureAsset> asset) : asset_(std::move(asset)) {}

// Tests the asset's opacity at the touched point, not just its rectangle. Visibility is not looked
// at here; Clip::hitTestShape() skips hidden children before asking them.
bool Picture::hitTestShape(Point stagePt) const {
    if (!asset_) return false;
    // A flattened object (scale 0 here or above) covers no area.
    for (const DisplayObject* o = this; o; o = o->parent())
        if (o->scaleX() == 0 || o->scaleY() == 0) return false;
    Point l = globalToLocal(stagePt);
    // A plane seen edge-on maps the touch nowhere near it: only a local point that maps back
    // onto the touch is on the shape.
    Point back = localToGlobal(l);
    // Written as a negated "close enough" so that NaN coordinates, for which every comparison is
    // false, are rejected too.
    if (!(std::abs(back.x - stagePt.x) < 0.5 && std::abs(back.y - stagePt.y) < 0.5)) return false;
    return asset_->opaqueAt(l.x, l.y);
}

// Maps the four corners and takes the box around them, so a rotated picture gets a larger box: a
// 10 by 10 square turned by 45 degrees measures about 14.1 each way. A null space means global
// coordinates.
Rect Picture::contentBounds(const DisplayObject* space) const {
    if (!asset_) return {};
    Rect r = asset_->localRect();
    Point c[4] = {{r.x, r.y}, {r.right(), r.y}, {r.right(), r.bottom()}, {r.x, r.bottom()}};
    for (auto& p : c) {
        p = localToGlobal(p);
        if (space) p = space->globalToLocal(p);
    }
    return Rect::fromPoints(c, 4);
}

DisplayObject::HitBox Picture::hitBox() const { return {asset_ ? asset_->localRect() : Rect{}, false}; }

namespace {
// Whether the object's placement is plain 2D (its box maps into the parent by its matrix).
bool flat(const DisplayObject& o) {
    auto& p = o.placement3D();
    return !p || (p->z == 0 && p->rotationX == 0 && p->rotationY == 0);
}
}  // namespace

// ---------------------------------------------------------------- Clip

namespace {
// Number of the current frame step of the stage, and whether one is running: a clip sent
// somewhere by code during a step stays there until the next step.
long g_pass = 0;
bool g_inPass = false;
// Runaway recursion (an action that jumps to its own frame again and again, directly or
// through other clips) is cut off at a fixed depth: the same frame's action nested this
// many times in one clip, or this many actions nested in all.
constexpr int kMaxSameFrameDepth = 8;
constexpr int kMaxTotalDepth = 256;
int g_actionDepth = 0;
}  // namespace

Clip::Clip() {
    // The context has to be taken before any child is made below, since making one goes through
    // this constructor again with a context of its own.
    ConstructionContext ctx = takeConstructionContext();
    def_ = std::move(ctx.def);
    lib_ = std::move(ctx.lib);
    name = std::move(ctx.instanceName);
    // A timeline child sees its parent (and the siblings below it) from its constructor on;
    // the parent lists it once the constructor has returned.
    parent_ = ctx.parent;
    // While this is set, enterFrame() moves the playhead and updates the children but runs no
    // actions; runConstructionActions() clears it.
    constructing_ = lib_ != nullptr;
    // Made during the frame step: starts on frame 1 and is advanced from the next step on.
    if (g_inPass) jumpedInPass_ = g_pass;
    // The base constructor runs before that of the derived class, so the children of frame 1 are
    // already there when the class's own constructor looks for them. Their actions wait in
    // pendingConstructed_.
    if (def_) {
        suppressed_.assign(def_->layers.size(), 0);
        syncTimelineChildren(1, pendingConstructed_);
    }
}

Clip::~Clip() {
    // Others may still hold a child through a shared_ptr; without this its parent_ would point at
    // a destroyed clip.
    for (auto& c : children_) c->parent_ = nullptr;
}

int Clip::totalFrames() const { return def_ ? def_->frames : 1; }

const std::string& Clip::symbolName() const {
    static const std::string empty;
    return def_ ? def_->name : empty;
}

// Gives the last label at or before the current frame: with labels on frames 1 and 10, frame 7
// still has the first one. The early break relies on labelsByFrame being in ascending order of
// frame. Before the first label the result is empty.
std::string Clip::currentLabel() const {
    if (!def_) return {};
    const std::string* best = nullptr;
    for (auto& [f, l] : def_->labelsByFrame) {
        if (f > frame_) break;
        best = &l;
    }
    return best ? *best : std::string();
}

// Frames count from 1, so 0 can stand for "no such label", and the label forms of gotoAndPlay()
// and gotoAndStop() test for it.
int Clip::frameOfLabel(std::string_view label) const {
    if (!def_) return 0;
    auto it = def_->labels.find(label);
    return it == def_->labels.end() ? 0 : it->second;
}

static void debugNote(const char* fmt, const std::string& a, const std::string& b) {
#ifndef NDEBUG
    std::fprintf(stderr, fmt, a.c_str(), b.c_str());
#else
    (void)fmt, (void)a, (void)b;
#endif
}

void Clip::gotoAndPlay(int f) {
    // Set before the frame is entered, so an action on that frame that stops or starts the clip
    // has the last word.
    playing_ = true;
    // Frames out of range go to the nearest end: in a clip of 10 frames, 0 means 1 and 99 means
    // 10.
    enterFrame(std::clamp(f, 1, totalFrames()), true);
}
void Clip::gotoAndStop(int f) {
    playing_ = false;
    enterFrame(std::clamp(f, 1, totalFrames()), true);
}
void Clip::gotoAndPlay(std::string_view label) {
    int f = frameOfLabel(label);
    // An unknown label leaves both the playhead and the playing state as they were.
    if (f) return gotoAndPlay(f);
    debugNote("romp: no label \"%s\" in %s\n", std::string(label), symbolName());
}
void Clip::gotoAndStop(std::string_view label) {
    int f = frameOfLabel(label);
    if (f) return gotoAndStop(f);
    debugNote("romp: no label \"%s\" in %s\n", std::string(label), symbolName());
}
// On the last frame (first, for prevFrame) a step changes nothing, not even the playing state.
void Clip::nextFrame() {
    if (frame_ >= totalFrames()) return;
    playing_ = false;
    enterFrame(frame_ + 1, true);
}
void Clip::prevFrame() {
    if (frame_ <= 1) return;
    playing_ = false;
    enterFrame(frame_ - 1, true);
}

// A frame holds one action at most: a new one replaces the old, and an empty function removes it.
// Registering an action for the current frame does not run it.
void Clip::addFrameScript(int frame, std::function<void()> action) {
    if (action)
        actions_[frame] = std::move(action);
    else
        actions_.erase(frame);
}


std::vector<int> Clip::scriptedFrames() const {
    std::vector<int> out;
    for (auto& [f, a] : actions_) out.push_back(f);
    return out;
}

void Clip::enterFrame(int f, bool byJump) {
    // Actions may remove this clip from its parent: it stays alive until the move is done.
    auto keep = weak_from_this().lock();
    if (constructing_) {
        // From the class constructor: only the playhead moves; the set-up runs the action.
        frame_ = f;
        syncTimelineChildren(f, pendingConstructed_);
        return;
    }
    // A clip made by the library has its construction actions run before it goes on to another
    // frame, so they are not lost if they are still due.
    if (lib_ && !constructed_) runConstructionActions();
    // Tells advanceTree() not to move the clip on in this same step. A clip sent to frame 5 during
    // a step is still there at its end and goes to 6 in the next; a jump made between steps is not
    // recorded, so the next step advances it as usual.
    if (byJump && g_inPass) jumpedInPass_ = g_pass;
    frame_ = f;
    std::vector<std::shared_ptr<Clip>> made;
    syncTimelineChildren(f, made);
    // New children run their actions before this clip runs its own, so the clip's action finds
    // them set up. An earlier child's action may have removed a later one, hence the check of the
    // parent.
    for (auto& c : made)
        if (c->parent_ == this) c->runConstructionActions();
    runAction(f);
}

void Clip::runAction(int f) {
    auto it = actions_.find(f);
    if (it == actions_.end()) return;
    int same = int(std::count(runningActions_.begin(), runningActions_.end(), f));
    // runningActions_ holds this clip's actions in progress, so the count is how deep frame f is
    // nested: eight runs may be open at once and a ninth is refused. The total limit catches loops
    // that pass through several clips.
    if (same >= kMaxSameFrameDepth || g_actionDepth >= kMaxTotalDepth) {
        debugNote("romp: frame action of %s at frame %s keeps re-entering itself; cut off\n", symbolName(),
                  std::to_string(f));
        return;
    }
    // Keeps the clip alive if its action drops the last reference to it. For a clip not held by a
    // shared_ptr, lock() gives null instead of throwing.
    auto keep = weak_from_this().lock();
    auto action = it->second;  // the action may replace itself
    runningActions_.push_back(f);
    ++g_actionDepth;
    action();
    --g_actionDepth;
    runningActions_.pop_back();
}

void Clip::runConstructionActions() {
    if (constructed_) return;
    // Set before any action runs, so a call that comes back here returns at once and the actions
    // run a single time.
    constructed_ = true;
    constructing_ = false;
    auto keep = weak_from_this().lock();
    // The local list holds references, so a child removed by a sibling's action still exists when
    // its parent is checked.
    auto pending = std::move(pendingConstructed_);
    pendingConstructed_.clear();
    for (auto& c : pending)
        if (c->parent_ == this) c->runConstructionActions();
    // Uses frame_ and not 1, because the class's constructor may have jumped elsewhere.
    runAction(frame_);
}

// Brings the timeline's children in line with frame f: those out of their span leave, missing ones
// are made, and those present are placed. A child whose span covers both the old and the new frame
// stays the same object. New clips are returned in `made`, so that the caller decides when their
// actions run.
void Clip::syncTimelineChildren(int f, std::vector<std::shared_ptr<Clip>>& made) {
    if (!def_ || !lib_) return;
    const auto& layers = def_->layers;
    // Children whose span does not include the new frame leave.
    for (size_t i = children_.size(); i-- > 0;) {
        int idx = children_[i]->placementIndex_;
        // A negative index marks a child added by code, which the timeline neither removes nor
        // places.
        if (idx < 0) continue;
        const auto& p = layers[idx];
        // Both ends of the span are included. Going from the last child to the first keeps the
        // indexes still to be visited valid when detach() erases one.
        if (f < p.from || f > p.to) detach(i);
    }
    // Every frame of every timeline comes here: the usual few layers need no allocation.
    std::array<DisplayObject*, 32> small{};
    std::vector<DisplayObject*> large;
    DisplayObject** byLayer = small.data();
    if (layers.size() > small.size()) large.assign(layers.size(), nullptr), byLayer = large.data();
    for (auto& c : children_)
        if (c->placementIndex_ >= 0) byLayer[c->placementIndex_] = c.get();
    for (size_t j = 0; j < layers.size(); ++j) {
        const auto& p = layers[j];
        bool covers = f >= p.from && f <= p.to;
        if (!covers) {
            // Leaving the span lifts the removal by code. With a span of 5 to 10 and a child
            // removed at 7, it stays away up to 10; once frame 11 has been entered, a return to 5
            // makes a new one. A direct jump from 10 to 5 does not lift it.
            suppressed_[j] = 0;
            continue;
        }
        DisplayObject* c = byLayer[j];
        if (!c && !suppressed_[j]) {
            auto obj = lib_->constructPlacement(p, this);
            if (!obj) continue;
            // Index and depth are both the layer number, so higher layers lie in front. They must
            // be set before insertTimelineChild(), which orders by the depth.
            obj->placementIndex_ = int(j);
            obj->placementDepth_ = int(j);
            c = obj.get();
            insertTimelineChild(obj);
            if (auto cl = std::dynamic_pointer_cast<Clip>(obj)) made.push_back(std::move(cl));
        }
        if (c) {
            // Applied to children that stayed as well as to new ones, since the state can differ
            // from frame to frame.
            Keyframe k = p.stateAt(f, lib_->paths());
            c->applyTimelineState(k.x, k.y, k.rotation, k.scaleX, k.scaleY, k.alpha, k.visible, k.p3d);
        }
    }
}

void Clip::insertTimelineChild(std::shared_ptr<DisplayObject> c) {
    // Above the timeline children of lower layers, below those of higher ones.
    size_t pos = 0;
    // Children added by code are passed over. Inserting layer 3 into [layer 0, code, layer 5]
    // gives position 2, just below layer 5; into [layer 0, code] it gives position 1, below the
    // child added by code.
    for (size_t i = 0; i < children_.size(); ++i) {
        const auto& o = children_[i];
        if (o->placementIndex_ < 0) continue;
        if (o->placementDepth_ > c->placementDepth_) {
            pos = i;
            break;
        }
        pos = i + 1;
    }
    c->parent_ = this;
    children_.insert(children_.begin() + long(pos), std::move(c));
    markBoxesStale(this);
}

void Clip::detach(size_t i) {
    // Cleared before the erase, which may destroy the child if the list held its last reference.
    // The layer is not marked as suppressed here; removeChildAt() does that for removals by code.
    children_[i]->parent_ = nullptr;
    children_.erase(children_.begin() + long(i));
    markBoxesStale(this);
}

DisplayObject* Clip::getChildAt(int i) const {
    return i >= 0 && i < numChildren() ? children_[size_t(i)].get() : nullptr;
}
std::shared_ptr<DisplayObject> Clip::childPtrAt(int i) const {
    return i >= 0 && i < numChildren() ? children_[size_t(i)] : nullptr;
}

// Looks at direct children and returns the lowest one of that name.
DisplayObject* Clip::getChildByName(std::string_view n) const {
    for (auto& c : children_)
        if (c->name == n) return c.get();
    return nullptr;
}

int Clip::getChildIndex(const DisplayObject* c) const {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == c) return int(i);
    return -1;
}

// Puts the child on top, but below the first one with staysOnTop unless it has that flag itself.
// Adding A again to [A, B, T], where T stays on top, finds index 2, lowers it to 1 because A
// leaves its place below, and gives [B, A, T].
DisplayObject* Clip::addChild(std::shared_ptr<DisplayObject> c) {
    int index = numChildren();
    if (c && !c->staysOnTop)
        for (int i = 0; i < numChildren(); ++i)
            if (children_[size_t(i)]->staysOnTop && children_[size_t(i)] != c) {
                index = i;
                break;
            }
    // Taken out of its old place first, a child that lay below the index ends one lower.
    if (c && c->parent_ == this && getChildIndex(c.get()) < index) --index;
    return addChildAt(std::move(c), index);
}

DisplayObject* Clip::addChildAt(std::shared_ptr<DisplayObject> c, int index) {
    if (!c || c.get() == this) return nullptr;
    // A clip never goes inside itself or one of its own children.
    if (auto* cc = dynamic_cast<Clip*>(c.get()); cc && cc->contains(this)) return nullptr;
    // Within the same parent this is a change of order: the child keeps its layer index, so the
    // timeline goes on placing it, and the boxes stay valid because they do not depend on order.
    if (c->parent_ == this) {
        int cur = getChildIndex(c.get());
        children_.erase(children_.begin() + cur);
        // Clamped after the erase, so the index counts the list without the child.
        index = std::clamp(index, 0, numChildren());
        children_.insert(children_.begin() + index, c);
        return c.get();
    }
    // The old parent must be told while the child still has its layer index: removeChildAt() uses
    // it to mark the layer as suppressed, without which that timeline would make a second child.
    if (c->parent_) c->parent_->removeChild(c.get());
    // From here on the child belongs to code, and no timeline removes or places it.
    c->placementIndex_ = -1;
    c->parent_ = this;
    index = std::clamp(index, 0, numChildren());
    children_.insert(children_.begin() + index, c);
    markBoxesStale(this);
    return c.get();
}

std::shared_ptr<DisplayObject> Clip::removeChild(DisplayObject* c) {
    int i = getChildIndex(c);
    return i < 0 ? nullptr : removeChildAt(i);
}

std::shared_ptr<DisplayObject> Clip::removeChildAt(int index) {
    if (index < 0 || index >= numChildren()) return nullptr;
    // This reference keeps the child alive past detach() and is handed to the caller, who may drop
    // it or add the child elsewhere.
    auto c = children_[size_t(index)];
    // A timeline child removed by code stays away until its span ends.
    if (c->placementIndex_ >= 0 && size_t(c->placementIndex_) < suppressed_.size())
        suppressed_[size_t(c->placementIndex_)] = 1;
    detach(size_t(index));
    return c;
}

// The index is the position in the finished list: moving A to 1 in [A, B, C] gives [B, A, C]. The
// staysOnTop flags are not considered.
void Clip::setChildIndex(DisplayObject* c, int index) {
    int cur = getChildIndex(c);
    if (cur < 0) return;
    auto keep = children_[size_t(cur)];
    children_.erase(children_.begin() + cur);
    index = std::clamp(index, 0, numChildren());
    children_.insert(children_.begin() + index, keep);
}

// A clip counts as containing itself.
bool Clip::contains(const DisplayObject* o) const {
    for (; o; o = o->parent()) 
        if (o == this) return true;
    return false;
}

namespace {

// Searches depth first: a match inside a lower child is found before a direct child that lies
// above it.
DisplayObject* findAnywhere(const Clip& c, std::string_view name) {
    for (int i = 0; i < c.numChildren(); ++i) {
        DisplayObject* o = c.getChildAt(i);
        if (o->name == name) return o;
        if (auto* inner = dynamic_cast<const Clip*>(o))
            if (DisplayObject* r = findAnywhere(*inner, name)) return r;
    }
    return nullptr;
}

}  // namespace

// "a/b" follows direct children by name from this clip, "//a/b" first looks for a at any depth and
// then for b directly in it, and an empty path gives the clip itself. A trailing slash or an empty
// part gives null.
DisplayObject* Clip::find(std::string_view path) const {
    if (!path.empty() && path.back() == '/') return nullptr;
    DisplayObject* o = const_cast<Clip*>(this);
    if (path.rfind("//", 0) == 0) {
        path.remove_prefix(2);
        size_t slash = path.find('/');
        std::string_view first = path.substr(0, slash);
        if (first.empty()) return nullptr;
        o = findAnywhere(*this, first);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    while (o && !path.empty()) {
        auto* c = dynamic_cast<Clip*>(o);
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        // A part remains to be looked up, so the object reached so far has to be a clip; a picture
        // in the middle of a path ends the search.
        if (!c || part.empty()) return nullptr;
        o = c->getChildByName(part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return o;
}

std::string pathOf(const DisplayObject& o) {
    const Stage* stage = o.stage();
    // The stage's first child is taken as the root, and paths inside it are written without a
    // prefix.
    const Clip* root = stage && stage->numChildren() ? dynamic_cast<const Clip*>(stage->getChildAt(0)) : nullptr;
    if (&o == stage) return "stage";
    if (&o == root) return "root";
    std::string path = o.name;
    const DisplayObject* top = &o;
    // Stops below the root or the stage, leaving `top` as the outermost object named in the path.
    // Thus b in a gives "a/b" under the root, "stage/a/b" when a lies directly on the stage, and
    // "off-stage a/b" in a detached tree whose top is a.
    for (const Clip* p = o.parent(); p && p != root && p != stage; p = p->parent()) {
        path = p->name + "/" + path;
        top = p;
    }
    if (!stage) return "off-stage " + path;
    return top->parent() == root ? path : "stage/" + path;
}

bool Clip::invoke(std::string_view n) {
    auto it = operations_.find(n);
    if (it == operations_.end()) return false;
    auto keep = weak_from_this().lock();
    // Copied, and the clip kept alive, because the operation may replace its own entry or remove
    // the clip. The result is false just when no operation has that name.
    auto op = it->second;
    op();
    return true;
}


bool Clip::hitTestShape(Point p) const {
    for (auto& c : children_)
        if (c->visible() && c->hitTestShape(p)) return true;
    return false;
}

Rect Clip::contentBounds(const DisplayObject* space) const {
    Rect r;
    for (auto& c : children_)
        if (c->visible()) r = r.united(c->contentBounds(space));
    // With nothing to measure, the result is a box of no size at the clip's own origin, so callers
    // still get its position.
    if (r.empty()) {
        Point o = localToGlobal({0, 0});
        if (space) o = space->globalToLocal(o);
        return {o.x, o.y, 0, 0};
    }
    return r;
}

// Gives a box in the clip's own space, computed again only after markBoxesStale() has marked it.
DisplayObject::HitBox Clip::hitBox() const {
    if (!boxStale_) return hitBox_;
    HitBox r;
    for (auto& c : children_) {
        if (!c->visible()) continue;
        // A tilted or distant child is mapped with a perspective that depends on the stage, which
        // no matrix or cached box can express, so the whole clip counts as unbounded.
        if (!flat(*c)) {
            r.unbounded = true;
            break;
        }
        HitBox b = c->hitBox();
        if (b.unbounded) {
            r.unbounded = true;
            break;
        }
        if (b.box.empty()) continue;
        Matrix m = c->localMatrix();
        // All four corners are needed because a rotation can make any of them the outermost. For a
        // box from 0 to 10, scale 2 and x 5 give 5 to 25.
        Point k[4] = {m.apply({b.box.x, b.box.y}), m.apply({b.box.right(), b.box.y}),
                      m.apply({b.box.right(), b.box.bottom()}), m.apply({b.box.x, b.box.bottom()})};
        r.box = r.box.united(Rect::fromPoints(k, 4));
    }
    hitBox_ = r;
    boxStale_ = false;
    return r;
}

void Clip::advanceTree() {
    if (children_.empty()) {
        // A playing clip goes back to frame 1 after its last. Clips of one frame are left out, or
        // their action would run again at each step.
        if (playing_ && totalFrames() > 1 && jumpedInPass_ != g_pass)
            enterFrame(frame_ < totalFrames() ? frame_ + 1 : 1, false);
        return;
    }
    // The children as they were before this step, in a buffer kept per tree depth so that a
    // frame allocates nothing once the tree has been walked (a deque keeps the buffers in place).
    thread_local std::deque<std::vector<std::shared_ptr<DisplayObject>>> snapshots;
    thread_local size_t depth = 0;
    if (snapshots.size() <= depth) snapshots.emplace_back();
    auto& before = snapshots[depth];
    // The copied references keep children alive while actions remove them. Children made by the
    // frame change below are not in this list and so are not advanced until the next step.
    before.assign(children_.begin(), children_.end());
    struct Level {
        size_t& d;
        explicit Level(size_t& v) : d(++v) {}
        // Restores the depth when the function is left, by an exception too, so the next walk
        // starts with the right buffer.
        ~Level() { --d; }
    } level(depth);
    // The clip moves before its children, so one whose span ends with this frame is detached first
    // and then skipped by the parent check below.
    if (playing_ && totalFrames() > 1 && jumpedInPass_ != g_pass)
        enterFrame(frame_ < totalFrames() ? frame_ + 1 : 1, false);
    for (auto& c : before) {
        if (c->parent_ != this) continue;
        if (auto* cl = dynamic_cast<Clip*>(c.get())) cl->advanceTree();
    }
    // Drops the references now; otherwise a removed child would live on until the buffer is used
    // again. The vector keeps its memory.
    before.clear();
}

void Clip::beginPass() {
    // A new number makes the jumps recorded in earlier steps count no longer, without visiting the
    // clips.
    ++g_pass;
    g_inPass = true;
}
// The number stays as it is: jumps and new clips after this point are not recorded, so the next
// step advances them.
void Clip::endPass() { g_inPass = false; }

}  // namespace plat
