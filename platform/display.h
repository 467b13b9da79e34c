// The display tree: objects with transforms, leaf pictures, and timeline clips.
//
// Lifetime: parents own their children through shared_ptr; parent links are plain
// back-pointers cleared on removal. Listeners registered with an owner hold only a
// weak reference to it, so a handler, timer or queued completion never calls into a
// destroyed object: it is skipped instead.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "events.h"
#include "geom.h"
#include "properties.h"

namespace plat {

class Clip;
class Stage;
class Library;
struct PictureAsset;

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
public:
    // Expires when the object is destroyed; listeners check it before calling in.
    std::weak_ptr<const void> lifeToken() const { return life_; }

    DisplayObject();
    virtual ~DisplayObject();
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    std::string name;
    Clip* parent() const { return parent_; }
    Stage* stage() const;
    // The main timeline this object lives under (the stage's first child), or null.
    Clip* root() const;

    // Transform. Setting a property from code takes it away from the timeline for good.
    double x() const { return x_; }
    double y() const { return y_; }
    double rotation() const { return rotation_; }
    double scaleX() const { return scaleX_; }
    double scaleY() const { return scaleY_; }
    double alpha() const { return alpha_; }
    bool visible() const { return visible_; }
    void setX(double v) { x_ = v, own(kX); }
    void setY(double v) { y_ = v, own(kY); }
    void setRotation(double v);
    void setScaleX(double v) { scaleX_ = v, own(kScaleX); }
    void setScaleY(double v) { scaleY_ = v, own(kScaleY); }
    void setAlpha(double v) { alpha_ = v, own(kAlpha); }
    void setVisible(bool v) { visible_ = v, own(kVisible); }
    const std::optional<Placement3D>& placement3D() const { return p3d_; }
    void setPlacement3D(std::optional<Placement3D> p) { p3d_ = p, own(kP3D); }
    // Colour transform and filters are copied on assignment.
    const ColorTransform& colorTransform() const { return color_; }
    void setColorTransform(const ColorTransform& c) { color_ = c, own(kColor); }
    const std::vector<ColorMatrixFilter>& filters() const { return filters_; }
    void setFilters(std::vector<ColorMatrixFilter> f) { filters_ = std::move(f); }

    // Touchability: an object that is not touchable is skipped by touch hit tests and drop
    // targets; touchChildren=false makes a clip take touches as one block.
    bool touchable = true;
    bool touchChildren = true;
    // Kept above what code brings to the front: Clip::addChild puts other children below the
    // lowest such sibling, so that a dragged thing never covers a button like the way home.
    bool staysOnTop = false;

    // Transform from this object's space to its parent's (2D part only).
    Matrix localMatrix() const;
    // Maps a point of this object's space to stage coordinates (3D placements projected).
    Point localToGlobal(Point p) const;
    Point globalToLocal(Point p) const;
    // Bounds of the content in the space of `space` (null = stage).
    Rect getBounds(const DisplayObject* space = nullptr) const;
    // Overlap of the two objects' bounding boxes on the stage.
    bool hitTestObject(const DisplayObject& other) const;
    // Whether the stage point lies on the object's drawn shape (opaque pixels).
    virtual bool hitTestShape(Point stagePt) const = 0;
    // Whether this object and all its ancestors are visible.
    bool isShown() const;

    // Touch handlers. A keyed listener (owner + member function) holds the owner weakly.
    template <class T>
    void addEventListener(EventType t, T* owner, void (T::*fn)(TouchEvent&)) {
        listeners(t).add(ListenerKey::of(owner, fn), bindMember(owner, fn));
    }
    template <class T>
    void removeEventListener(EventType t, T* owner, void (T::*fn)(TouchEvent&)) {
        listeners(t).remove(ListenerKey::of(owner, fn));
    }
    template <class T>
    bool hasEventListener(EventType t, T* owner, void (T::*fn)(TouchEvent&)) {
        return listeners(t).has(ListenerKey::of(owner, fn));
    }
    // A handler by lambda; returns the key to remove it with.
    ListenerKey on(EventType t, std::function<void(TouchEvent&)> fn);
    void off(EventType t, const ListenerKey& key) { listeners(t).remove(key); }
    bool hasListeners(EventType t) const;
    void dispatch(TouchEvent& e);

    // Dragging with a touch point; the object follows the point until stopTouchDrag.
    void startTouchDrag(int touchPointID, bool lockCenter = false);
    void stopTouchDrag(int touchPointID);
    // The topmost touchable object under the point where this object was last dragged,
    // excluding this object and its children; null if none (the stage keeps that point).
    DisplayObject* dropTarget() const;

