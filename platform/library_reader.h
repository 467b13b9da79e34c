// The library file's reader, used by Library::parse. Handlers throw std::runtime_error on
// anything the format does not allow; where() names the path, picture or symbol being read.
#pragma once
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "library.h"

namespace plat {

// What the format allows: beyond these a value is a mistake in the file, not a design.
constexpr int kMaxFrames = 100000;       // about an hour at 30 frames a second
constexpr int kMaxStageSide = 16384;     // stage pixels
constexpr double kMaxFps = 1000;
constexpr double kMaxPictureSide = 4096; // stage pixels, four screens wide
constexpr int kMaxNesting = 64;          // symbols inside symbols

class LibraryReader : public nlohmann::json_sax<nlohmann::json> {
public:
    LibraryReader(Library& lib, std::string baseDir);
    ~LibraryReader() override;

    // After the last event: settles what waited for the whole file and checks references.
    void finish();
    const std::string& where() const { return where_; }

    bool null() override { return scalar(Value()), true; }
    bool boolean(bool b) override { return scalar(Value::flagOf(b)), true; }
    bool number_integer(number_integer_t n) override { return scalar(Value::numberOf(double(n))), true; }
    bool number_unsigned(number_unsigned_t n) override { return scalar(Value::numberOf(double(n))), true; }
    bool number_float(number_float_t n, const string_t&) override { return scalar(Value::numberOf(n)), true; }
    bool string(string_t& s) override { return scalar(Value::textOf(std::move(s))), true; }
    bool binary(binary_t&) override { return scalar(Value()), true; }
    bool start_object(std::size_t) override;
    bool key(string_t& k) override;
    bool end_object() override;
    bool start_array(std::size_t) override;
    bool end_array() override;
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& e) override;

private:
    // What the innermost open container is; Skip for members the format does not know.
    enum class Ctx { None, Top, Stage, Paths, Path, Points, Point, Pictures, Picture, Symbols, Symbol, Labels,
                     Layers, Layer, Keys, Key, Skip };
    struct Value {
        enum Kind { Null, Bool, Number, Text } kind = Null;
        bool flag = false;
        double number = 0;
        std::string text;
        static Value flagOf(bool b) {
            Value v;
            v.kind = Bool, v.flag = b;
            return v;
        }
        static Value numberOf(double n) {
            Value v;
            v.kind = Number, v.number = n;
            return v;
        }
        static Value textOf(std::string s) {
            Value v;
            v.kind = Text, v.text = std::move(s);
            return v;
        }
    };
    struct RawKey;
    struct RawLayer;
    // A key's path, by name until every path is read.
    struct PendingPath {
        SymbolDef* symbol;
        size_t layer, key;
        std::string name;
    };

    void scalar(Value v);
    void layerMember(RawLayer& l, Value& v);
    void keyMember(RawKey& k, Value& v);
    static const char* containerKind(Ctx parent, const std::string& key);
    void checkContainer(Ctx parent, Ctx next, const char* got) const;
    void finishSymbol();
    void checkNesting() const;
    double number(const Value& v) const;
    // A whole number in [min, max], or a number in [min, max]; anything else is an error.
    int integer(const Value& v, int min, int max) const;
    double within(const Value& v, double min, double max) const;
    bool boolean(const Value& v) const;
    std::string& text(Value& v) const;
    uint32_t color(Value& v) const;

    Library& lib_;
    std::string baseDir_;
    std::vector<Ctx> stack_;
    std::string key_;
    std::string where_;
    std::string format_;
    bool sawSymbols_ = false;
    std::map<std::string, MotionPath> paths_;
    std::pair<std::string, MotionPath> path_;
    std::vector<double> point_;
    std::shared_ptr<PictureAsset> picture_;
    bool hasFile_ = false, hasWidth_ = false, hasHeight_ = false;
    std::shared_ptr<SymbolDef> symbol_;
    std::vector<RawLayer> layers_;
    std::vector<PendingPath> pendingPaths_;
};

}  // namespace plat
