/*
 * Measures an SVG text without drawing it and names the first measure that is over its limit.
 * svgOverLimits makes one Scan, whose run() walks the tags once and hands each attribute to
 * value() and each style sheet's text to css(), which sends its declarations back through value().
 * Peaks collect in found, while references are only noted on the way. They are followed after the
 * walk, because an id may be defined after its use, and the dash count also waits until then.
 */
#include "platform/svg_limits.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <unordered_map>
#include <vector>

#include "platform/png_header.h"

// The counting follows the art check's (tools/art/svg_limits.py) step by step: what the check
// lets through, the loader draws.
namespace plat {

namespace {

// The same .def list builds this enum and the kLimits table, so one Limit value indexes kLimits
// and Scan::found alike. The list's order also decides which breach is reported first.
enum Limit {
#define ROMP_SVG_LIMIT(name, most, what) k##name,
#include "platform/svg_limits.def"
#undef ROMP_SVG_LIMIT
    kLimitCount
};

struct LimitDef {
    double most;
    const char* what;
};

constexpr LimitDef kLimits[] = {
#define ROMP_SVG_LIMIT(name, most, what) {most, what},
#include "platform/svg_limits.def"
#undef ROMP_SVG_LIMIT
};

constexpr double kInf = std::numeric_limits<double>::infinity();

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
// A number too large for a double, such as 1e999, counts as infinity and so as over. NaN is mapped
// there too, since std::max would silently drop it.
double finiteAbs(double v) { return std::isfinite(v) ? std::fabs(v) : kInf; }

// `at` may equal the length, which compares an empty piece, but must not exceed it: substr would
// throw.
bool startsWith(std::string_view s, size_t at, std::string_view with) { return s.substr(at, with.size()) == with; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// The length of the number at s[i]: [+-]?(digits[.digits] | .digits)([eE][+-]?digits)?, or 0.
size_t numberAt(std::string_view s, size_t i) {
    size_t j = i, n = s.size();
    if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
    size_t digits = j;
    while (j < n && isDigit(s[j])) ++j;
    // Numbers may touch, as path data allows: "1.5.5" is 1.5 then .5, and "10-5" is 10 then -5,
    // because a second dot or a sign ends the number.
    if (j > digits) {
        if (j < n && s[j] == '.') {
            ++j;
            while (j < n && isDigit(s[j])) ++j;
        }
    } else if (j + 1 < n && s[j] == '.' && isDigit(s[j + 1])) {
        j += 2;
        while (j < n && isDigit(s[j])) ++j;
    } else {
        return 0;
    }
    // The exponent is taken only when a digit follows it, so "2em" is the number 2 and the unit
    // stays outside.
    if (j < n && (s[j] == 'e' || s[j] == 'E')) {
        size_t k = j + 1;
        if (k < n && (s[k] == '+' || s[k] == '-')) ++k;
        if (k < n && isDigit(s[k])) {
            while (k < n && isDigit(s[k])) ++k;
            j = k;
        }
    }
    return j - i;
}

// The numbers of a value, colours and references (#...) left out.
std::vector<double> numbers(std::string_view s) {
    std::vector<double> out;
    size_t i = 0;
    while (i < s.size()) {
        // Without this skip the colour #1e9 would be read as a thousand million.
        if (s[i] == '#') {
            ++i;
            while (i < s.size() && (isAlnum(s[i]) || s[i] == '_' || s[i] == '-')) ++i;
            continue;
        }
        if (size_t len = numberAt(s, i)) {
            // strtod needs the number on its own: a short one is copied to the stack.
            char buf[64];
            double v;
            if (len < sizeof buf) {
                s.copy(buf, len, i);
                buf[len] = '\0';
                v = std::strtod(buf, nullptr);
            } else {
                v = std::strtod(std::string(s.substr(i, len)).c_str(), nullptr);
            }
            out.push_back(v);
            i += len;
        } else {
            // Any other character just separates, so "rotate(45)" gives 45.
            ++i;
        }
    }
    return out;
}

// 0 for an empty list.
double largest(const std::vector<double>& v) {
    double m = 0;
    for (double x : v) m = std::max(m, finiteAbs(x));
    return m;
}

// One infinite entry makes the whole sum infinite.
double sumAbs(const std::vector<double>& v) {
    double m = 0;
    for (double x : v) m += finiteAbs(x);
    return m;
}

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (isDigit(c)) return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Needs i + 1 inside the data; callers check the size first.
uint32_t be16(const std::vector<unsigned char>& d, size_t i) { return uint32_t(d[i]) << 8 | d[i + 1]; }

// Pixels of a data: picture (its text after "data:"), from its header; -1 when they cannot be read.
double embeddedPixels(std::string_view href) {
    size_t comma = href.find(',');
    if (comma == std::string_view::npos) return -1;
    std::string_view head = href.substr(0, comma), payload = href.substr(comma + 1);
    std::vector<unsigned char> data;
    if (head.size() >= 7 && head.substr(head.size() - 7) == ";base64") {
        // Whole groups of four of the alphabet's characters among the first 87,400, up to any "=".
        std::string chars;
        for (char c : payload.substr(0, 87400)) {
            if (c == '=') break;
            if (base64Value(c) >= 0) chars += c;
        }
        // An unfinished group is dropped: 10 characters become 8, which give 6 bytes. The bit
        // count below then ends at zero.
        chars.resize(chars.size() / 4 * 4);
        uint32_t acc = 0;
        int bits = 0;
        // Each character adds 6 bits and a byte leaves once 8 are waiting: "TWFu" gives nothing,
        // then M, a and n. Old bits running off the top of acc have already been used.
        for (char c : chars) {
            acc = (acc << 6) | uint32_t(base64Value(c));
            bits += 6;
            if (bits >= 8) {
                bits -= 8;
                data.push_back((unsigned char)((acc >> bits) & 0xFF));
            }
        }
    } else {
        payload = payload.substr(0, 65536);
        for (size_t i = 0; i < payload.size(); ++i) {
            // A % without two hex digits after it stays as an ordinary byte.
            if (payload[i] == '%' && i + 2 < payload.size() && hexValue(payload[i + 1]) >= 0 &&
                hexValue(payload[i + 2]) >= 0) {
                data.push_back((unsigned char)(hexValue(payload[i + 1]) * 16 + hexValue(payload[i + 2])));
                i += 2;
            } else {
                data.push_back((unsigned char)payload[i]);
            }
        }
    }
    // A zero side gives -1, so the picture counts as unreadable rather than as having no pixels.
    auto area = [](double w, double h) { return w > 0 && h > 0 ? w * h : -1.0; };
    int w = 0, h = 0;
    if (data.size() >= 8 && data[0] == 0x89 && data[1] == 'P') {
        return pngHeaderSize(data.data(), data.size(), w, h) ? double(w) * double(h) : -1;
    }
    // GIF sizes are little-endian: the bytes 0x40 0x01 make a width of 320.
    if (data.size() >= 10 && (std::string(data.begin(), data.begin() + 6) == "GIF87a" ||
                              std::string(data.begin(), data.begin() + 6) == "GIF89a"))
        return area(data[6] | data[7] << 8, data[8] | data[9] << 8);
    if (data.size() >= 2 && data[0] == 0xFF && data[1] == 0xD8) {
        // Walks the JPEG segments after the two opening bytes until a frame header gives the size.
        // If the data held here ends before one, the result is -1.
        size_t i = 2;
        while (i + 4 <= data.size()) {
            if (data[i] != 0xFF) return -1;
            unsigned marker = data[i + 1];
            // These markers stand alone, with no length after them; reading one would throw the
            // walk off the segment boundaries.
            if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
                i += 2;
                continue;
            }
            uint32_t length = be16(data, i + 2);
            // Frame headers lie in C0 to CF, but C4, C8 and CC in that range are not frame
            // headers. The height comes before the width.
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
                if (i + 9 > data.size()) return -1;
                return area(be16(data, i + 7), be16(data, i + 5));
            }
            // The length counts its own two bytes but not the marker, hence the 2 added below, and
            // anything smaller is malformed.
            if (length < 2) return -1;
            i += 2 + length;
        }
    }
    return -1;
}

// Good for one document only: counts, ids and the memo build up and are not reset.
class Scan {
public:
    double found[kLimitCount];