    // Properties by name (`print X.IsEmpty`): the built-in transform and timeline ones, then
    // each class's public fields, from the table of the object's class (properties.h).
    static const PropertyTable& propertyTable();
    virtual const PropertyTable& properties() const { return propertyTable(); }
    // The property's value; nullopt when the object's class has no property of that name.
    std::optional<Value> property(std::string_view name) const;
    // The same, null for an unknown name.
    Value field(std::string_view name) const { return property(name).value_or(Value{}); }

    // Internal: placement bookkeeping used by timelines.
    int placementIndex_ = -1;  // index of the timeline placement that made this object, -1 if code
    int placementDepth_ = 0;
    unsigned owned_ = 0;       // properties set from code
    enum : unsigned { kX = 1, kY = 2, kRot = 4, kScaleX = 8, kScaleY = 16, kAlpha = 32, kVisible = 64, kColor = 128, kP3D = 256 };
    void applyTimelineState(double x, double y, double rot, double sx, double sy, double alpha, bool visible,
                            const std::optional<Placement3D>& p3d);
    // Innermost-first mapping of one point through the parent chain into stage space.
    Point mapToParent(Point p) const;
    Point mapFromParent(Point p) const;
    virtual Rect contentBounds(const DisplayObject* space) const = 0;

    // The box of what touches can reach inside this object, in its own space, for hit tests
    // that skip whole branches a point is not in; `unbounded` when a 3D placement inside
    // makes the box unknowable in 2D. Kept until something inside moves, shows, hides,
    // comes or goes.
    struct HitBox {
        Rect box;
        bool unbounded = false;
    };
    virtual HitBox hitBox() const = 0;

protected:
    static constexpr unsigned kGeometry = kX | kY | kRot | kScaleX | kScaleY | kVisible | kP3D;
    void own(unsigned bit) {
        owned_ |= bit;
        if (bit & kGeometry) moved();
    }
    // This object's place or visibility changed: the boxes that held it are out of date.
    void moved();
    // Marks `from` and its ancestors; a stale box's ancestors are always stale too.
    static void markBoxesStale(DisplayObject* from);
    ListenerList<TouchEvent&>& listeners(EventType t);

private:
    friend class Clip;
    Clip* parent_ = nullptr;
    double x_ = 0, y_ = 0, rotation_ = 0, scaleX_ = 1, scaleY_ = 1, alpha_ = 1;
    bool visible_ = true;
    std::optional<Placement3D> p3d_;
    ColorTransform color_;
    std::vector<ColorMatrixFilter> filters_;
    std::unique_ptr<std::map<EventType, ListenerList<TouchEvent&>>> listeners_;
    std::shared_ptr<const void> life_;
    mutable bool boxStale_ = true;
};

// A callable for owner->*fn that does nothing once the owner is destroyed, and keeps the
// owner alive while it runs. Safe to make in the owner's constructor.
template <class T, class... A>
std::function<void(A...)> bindMember(T* owner, void (T::*fn)(A...)) {
    static_assert(std::is_base_of_v<DisplayObject, T>, "owner must be a display object");
    std::weak_ptr<const void> token = owner->lifeToken();
    return [token, owner, fn](A... a) {
        if (token.expired()) return;
        auto keep = static_cast<DisplayObject*>(owner)->weak_from_this().lock();
        (owner->*fn)(a...);
    };
}

// A callable that runs `fn` only while `owner` lives, keeping it alive while it runs: for
// completions and callbacks that may arrive after their clip is gone (loads, web requests).
template <class F>
std::function<void()> guarded(const DisplayObject* owner, F fn) {
    std::weak_ptr<const void> token = owner->lifeToken();
    return [token, owner, fn = std::move(fn)]() mutable {
        if (token.expired()) return;
        auto keep = owner->weak_from_this().lock();
        fn();
    };
}

// A placed picture (leaf drawing). Its shape for touches is the picture's opaque pixels.
class Picture : public DisplayObject {
public:
    explicit Picture(std::shared_ptr<const PictureAsset> asset);
    const std::shared_ptr<const PictureAsset>& asset() const { return asset_; }
    bool hitTestShape(Point stagePt) const override;
    Rect contentBounds(const DisplayObject* space) const override;
    HitBox hitBox() const override;

private:
    std::shared_ptr<const PictureAsset> asset_;
};

struct SymbolDef;

// A timeline container. Frames are numbered from 1.
class Clip : public DisplayObject {
public:
    // A clip of `symbol` (nullptr: an empty one-frame clip). Classes derived from Clip are
    // created through Library::create, which hands the symbol to this constructor so that
    // the first frame's children exist when the derived constructor body runs.
    Clip();
    ~Clip() override;

    int currentFrame() const { return frame_; }
    int totalFrames() const;
    // The latest label at or before the current frame ("" if none).
    std::string currentLabel() const;
    bool isPlaying() const { return playing_; }
    int frameOfLabel(std::string_view label) const;  // 0 if absent
    bool hasLabel(std::string_view label) const { return frameOfLabel(label) > 0; }
    const SymbolDef* symbol() const { return def_.get(); }
    const std::string& symbolName() const;

