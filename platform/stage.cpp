#include "stage.h"

#include <algorithm>
#include <cmath>

#include "audio.h"

namespace plat {

namespace {
Stage* g_current = nullptr;
}

Stage* Stage::current() { return g_current; }
void Stage::setCurrent(Stage* s) { g_current = s; }

Stage::Stage(int width, int height, double fps) : width_(width), height_(height), fps_(fps) {
    name = "stage";
    perspective.stageWidth = width;
    if (!g_current) g_current = this;
}

Stage::~Stage() {
    if (g_current == this) g_current = nullptr;
}

void Stage::frame() {
    ++frames_;
    // The simulated clock counts whole frames, so that N seconds are exactly N*fps frames.
    timers_.setNowUs(clock_ ? clock_() : int64_t(double(frames_) * 1'000'000.0 / fps_ + 0.5));
    Clip::beginPass();
    advanceTree();
    Clip::endPass();
    ticks_.dispatch();
    timers_.deliver();
    deliverCompletions();
}

ListenerKey Stage::addTick(std::function<void()> fn) {
    auto k = ListenerKey::next();
    ticks_.add(k, std::move(fn));
    return k;
}

bool Stage::keyDown(KeyEvent::Key key, int keyCode) {
    KeyEvent e;
    e.key = key;
    e.keyCode = keyCode;
    keys_.dispatch(e);
    return e.defaultPrevented;
}

void Stage::deactivate() {
    // Fingers still down now will not be seen lifting: the things they hold are let go first,
    // so that the listeners find them at rest.
    std::vector<int> down;
    for (auto& [id, t] : touches_) down.push_back(id);
    for (int id : down) endLostTouch(id);
    deactivate_.dispatch();
}

void Stage::post(std::function<void()> completion) {
    std::lock_guard lock(postMutex_);
    posted_.push_back(std::move(completion));
}

void Stage::deliverCompletions() {
    std::deque<std::function<void()>> now;
    {
        std::lock_guard lock(postMutex_);
        now.swap(posted_);
    }
    for (auto& f : now) f();
}

// ---------------------------------------------------------------- hit tests

namespace {
// Topmost visible, touchable leaf under p; `skip(o)` leaves out o and everything inside it.
// `local` is p in c's own space, carried down so that a branch whose box does not hold the
// point is passed over without a look inside; a leaf in reach gets the exact shape test.
template <class Skip>
DisplayObject* hitIn(const Clip* c, Point p, Point local, const Skip& skip, long& visits) {
    // A margin of a unit keeps rounding at a box's edge from passing over a hit.
    auto inBox = [](const DisplayObject::HitBox& b, Point q) {
        return b.unbounded || (!b.box.empty() && q.x >= b.box.x - 1 && q.x <= b.box.right() + 1 &&
                               q.y >= b.box.y - 1 && q.y <= b.box.bottom() + 1);
    };
    for (int i = c->numChildren() - 1; i >= 0; --i) {
        DisplayObject* o = c->getChildAt(i);
        ++visits;
        if (!o->visible() || !o->touchable || skip(o)) continue;
        // A flattened object (scale 0) covers no area.
        if (o->scaleX() == 0 || o->scaleY() == 0) continue;
        Point q = o->mapFromParent(local);
        if (!inBox(o->hitBox(), q)) continue;
        if (auto* cl = dynamic_cast<const Clip*>(o)) {
            if (DisplayObject* r = hitIn(cl, p, q, skip, visits)) return r;
        } else if (o->hitTestShape(p)) {
            return o;
        }
    }
    return nullptr;
}
}  // namespace

DisplayObject* Stage::hitTest(Point p, const DisplayObject* exclude) const {
    return hitIn(this, p, p, [exclude](const DisplayObject* o) { return o == exclude; }, hitVisits_);
}

DisplayObject* Stage::hitTestBelowDrags(Point p) const {
    return hitIn(this, p, p, [this](const DisplayObject* o) { return isDragged(o); }, hitVisits_);
}

DisplayObject* Stage::touchTargetAt(Point p, const DisplayObject* exclude) const {
    DisplayObject* leaf = hitTest(p, exclude);
    if (!leaf) return nullptr;
    DisplayObject* target = dynamic_cast<Clip*>(leaf) ? leaf : leaf->parent();
    // A clip that takes touches as one block is the target for everything inside it.
    for (DisplayObject* o = target; o; o = o->parent())
        if (!o->touchChildren && o != target) target = o;
    return target;
}

DisplayObject* Stage::draggedBy(int id) const {
    auto it = drags_.find(id);
    if (it == drags_.end()) return nullptr;
    return it->second.obj.lock().get();
}

bool Stage::isDragged(const DisplayObject* o) const {
    for (auto& [id, d] : drags_)
        if (d.obj.lock().get() == o) return true;
    return false;
}

// ---------------------------------------------------------------- drags

void Stage::beginDrag(DisplayObject* o, int id, bool lockCenter) {
    Point p = pointer_;
    auto t = touches_.find(id);
    if (t != touches_.end()) p = t->second.last;
    Drag d;
    d.obj = o->weak_from_this();
    d.lockCenter = lockCenter;
    Point local = o->parent() ? o->parent()->globalToLocal(p) : p;
    d.offset = {o->x() - local.x, o->y() - local.y};
    // One object follows one touch point at a time.
    for (auto it = drags_.begin(); it != drags_.end();)
        it = it->second.obj.lock().get() == o ? drags_.erase(it) : std::next(it);
    drags_[id] = d;
    // Forget the points of objects that are gone.
    for (auto it = dragPoints_.begin(); it != dragPoints_.end();)
        it = it->second.obj.expired() ? dragPoints_.erase(it) : std::next(it);
    setDragPoint(o, p);
    if (lockCenter) moveDragged(id, p);
}

void Stage::setDragPoint(DisplayObject* o, Point p) {
    dragPoints_[o] = DragPoint{o->weak_from_this(), p};
}

DisplayObject* Stage::dropTargetOf(const DisplayObject* o) const {
    auto it = dragPoints_.find(o);
    if (it == dragPoints_.end() || it->second.obj.expired()) return nullptr;
    return hitTest(it->second.point, o);
}

void Stage::endDrag(DisplayObject* o, int id) {
    auto it = drags_.find(id);
    if (it != drags_.end() && it->second.obj.lock().get() == o) drags_.erase(it);
}

void Stage::moveDragged(int id, Point p) {
    auto it = drags_.find(id);
    if (it == drags_.end()) return;
    auto o = it->second.obj.lock();
    if (!o) {
        drags_.erase(it);
        return;
    }
    auto place = [&](Point at) {
        Point local = o->parent() ? o->parent()->globalToLocal(at) : at;
        if (!it->second.lockCenter) local = {local.x + it->second.offset.x, local.y + it->second.offset.y};
        o->setX(local.x);
        o->setY(local.y);
    };
    place(p);
    // Keep the middle of the object on the stage, so that at least half its width and half
    // its height show: a thing dropped mostly off screen is lost to a child.
    Rect b = o->getBounds();
    if (b.w > 0 && b.h > 0) {
        auto shift = [](double mid, double room) { return mid < 0 ? -mid : mid > room ? room - mid : 0.0; };
        Point moved{p.x + shift(b.x + b.w / 2, width_), p.y + shift(b.y + b.h / 2, height_)};
        if (moved.x != p.x || moved.y != p.y) {
            place(moved);
            p = moved;
        }
    }
    // Then out from under the corner buttons: of the four ways out, the shortest that keeps
    // the middle on the stage (the buttons sit in corners, so one always does).
    keepOff_.erase(std::remove_if(keepOff_.begin(), keepOff_.end(), [](auto& w) { return w.expired(); }),
                   keepOff_.end());
    for (auto& w : keepOff_) {
        auto k = w.lock();
        if (!k || k.get() == o.get() || k->stage() != this || !k->isShown()) continue;
        Rect kb = k->getBounds();
        b = boundsWithFollowers(*o);
        if (!(b.w > 0 && b.h > 0 && b.x < kb.right() && kb.x < b.right() && b.y < kb.bottom() && kb.y < b.bottom()))
            continue;
        constexpr double kGap = 2;  // px left between the thing and the button
        Point ways[4] = {{kb.x - b.right() - kGap, 0}, {kb.right() - b.x + kGap, 0},
                         {0, kb.y - b.bottom() - kGap}, {0, kb.bottom() - b.y + kGap}};
        const Point* best = nullptr;
        for (const Point& d : ways) {
            double mx = b.x + b.w / 2 + d.x, my = b.y + b.h / 2 + d.y;
            if (mx < 0 || mx > width_ || my < 0 || my > height_) continue;
            if (!best || std::abs(d.x) + std::abs(d.y) < std::abs(best->x) + std::abs(best->y)) best = &d;
        }
        if (!best) continue;
        p = {p.x + best->x, p.y + best->y};
        place(p);
    }
    setDragPoint(o.get(), p);
}

Rect Stage::boundsWithFollowers(DisplayObject& o) {
    Rect b = o.getBounds();
    alongs_.erase(std::remove_if(alongs_.begin(), alongs_.end(),
                                 [](auto& a) { return a.first.expired() || a.second.expired(); }),
                  alongs_.end());
    for (auto& [leader, follower] : alongs_) {
        auto f = follower.lock();
        if (leader.lock().get() != &o || !f->isShown() || f->parent() != o.parent()) continue;
        Rect fb = f->getBounds();
        if (fb.w <= 0 || fb.h <= 0) continue;
        // Where it will be: moved by what still parts it from the leader's place.
        Point to = o.parent() ? o.parent()->localToGlobal({o.x(), o.y()}) : Point{o.x(), o.y()};
        Point from = f->parent() ? f->parent()->localToGlobal({f->x(), f->y()}) : Point{f->x(), f->y()};
        fb.x += to.x - from.x, fb.y += to.y - from.y;
        b = b.united(fb);
    }
    return b;
}

void Stage::dragAlong(DisplayObject& leader, DisplayObject& follower) {
    for (auto& [l, f] : alongs_)
        if (l.lock().get() == &leader && f.lock().get() == &follower) return;
    alongs_.emplace_back(leader.weak_from_this(), follower.weak_from_this());
}

void Stage::keepDragsOff(DisplayObject& o) {
    for (auto& w : keepOff_)
        if (w.lock().get() == &o) return;
    keepOff_.push_back(o.weak_from_this());
}

DisplayObject* Stage::followTarget(int id, Point p) const {
    DisplayObject* hit = touchTargetAt(p);
    DisplayObject* d = draggedBy(id);
    if (!d || d->stage() != this) return hit;
    if (auto* c = dynamic_cast<Clip*>(d); c && hit && c->contains(hit)) return hit;
    return d;
}

// ---------------------------------------------------------------- touches

void Stage::dispatchTouch(EventType t, int id, Point p, DisplayObject* target, bool primary) {
    if (!target) target = this;
    // Hold the whole chain alive: handlers may remove any of it.
    std::vector<std::shared_ptr<DisplayObject>> chain;
    for (DisplayObject* o = target; o; o = o->parent()) {
        auto s = o->weak_from_this().lock();
        if (s) chain.push_back(std::move(s));
    }
    TouchEvent e;
    e.type = t;
    e.touchPointID = id;
    e.isPrimaryTouchPoint = primary;
    e.stageX = p.x, e.stageY = p.y;
    e.target = target;
    const AnswerScope answering;
    for (auto& o : chain) {
        e.currentTarget = o.get();
        o->dispatch(e);
        if (e.propagationStopped) break;
    }
}

void Stage::touchBegin(int id, double x, double y) {
    endLostTouch(id);
    lostLifts_.erase(id);
    Point p{x, y};
    bool primary = touches_.empty();
    DisplayObject* target = touchTargetAt(p);
    TouchState st;
    st.beganOn = target ? target->weak_from_this() : weak_from_this();
    st.primary = primary;
    st.last = p;
    touches_[id] = st;
    if (primary) pointer_ = p;
    auto keep = target ? target->weak_from_this().lock() : nullptr;
    dispatchTouch(EventType::TouchBegin, id, p, target, primary);
    // The mouse-down of the same finger goes to the same object, even if the touch handler
    // hid it: what a touch reveals must not take that touch too.
    if (primary) dispatchTouch(EventType::MouseDown, id, p, target, primary);
}

void Stage::touchMove(int id, double x, double y) {
    if (lostLifts_.count(id)) return;
    Point p{x, y};
    auto it = touches_.find(id);
    bool primary = it != touches_.end() && it->second.primary;
    if (it != touches_.end()) it->second.last = p;
    if (primary || touches_.empty()) pointer_ = p;
    moveDragged(id, p);
    dispatchTouch(EventType::TouchMove, id, p, followTarget(id, p), primary);
}

void Stage::touchEnd(int id, double x, double y) {
    // The lift of a touch already ended for a lost lift is not a second one.
    if (lostLifts_.erase(id)) return;
    finishTouch(id, {x, y}, true);
}

void Stage::endLostTouch(int id) {
    auto it = touches_.find(id);
    // A touch whose end is being delivered (a handler deactivating, say) ends once.
    if (it == touches_.end() || it->second.ending) return;
    finishTouch(id, it->second.last, false);
    lostLifts_.insert(id);
}

void Stage::finishTouch(int id, Point p, bool lifted) {
    auto it = touches_.find(id);
    TouchState st;
    if (it != touches_.end()) st = it->second;
    st.last = p;
    if (it != touches_.end()) {
        it->second.last = p;
        it->second.ending = true;
    }
    if (st.primary) pointer_ = p;
    moveDragged(id, p);
    DisplayObject* target = followTarget(id, p);
    auto keep = target ? target->weak_from_this().lock() : nullptr;
    auto began = st.beganOn.lock();
    // Every event of this finger's lifting goes to the object it drags, else to the object
    // under it when it lifted; a tap and a click need that to be the object the touch began on,
    // and a finger really lifting.
    bool same = lifted && began && began.get() == (target ? target : this);
    dispatchTouch(EventType::TouchEnd, id, p, target, st.primary);
    if (same) dispatchTouch(EventType::TouchTap, id, p, target, st.primary);
    if (st.primary) {
        dispatchTouch(EventType::MouseUp, id, p, target, true);
        if (same) dispatchTouch(EventType::Click, id, p, target, true);
    }
    touches_.erase(id);
    drags_.erase(id);
}

DisplayObject* Stage::find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (path.empty() || path.back() == '/') return nullptr;
    if (path.rfind("//", 0) == 0) return Clip::find(path);
    auto* root = numChildren() ? dynamic_cast<Clip*>(getChildAt(0)) : nullptr;
    const Clip* from = first == "stage" ? this : root;
    if (!from) return nullptr;
    if (first == "stage" || first == "root") return from->Clip::find(rest);
    return from->Clip::find(path);
}

}  // namespace plat