    // A measure that is not met stays at minus infinity and so is not over.
    Scan() { std::fill(std::begin(found), std::end(found), -kInf); }

    // Keeps the peak, not a total: two paths of 100 points each leave 100.
    void most(Limit l, double v) { found[l] = std::max(found[l], v); }

    void run(std::string_view text);

private:
    // What using an id brings in: the element with everything inside it, and the targets referred
    // to from there.
    struct Node {
        double elements = 1;
        std::vector<std::string> refs;
    };
    std::unordered_map<std::string, Node> ids_;
    // Ids of the elements now open, outermost first. Each is already a key of ids_.
    std::vector<std::string> openIds_;
    // Repeats are kept, since each use draws its target again.
    std::vector<std::string> docRefs_;
    bool unreadablePicture_ = false;
    // A rough stroke length for the whole document, added up from coordinates and sizes; divided
    // by period_ it estimates the dashes.
    double length_ = 0;
    // The shortest dash period met; infinity means no dashes.
    double period_ = kInf;
    // (chain, elements) behind each id followed so far.
    std::unordered_map<std::string, std::pair<double, double>> memo_;

    void refer(std::string_view target) {
        std::string t(target);
        docRefs_.push_back(t);
        // Every open id gets the reference, so using an outer group also leads to what its
        // children refer to.
        for (const std::string& i : openIds_) ids_[i].refs.push_back(t);
    }

