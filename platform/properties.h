// Properties by name: what the runner prints and tests read (`print ACT1/Balancoire.IsEmpty`).
//
// Every class describes itself once, in one static table of its own properties that extends
// its base class's table: the display object's built-in transform and timeline, then each
// class's public fields. A class with fields of its own declares
//     static const plat::PropertyTable& propertyTable();
//     const plat::PropertyTable& properties() const override { return propertyTable(); }
// and builds the table from pointers to its members:
//     static const plat::PropertyTable t(&Clip::propertyTable(), {{"IsEmpty", &Ride::IsEmpty}});
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "geom.h"

namespace plat {

class DisplayObject;
class Timer;

// A display object a field refers to; printed as its path, null once it is gone.
struct ObjectRef {
    std::weak_ptr<const DisplayObject> object;
    bool operator==(const ObjectRef& o) const { return object.lock() == o.object.lock(); }
};
using ObjectList = std::vector<ObjectRef>;

// A value read by name: null, boolean, number, text, colour transform, a display object or a
// list of them.
using Value = std::variant<std::monostate, bool, double, std::string, ColorTransform, ObjectRef, ObjectList>;

// Values of the member types the toy's classes use.
inline Value toValue(bool v) { return v; }
inline Value toValue(int v) { return double(v); }
inline Value toValue(double v) { return v; }
inline Value toValue(const std::string& v) { return v; }
inline Value toValue(const ColorTransform& v) { return v; }
Value toValue(const DisplayObject* o);
// A timer prints as its state: "running 3/15" (runs done of its repeats), "stopped 0/15".
Value toValue(const std::shared_ptr<Timer>& t);
template <class T>
    requires std::is_base_of_v<DisplayObject, T>
Value toValue(const std::shared_ptr<T>& p) {
    return toValue(static_cast<const DisplayObject*>(p.get()));
}
template <class T>
    requires std::is_base_of_v<DisplayObject, T>
Value toValue(const std::weak_ptr<T>& p) {
    return toValue(static_cast<const DisplayObject*>(p.lock().get()));
}
template <class T>
Value toValue(const std::vector<std::weak_ptr<T>>& list) {
    ObjectList out;
    for (auto& w : list) out.push_back(ObjectRef{w});
    return out;
}

class PropertyTable {
public:
    using Getter = std::function<Value(const DisplayObject&)>;
    struct Property {
        std::string name;
        Getter get;
        Property(std::string n, Getter g) : name(std::move(n)), get(std::move(g)) {}
        // A public field, read through a pointer to the member.
        template <class T, class M>
            requires std::is_member_object_pointer_v<M T::*>
        Property(std::string n, M T::*member)
            : name(std::move(n)),
              get([member](const DisplayObject& o) { return toValue(static_cast<const T&>(o).*member); }) {}
    };

    PropertyTable(const PropertyTable* base, std::vector<Property> own) : base_(base), own_(std::move(own)) {}

    // The property of that name (this class's own before its base's), or null.
    const Getter* find(std::string_view name) const;
    // This class's own properties, in the order given, without its base's.
    const std::vector<Property>& own() const { return own_; }
    const PropertyTable* base() const { return base_; }

private:
    const PropertyTable* base_;
    std::vector<Property> own_;
};

// A child clip reached by its instance name, as a field (a ride's copy `Lapin`, a locomotive's `Anim`).
PropertyTable::Property childProperty(std::string name);

}  // namespace plat
