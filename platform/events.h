// Touch, mouse and key events, and listener lists that tolerate changes during dispatch.
#pragma once
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

class DisplayObject;

enum class EventType { TouchBegin, TouchMove, TouchEnd, TouchTap, MouseDown, MouseUp, Click };
const char* eventTypeName(EventType t);

struct TouchEvent {
    EventType type = EventType::TouchBegin;
    int touchPointID = 0;
    bool isPrimaryTouchPoint = false;
    double stageX = 0, stageY = 0;
    DisplayObject* target = nullptr;         // innermost clip hit
    DisplayObject* currentTarget = nullptr;  // object whose handler runs
    bool propagationStopped = false;
    void stopPropagation() { propagationStopped = true; }
};

// Identity of a listener: an owner object and its member function, or a numbered handle.
struct ListenerKey {
    const void* owner = nullptr;
    std::string member;  // bytes of the member-function pointer
    long handle = 0;     // for lambdas: a unique number
    bool operator==(const ListenerKey&) const = default;

    template <class T, class F>
    static ListenerKey of(const T* owner, F member) {
        ListenerKey k;
        k.owner = owner;
        k.member.assign(reinterpret_cast<const char*>(&member), sizeof(member));
        return k;
    }
    static ListenerKey next();
};

// A list of listeners with a given signature. Adding an existing key is a no-op; removing
// during dispatch is safe (the removed listener is not called any more in that dispatch).
template <class... Args>
class ListenerList {
public:
    using Fn = std::function<void(Args...)>;
    void add(ListenerKey key, Fn fn) {
        for (auto& l : items_)
            if (!l->removed && l->key == key) return;
        items_.push_back(std::make_shared<Item>(Item{std::move(key), std::move(fn), false}));
    }
    void remove(const ListenerKey& key) {
        for (auto it = items_.begin(); it != items_.end(); ++it)
            if ((*it)->key == key) {
                (*it)->removed = true;
                items_.erase(it);
                return;
            }
    }
    bool has(const ListenerKey& key) const {
        for (auto& l : items_)
            if (l->key == key) return true;
        return false;
    }
    bool empty() const { return items_.empty(); }
    size_t size() const { return items_.size(); }
    void clear() {
        for (auto& l : items_) l->removed = true;
        items_.clear();
    }
    // Calls a snapshot of the listeners in registration order.
    void dispatch(Args... args) {
        if (items_.empty()) return;
        auto snapshot = items_;
        for (auto& l : snapshot)
            if (!l->removed) l->fn(args...);
    }

private:
    struct Item {
        ListenerKey key;
        Fn fn;
        bool removed;
    };
    std::vector<std::shared_ptr<Item>> items_;
};

struct KeyEvent {
    enum Key { Back, Other };
    Key key = Other;
    int keyCode = 0;
    bool defaultPrevented = false;
    void preventDefault() { defaultPrevented = true; }
};

}  // namespace plat