    void value(std::string_view name, std::string_view text);
    void css(std::string_view text);
    std::pair<double, double> follow(const std::string& target, int depth);
};

void Scan::css(std::string_view text) {
    // Declarations "name: value", as ([A-Za-z-]+)\s*:\s*([^;}]*) finds them.
    auto isNameChar = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '-'; };
    size_t i = 0;
    while (i < text.size()) {
        if (!isNameChar(text[i])) {
            ++i;
            continue;
        }
        size_t start = i;
        while (i < text.size() && isNameChar(text[i])) ++i;
        size_t j = i;
        while (j < text.size() && isSpace(text[j])) ++j;
        if (j >= text.size() || text[j] != ':') {
            // As the pattern would, the next try starts one character further on.
            i = start + 1;
            continue;
        }
        ++j;
        while (j < text.size() && isSpace(text[j])) ++j;
        // Stopping at "}" as well as ";" lets a whole sheet pass through: "{fill:red}" gives fill
        // and red.
        size_t end = j;
        while (end < text.size() && text[end] != ';' && text[end] != '}') ++end;
        value(trim(text.substr(start, i - start)), text.substr(j, end - j));
        i = end;
    }
}

void Scan::value(std::string_view name, std::string_view text) {
    // Returns before the number search, so digits in an id or in picture data are not taken for
    // sizes. A link that is neither "#" nor "data:" adds nothing.
    if (name == "href" || name == "xlink:href") {
        text = trim(text);
        if (startsWith(text, 0, "#")) {
            refer(text.substr(1));
        } else if (startsWith(text, 0, "data:")) {
            double px = embeddedPixels(text.substr(5));
            if (px < 0)
                unreadablePicture_ = true;
            else
                most(kEmbeddedPixels, px);
        }
        return;
    }
    if (name == "style") {
        css(text);
        return;
    }
    // url(#id) references, as url\(\s*['"]?#([^)'"\s]+) finds them.
    for (size_t at = text.find("url("); at != std::string_view::npos; at = text.find("url(", at + 1)) {
        size_t j = at + 4;
        while (j < text.size() && isSpace(text[j])) ++j;
        if (j < text.size() && (text[j] == '\'' || text[j] == '"')) ++j;
        // Only references within the document are followed.
        if (j >= text.size() || text[j] != '#') continue;
        size_t k = ++j;
        while (k < text.size() && text[k] != ')' && text[k] != '\'' && text[k] != '"' && !isSpace(text[k])) ++k;
        if (k > j) refer(text.substr(j, k - j));
    }
    // Digits in these are names or versions, not sizes. The test comes after the url search, so
    // references are still noted.
    for (std::string_view skip : {"id", "class", "font-family", "xmlns", "xmlns:xlink", "version"})
        if (name == skip) return;
    std::vector<double> nums = numbers(text);
    if (!nums.empty()) most(kNumber, largest(nums));
    if (name == "d" || name == "points") {
        // Two numbers make a point, rounded up: 7 numbers count as 4 points.
        most(kPathPoints, double((nums.size() + 1) / 2));
        // "M0 0L30 40" adds 4 * 70 = 280, well above its true length of 50.
        length_ += 4 * sumAbs(nums);
    } else if (name == "width" || name == "height" || name == "r" || name == "rx" || name == "ry" || name == "x1" ||
               name == "y1" || name == "x2" || name == "y2") {
        // A circle with r = 10 adds 80, against a circumference of about 63.
        length_ += 8 * largest(nums);
    } else if (name == "pathLength") {
        // Dashes are spaced in the path's declared length, so that length counts too.
        length_ += sumAbs(nums);
    } else if (name == "stroke-dasharray") {
        // An odd list is repeated to make it even: "5 3 2" has a period of 20. An all-zero list
        // draws a solid line and must not become the divisor.
        double period = sumAbs(nums) * (nums.size() % 2 ? 2 : 1);
        if (period > 0) period_ = std::min(period_, period);
    } else if (name == "numOctaves") {
        most(kFilterOctaves, largest(nums));
    } else if (name == "stdDeviation" || name == "radius" || name == "order") {
        most(kFilterRadius, largest(nums));
    } else if (name == "font-size" || name == "font") {
        most(kFontSize, largest(nums));
    }
}

