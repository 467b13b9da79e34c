// The stage: root of the display tree, the frame loop, input dispatch and services.
//
// One frame of the stage (Stage::frame), in this order:
//   1. advance every playing clip by one frame, parents before children, in display
//      order, running the actions of the frames entered;
//   2. run the per-frame callbacks (ticks) in registration order, so a tick sees the
//      frames just entered;
//   3. deliver due timer events and completions;
//   4. deliver queued completions of background work (loads, web requests);
// after which the caller renders. A clip sent to a frame by code during step 1, or made
// during it, is not advanced again in that step; a touch that starts a clip takes effect on
// the clip's next frame, which the following tick sees. Touch and key events are delivered between frames.
// Everything runs on one thread; background work only posts to the completion queue.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "display.h"
#include "events.h"
#include "geom.h"
#include "timer.h"

namespace plat {

class Stage : public Clip {
public:
    explicit Stage(int width = 1024, int height = 768, double fps = 30);
    ~Stage() override;

    int stageWidth() const { return width_; }
    int stageHeight() const { return height_; }
    double frameRate() const { return fps_; }
    Perspective perspective;
    uint32_t backgroundColor = 0xFFFFFF;
    // Whether a frame waits for background loads started before it, so that they complete in
    // that frame: the same input then always gives the same output (the runner, tests). The
    // application's frames never wait; a load completes with the first frame after it ends.
    bool waitForLoads = false;

    // Runs one frame (steps 1 to 4 above) and advances the clock by one frame.
    void frame();
    long frameCount() const { return frames_; }

    // Per-frame callbacks (ticks), keyed by owner and member function; owner held weakly.
    template <class T>
    void addTick(T* owner, void (T::*fn)()) {
        ticks_.add(ListenerKey::of(owner, fn), bindMember(owner, fn));
    }
    template <class T>
    void removeTick(T* owner, void (T::*fn)()) {
        ticks_.remove(ListenerKey::of(owner, fn));
    }
    template <class T>
    bool hasTick(T* owner, void (T::*fn)()) const {
        return ticks_.has(ListenerKey::of(owner, fn));
    }
    ListenerKey addTick(std::function<void()> fn);
    void removeTick(const ListenerKey& k) { ticks_.remove(k); }

    // Key presses (Back) and deactivation.
    template <class T>
    void addKeyListener(T* owner, void (T::*fn)(KeyEvent&)) {
        keys_.add(ListenerKey::of(owner, fn), bindMember(owner, fn));
    }
    template <class T>
    void removeKeyListener(T* owner, void (T::*fn)(KeyEvent&)) {
        keys_.remove(ListenerKey::of(owner, fn));
    }
    template <class T>
    void addDeactivateListener(T* owner, void (T::*fn)()) {
        deactivate_.add(ListenerKey::of(owner, fn), bindMember(owner, fn));
    }
    // Returns whether the key's default action was cancelled.
    bool keyDown(KeyEvent::Key key, int keyCode = 0);
    // Ends every touch still down (see touchBegin), then tells the deactivation listeners.
    void deactivate();

    // Touch input, stage coordinates. The first point down while none is down is the
    // primary point, which also raises mouse-down, mouse-up and click.
    // Touch screens lose lifts: a touch still down when its id begins again, or when the
    // application is deactivated, is ended where it last was (touch end and mouse-up, never a
    // tap or click); the late moves and lift of a touch ended so are not delivered.
    void touchBegin(int id, double x, double y);
    void touchMove(int id, double x, double y);
    void touchEnd(int id, double x, double y);
    // Topmost touchable object under a stage point (a picture or other leaf), skipping
    // `exclude` and its children; null if none.
    DisplayObject* hitTest(Point p, const DisplayObject* exclude = nullptr) const;
    // The same, leaving out every object being dragged and its children.
    DisplayObject* hitTestBelowDrags(Point p) const;
    // Objects looked at by the hit tests so far: a miss looks inside only the branches whose
    // box holds the point.
    long hitTestVisits() const { return hitVisits_; }
    // The clip that receives a touch at p: the innermost clip around the hit leaf.
    DisplayObject* touchTargetAt(Point p, const DisplayObject* exclude = nullptr) const;
    double mouseX() const { return pointer_.x; }
    double mouseY() const { return pointer_.y; }
    // How many touch points are down now.
    int touchesDown() const { return int(touches_.size()); }
    // Whether touch point `id` is down, and where it last was.
    bool touchIsDown(int id, Point* at = nullptr) const {
        auto it = touches_.find(id);
        if (it != touches_.end() && at) *at = it->second.last;
        return it != touches_.end();
    }
    // The object dragged by a touch point, if any.
    DisplayObject* draggedBy(int id) const;
    bool isDragged(const DisplayObject* o) const;