    void play() { playing_ = true; }
    void stop() { playing_ = false; }
    void gotoAndPlay(int frame);
    void gotoAndPlay(std::string_view label);
    void gotoAndStop(int frame);
    void gotoAndStop(std::string_view label);
    void nextFrame();
    void prevFrame();

    // One action per frame; a later call for the same frame replaces it; null removes it.
    void addFrameScript(int frame, std::function<void()> action);
    // The frames that carry an action, in order.
    std::vector<int> scriptedFrames() const;

    // Children, bottom to top.
    int numChildren() const { return int(children_.size()); }
    DisplayObject* getChildAt(int i) const;
    std::shared_ptr<DisplayObject> childPtrAt(int i) const;
    // First child with that instance name in display order, or null.
    DisplayObject* getChildByName(std::string_view n) const;
    template <class T>
    T* child(std::string_view n) const {
        return dynamic_cast<T*>(getChildByName(n));
    }
    Clip* clip(std::string_view n) const { return child<Clip>(n); }
    int getChildIndex(const DisplayObject* c) const;
    // Adding a child that is already a child brings it to the front, though below any sibling
    // that staysOnTop (unless it stays on top itself).
    DisplayObject* addChild(std::shared_ptr<DisplayObject> c);
    DisplayObject* addChildAt(std::shared_ptr<DisplayObject> c, int index);
    // Returns the removed child (kept alive for the caller), or null if not a child.
    std::shared_ptr<DisplayObject> removeChild(DisplayObject* c);
    std::shared_ptr<DisplayObject> removeChildAt(int index);
    void setChildIndex(DisplayObject* c, int index);
    bool contains(const DisplayObject* o) const;  // self or descendant

    // The object at a path of instance names below this clip: "A/B/C" (each a child of the
    // previous; "" is this clip), or "//A/B" (A the first of that name anywhere below, depth
    // first in display order). Null when any part is missing or the path ends in '/'.
    DisplayObject* find(std::string_view path) const;
    // Operations by name, for callers that know a child only by its instance name
    // (a tear-down that names what a scene may or may not have yet).
    void exposeOperation(std::string name, std::function<void()> op) { operations_[std::move(name)] = std::move(op); }
    // Runs the named operation; false if this clip has none of that name.
    bool invoke(std::string_view name);

    bool hitTestShape(Point stagePt) const override;
    Rect contentBounds(const DisplayObject* space) const override;
    HitBox hitBox() const override;

    // Frame step of the stage: advance this clip if playing, then its children (that were
    // there before this step), in display order. A clip sent to a frame by code during the
    // step, or made during it, is not advanced again in that step.
    void advanceTree();
    // Runs the first-frame actions of children made by construction (post-order), then
    // the own action of the frame it stands on. Runs once: by whoever placed the clip, or
    // at the latest when code first moves its playhead (a sibling's set-up may do that
    // before this clip's turn), so that a clip is always set up before it is moved.
    void runConstructionActions();
    bool isSetUp() const { return constructed_; }

    // Marks the start and end of the stage's frame step (see Stage::frame).
    static void beginPass();
    static void endPass();

    // The library that made this clip (null for a bare clip).
    const std::shared_ptr<const Library>& library() const { return lib_; }

private:
    friend class Library;
    void enterFrame(int f, bool byJump);
    void syncTimelineChildren(int f, std::vector<std::shared_ptr<Clip>>& made);
    void runAction(int f);
    void insertTimelineChild(std::shared_ptr<DisplayObject> c);
    void detach(size_t i);

    std::shared_ptr<const SymbolDef> def_;
    std::shared_ptr<const Library> lib_;
    int frame_ = 1;
    bool playing_ = true;
    std::map<int, std::function<void()>> actions_;
    std::vector<std::shared_ptr<DisplayObject>> children_;
    std::vector<std::shared_ptr<Clip>> pendingConstructed_;
    std::vector<char> suppressed_;  // placements removed by code while in span
    std::vector<int> runningActions_;  // frames whose actions are running, innermost last
    long jumpedInPass_ = -1;
    bool constructed_ = false;
    // True while a library-made clip's class constructor runs: jumps there only move the
    // playhead, and the frame's action runs with the set-up.
    bool constructing_ = false;
    std::map<std::string, std::function<void()>, std::less<>> operations_;
    mutable HitBox hitBox_;
};

// The path `Stage::find` reads back to the object: "root", "stage", "ACT1/Balancoire/Lapin"
// below the main timeline, "stage/A" for other children of the stage, and "off-stage A/B"
// (from its topmost ancestor) for an object that is on no stage.
std::string pathOf(const DisplayObject& o);

}  // namespace plat