// Returns the longest chain of references starting at the target and the elements drawn by using
// it once. An unknown id gives zeros, as it draws nothing.
std::pair<double, double> Scan::follow(const std::string& target, int depth) {
    auto node = ids_.find(target);
    if (node == ids_.end()) return {0, 0};
    // Bounds the recursion: a chain past the limit is already over, whatever lies further on.
    if (depth > kLimits[kReferenceChain].most) return {kInf, kInf};
    // Each id is worked out once. Without this, a chain where each id uses the next one twice
    // would double the work at every step.
    if (auto m = memo_.find(target); m != memo_.end()) return m->second;
    // Coming back to this id while it is open finds infinity, which makes the chain of everything
    // on the cycle infinite.
    memo_[target] = {kInf, kInf};  // a cycle while this one is followed
    double chain = 1, elements = node->second.elements;
    // A copy: following may add entries to ids_' buckets, never to this node's references.
    const std::vector<std::string> refs = node->second.refs;
    for (const std::string& t : refs) {
        auto [c, e] = follow(t, depth + 1);
        chain = std::max(chain, 1 + c);
        // A group of 3 elements using one of 10 twice counts 3 + 10 + 10 = 23. The sum stops one
        // above the limit, enough to show as over, however fast the uses multiply.
        elements = std::min(elements + e, kLimits[kReferenced].most + 1);
    }
    memo_[target] = {chain, elements};
    return {chain, elements};
}