    // Drags (used by DisplayObject::startTouchDrag). While a touch point drags an object,
    // that point's moves and end go to the object wherever the finger is, and the middle of
    // the object's bounds is kept on the stage, so that it can always be seen and grabbed again.
    void beginDrag(DisplayObject* o, int id, bool lockCenter);
    // Nothing dragged comes to rest under `o` while it is shown on this stage (a corner
    // button a child must always be able to press, and under which a thing would be lost):
    // the dragged object is pushed clear of o's bounds, the shorter way that keeps it on the
    // stage. Held weakly.
    void keepDragsOff(DisplayObject& o);
    // `follower` is drawn where `leader` is (it takes the leader's x and y, in the same parent):
    // while the leader is dragged, the follower is kept from under those buttons with it.
    // Both held weakly; telling it again changes nothing.
    void dragAlong(DisplayObject& leader, DisplayObject& follower);
    void endDrag(DisplayObject* o, int id);
    // The topmost touchable object under the point where `o` was last dragged to (the
    // finger's point, shifted as far as keeping `o` on the stage moved it), leaving out `o`
    // and its children; null if `o` was never dragged on this stage.
    DisplayObject* dropTargetOf(const DisplayObject* o) const;

    // Background work posts its completion here (from any thread); delivered on the frame
    // thread at the end of the next frame. The completion runs as given: wrap it in
    // guarded(clip, fn) so that it is dropped if its clip is gone by then.
    void post(std::function<void()> completion);
    // Delivers queued completions now (also done by frame()).
    void deliverCompletions();

    // The clock: simulated (advanced by frame) unless a real time source is set.
    TimerService& timers() { return timers_; }
    // A real time source in microseconds, read at the start of each frame; null restores the
    // simulated clock (frame count / frame rate).
    void setClock(std::function<int64_t()> nowUs) { clock_ = std::move(nowUs); }

    // The object at a path as the runner and the tests write it: "stage", "root" (the main
    // timeline, the stage's first child), "A/B" from the main timeline ("root/A/B" and
    // "stage/root/A/B" say the same), "//A/B" with A anywhere on the stage. Null if absent.
    DisplayObject* find(std::string_view path) const;

    // The main timeline will show `rootFrame` soon (a transition has begun): whoever keeps
    // pictures in memory (the window's renderer) makes that frame's now.
    void announceRootFrame(int rootFrame) const {
        if (announcer_) announcer_(rootFrame);
    }
    void setRootFrameAnnouncer(std::function<void(int)> fn) { announcer_ = std::move(fn); }
    // Whether everything the main timeline's `rootFrame` shows as it comes in can be drawn now,
    // as whoever keeps the pictures (the window's renderer) answers; always with none, so that a
    // stage without a window runs as it always did.
    bool rootFrameReady(int rootFrame) const { return !readiness_ || readiness_(rootFrame); }
    void setRootFrameReadiness(std::function<bool(int)> fn) { readiness_ = std::move(fn); }

    // The stage in use by the application (set by whoever creates it).
    static Stage* current();
    static void setCurrent(Stage* s);

private:
    struct Drag {
        std::weak_ptr<DisplayObject> obj;
        bool lockCenter = false;
        Point offset;  // object position minus touch point, in the parent's space
    };
    // Where an object was last dragged to, kept after its drag ends for its drop target.
    struct DragPoint {
        std::weak_ptr<const DisplayObject> obj;  // tells a live object from a reused address
        Point point;
    };
    struct TouchState {
        std::weak_ptr<DisplayObject> beganOn;
        bool primary = false;
        Point last;
        bool ending = false;  // its end is being delivered
    };
    void moveDragged(int id, Point p);
    void setDragPoint(DisplayObject* o, Point p);
    // The target of a touch point's move or end at p: the object it drags, if any and
    // still on this stage, unless the finger is on that object anyway.
    DisplayObject* followTarget(int id, Point p) const;
    void dispatchTouch(EventType t, int id, Point p, DisplayObject* target, bool primary);
    // The lifting of touch `id` at p; `lifted` is false for a touch whose lift was lost.
    void finishTouch(int id, Point p, bool lifted);
    // Ends touch `id` where it last was, if it is still down.
    void endLostTouch(int id);

    int width_, height_;
    double fps_;
    long frames_ = 0;
    ListenerList<> ticks_;
    ListenerList<KeyEvent&> keys_;
    ListenerList<> deactivate_;
    std::map<int, Drag> drags_;
    std::map<int, TouchState> touches_;
    // Touches ended for a lost lift, whose own moves and lift may still come.
    std::set<int> lostLifts_;
    std::map<const DisplayObject*, DragPoint> dragPoints_;
    std::vector<std::weak_ptr<DisplayObject>> keepOff_;
    std::vector<std::pair<std::weak_ptr<DisplayObject>, std::weak_ptr<DisplayObject>>> alongs_;
    // The stage box of o with what follows it, where they will stand once the followers move.
    Rect boundsWithFollowers(DisplayObject& o);
    Point pointer_;
    TimerService timers_;
    std::function<int64_t()> clock_;
    std::function<void(int)> announcer_;
    std::function<bool(int)> readiness_;
    mutable long hitVisits_ = 0;
    std::mutex postMutex_;
    std::deque<std::function<void()>> posted_;
};

}  // namespace plat
