// The registry that maps symbol names to C++ classes, together with what each class needs of
// its symbol (its contract): what the toy's classes, the artwork's generator and the tests
// share, without the library's reading and making of timelines.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace plat {

class Clip;
class PropertyTable;

// What a class's code relies on in its symbol: labels (and their frames, 0 = any frame),
// named children ("Seat.Lapin" for a child of a child), the frames its frame actions are
// on, and the frames it needs at least. The toy's classes declare it once; the artwork's
// generator and check and the test fixtures read it (ClassRegistry::contractsJson).
struct Contract {
    std::vector<std::pair<std::string, int>> labels = {};
    std::vector<std::string> children = {};
    int minFrames = 0;
    std::vector<int> actions = {};
    // The frame of a label, 0 if the class names no frame for it or does not use it.
    int frameOf(std::string_view label) const;
    // The frames a symbol needs at least: minFrames, every action's and every label's frame.
    int framesNeeded() const;
};

class ClassRegistry {
public:
    using Factory = std::function<std::shared_ptr<Clip>()>;
    struct Entry {
        Factory make;
        mutable Contract contract;  // completed by contract() with the frames of its actions
        const PropertyTable* properties = nullptr;  // the class's table; null if not known
        // Set once the frames of the actions an instance registers are in `contract`.
        mutable bool scriptsRead = false;
    };
    // A class made with its default constructor, with T::contract() if it declares one.
    template <class T>
    void add(const std::string& symbol) {
        add<T>(symbol, contractOf<T>());
    }
    template <class T>
    void add(const std::string& symbol, Contract contract) {
        entries_[symbol] = {[] { return std::make_shared<T>(); }, std::move(contract), &T::propertyTable()};
    }
    void add(const std::string& symbol, Factory f, Contract contract = {});
    // A family from its table: one class per row, named by the row's `symbol` (or the row
    // itself when it is a name), made as T(row) (or T() for a name), with T::contract(row)
    // (or T::contract()) when T declares one. Rows must outlive the registry.
    template <class T, class Rows>
    void addRows(const Rows& rows) {
        for (const auto& row : rows) {
            using Row = std::decay_t<decltype(row)>;
            if constexpr (std::is_convertible_v<Row, std::string_view>) {
                add<T>(std::string(std::string_view(row)));
            } else {
                const Row* p = &row;
                Contract c;
                if constexpr (requires { T::contract(row); })
                    c = T::contract(row);
                else
                    c = contractOf<T>();
                entries_[std::string(row.symbol)] = {[p] { return std::make_shared<T>(*p); }, std::move(c),
                                                     &T::propertyTable()};
            }
        }
    }
    const Factory* find(std::string_view symbol) const;
    // The class's contract, with the frames of the actions a fresh instance registers added
    // to those it declares (an instance is made once, on the first call for the class).
    const Contract* contract(std::string_view symbol) const;
    const std::map<std::string, Entry, std::less<>>& all() const { return entries_; }
    // Every class's contract as one JSON document (format "romp-contract/1"):
    // {"classes": {"Symbol": {"labels": {"L": frame, ...}, "children": [...], "actions": [...],
    //  "minFrames": N, "fields": [...]}}}, frames 0 where any frame will do; "fields" are the
    //  class's own properties beyond the built-in ones of every display object.
    std::string contractsJson() const;

private:
    template <class T>
    static Contract contractOf() {
        if constexpr (requires { T::contract(); })
            return T::contract();
        else
            return {};
    }
    const Contract& readScripts(const Entry& e) const;
    std::map<std::string, Entry, std::less<>> entries_;
};

// The process-wide registry of classes.
ClassRegistry& classes();

}  // namespace plat