void Scan::run(std::string_view text) {
    double entities = 0;
    for (size_t at = text.find("<!ENTITY"); at != std::string_view::npos; at = text.find("<!ENTITY", at + 1)) ++entities;
    most(kEntities, entities);
    const size_t n = text.size();
    size_t i = 0;
    double elements = 0;
    struct Open {
        std::string_view name;
        bool hasId;
    };
    std::vector<Open> stack;
    auto inStyle = [&] { return !stack.empty() && stack.back().name == "style"; };
    // The position just past `end`, or the end of the text if it is absent, so an unclosed comment
    // finishes the walk.
    auto after = [&](size_t at, std::string_view end) {
        size_t e = text.find(end, at);
        return e == std::string_view::npos ? n : e + end.size();
    };
    while (i < n) {
        size_t lt = text.find('<', i);
        if (lt == std::string_view::npos) break;
        if (inStyle()) css(text.substr(i, lt - i));
        // Comments and CDATA must be tested before the plain "<!" case, which would stop at the
        // first ">" inside them and read the rest as tags.
        if (startsWith(text, lt, "<!--")) {
            i = after(lt + 4, "-->");
            continue;
        }
        if (startsWith(text, lt, "<![CDATA[")) {
            size_t end = text.find("]]>", lt + 9);
            // A sheet wrapped in CDATA is still CSS; in other elements the section is skipped.
            if (inStyle()) css(text.substr(lt + 9, (end == std::string_view::npos ? n : end) - (lt + 9)));
            i = end == std::string_view::npos ? n : end + 3;
            continue;
        }
        if (startsWith(text, lt, "<!") || startsWith(text, lt, "<?")) {
            i = after(lt, ">");
            continue;
        }
        if (startsWith(text, lt, "</")) {
            // An end tag closes the innermost open element without comparing names, and a surplus
            // one is ignored.
            i = after(lt, ">");
            if (!stack.empty()) {
                // Only an element that added an id takes one off, which keeps openIds_ in step
                // with the stack.
                if (stack.back().hasId) openIds_.pop_back();
                stack.pop_back();
            }
            continue;
        }
        size_t j = lt + 1;
        while (j < n && !isSpace(text[j]) && text[j] != '/' && text[j] != '>') ++j;
        std::string_view name = text.substr(lt + 1, j - lt - 1);
        std::vector<std::pair<std::string_view, std::string_view>> attrs;
        bool closed = false;
        while (j < n) {
            while (j < n && isSpace(text[j])) ++j;
            if (j >= n) break;
            if (text[j] == '>') {
                ++j;
                break;
            }
            if (startsWith(text, j, "/>")) {
                j += 2;
                closed = true;
                break;
            }
            size_t start = j, k = j;
            while (k < n && !isSpace(text[k]) && text[k] != '=' && text[k] != '/' && text[k] != '>') ++k;
            std::string_view attr = text.substr(j, k - j);
            j = k;
            while (j < n && isSpace(text[j])) ++j;
            std::string_view val;
            if (j < n && text[j] == '=') {
                ++j;
                while (j < n && isSpace(text[j])) ++j;
                if (j < n && (text[j] == '"' || text[j] == '\'')) {
                    // A quoted value runs to the same quote, so a ">" inside it does not end the
                    // tag. With no closing quote it takes the rest of the text.
                    size_t end = text.find(text[j], j + 1);
                    if (end == std::string_view::npos) end = n;
                    val = text.substr(j + 1, end - j - 1);
                    j = end + 1;
                } else {
                    k = j;
                    while (k < n && !isSpace(text[k]) && text[k] != '>') ++k;
                    val = text.substr(j, k - j);
                    j = k;
                }
            }
            if (j == start) {
                // Moves on past a lone "/" or "="-less leftover, without which the loop would
                // stand still.
                ++j;  // a stray character
                continue;
            }
            attrs.emplace_back(attr, val);
        }
        i = j;
        ++elements;
        most(kElements, elements);
        most(kDepth, double(stack.size() + 1));
        // The peaks already show the breach, so the rest of a huge document need not be read.
        if (found[kDepth] > kLimits[kDepth].most || elements > kLimits[kElements].most) break;  // over already
        std::string elementId;
        bool hasId = false;
        for (auto& [a, v] : attrs)
            if (a == "id") {
                elementId = std::string(v);
                hasId = true;
                break;
            }
        // Done before this element's own id is opened, because its Node starts at 1 for itself: a
        // group with two paths ends at 3.
        for (const std::string& o : openIds_) ids_[o].elements += 1;
        // The first element with an id keeps it. A later duplicate is treated as having none, so
        // its contents count only for the ids around it.
        if (hasId && !ids_.count(elementId))
            ids_.emplace(elementId, Node{});
        else
            hasId = false;
        if (!closed) stack.push_back({name, hasId});
        // A self-closing element's references are its own: they count for its id too.
        if (hasId) openIds_.push_back(elementId);
        for (auto& [a, v] : attrs) value(a, v);
        if (closed && hasId) openIds_.pop_back();
    }
    // The document's own elements count once and each reference adds its target again: 13 elements
    // with two uses of a group of 10 make 33.
    double chain = 0, referenced = elements;
    const std::vector<std::string> refs = docRefs_;
    for (const std::string& t : refs) {
        auto [c, e] = follow(t, 1);
        chain = std::max(chain, c);
        referenced = std::min(referenced + e, kLimits[kReferenced].most + 1);
    }
    most(kReferenceChain, chain);
    most(kReferenced, referenced);
    // A length of 280 with a period of 20 gives 14 dashes. The shortest period is applied to the
    // whole length.
    if (period_ < kInf) most(kDashes, length_ / period_);
    if (unreadablePicture_) most(kEmbeddedPixels, kInf);
}

std::string show(double v) {
    if (v == kInf) return "unbounded";
    char buf[32];
    // Whole numbers are written out, a million as 1000000 rather than 1e+06. Beyond 1e15 the short
    // form is used, as hundreds of digits would not fit buf.
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        std::snprintf(buf, sizeof buf, "%.0f", v);
    else
        std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

// Empty when nothing is over. A value equal to its limit passes, and only the first breach in the
// list's order is named.
std::string svgOverLimits(std::string_view svg) {
    Scan s;
    s.run(svg);
    for (int l = 0; l < kLimitCount; ++l)
        if (s.found[l] > kLimits[l].most)
            return std::string(kLimits[l].what) + ": " + show(s.found[l]) + ", over the limit of " +
                   show(kLimits[l].most);
    return {};
}

}  // namespace plat
