/*
 * Looks properties up along a chain of class tables, and turns object pointers and timers into
 * values, a null pointer giving the null value.
 */
#include "properties.h"

#include "display.h"
#include "timer.h"

namespace plat {

const PropertyTable::Getter* PropertyTable::find(std::string_view name) const {
    for (const PropertyTable* t = this; t; t = t->base_)
        for (auto& p : t->own_)
            if (p.name == name) return &p.get;
    return nullptr;
}

Value toValue(const DisplayObject* o) {
    if (!o) return Value{};
    // Weak, so a stored value does not keep the object alive.
    return ObjectRef{o->weak_from_this()};
}

Value toValue(const std::shared_ptr<Timer>& t) {
    if (!t) return Value{};
    return std::string(t->running() ? "running " : "stopped ") + std::to_string(t->currentCount()) + "/" +
           std::to_string(t->repeatCount);
}

PropertyTable::Property childProperty(std::string name) {
    // The getter needs its own copy, since name is moved into the property.
    std::string child = name;
    return {std::move(name), [child](const DisplayObject& o) {
                auto* c = dynamic_cast<const Clip*>(&o);
                return toValue(c ? c->getChildByName(child) : nullptr);
            }};
}

}  // namespace plat
