/*
 * Runs a script line by line against the application without a window and checks what it finds.
 * The command line becomes Options, run builds an Interpreter from them, and each line, once its
 * comment is cut, is split into words and executed. Set-up commands change the scripted services;
 * the first other command starts the application, then drives the stage or reads from it. Values
 * are compared as text, so found values and expected ones must pass through the same formatting. A
 * failed check, a bad line or the application's leaving travels as an exception up to
 * Interpreter::run, which turns it into the exit status.
 */
#include "tools/romp_sim/sim.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "platform/audio.h"
#include "platform/net.h"
#include "platform/random.h"
#include "platform/runtime.h"
#include "platform/stage.h"
#include "platform/system.h"

// Screenshots come from the SDL side; a build without them still runs every other command.
#if __has_include("platform/sdl/screenshot.h")
#include "platform/sdl/screenshot.h"
#define ROMP_SIM_HAS_SCREENSHOT 1
#else
// A build without screenshots still knows the shot command, but running it fails the script.
#define ROMP_SIM_HAS_SCREENSHOT 0
#endif

namespace romp::sim {

// ---------------------------------------------------------------- formatting

std::string formatNumber(double v) {
    // Not-a-number and the infinities have no decimals to trim, so they leave before the code
    // below.
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char buf[64];
    // Six decimals are written even for a whole number, so the trimming of zeros stops at the
    // point: 1.5 goes from "1.500000" to "1.5", and 100 from "100.000000" through "100." to "100".
    std::snprintf(buf, sizeof buf, "%.6f", v);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    // Rounding can leave a negative zero ("-0") for tiny negative values.
    if (s == "-0") s = "0";
    return s;
}

// Tests the variant's alternatives one by one; what matches none of them falls through to "null".
// Both print and the expect commands read properties through here, so a change of wording changes
// what scripts must say.
std::string formatValue(const plat::Value& v) {
    if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    if (auto* d = std::get_if<double>(&v)) return formatNumber(*d);
    // An empty string reads as "null", so a script checks for one with "= null".
    if (auto* s = std::get_if<std::string>(&v)) return s->empty() ? "null" : *s;
    if (auto* c = std::get_if<plat::ColorTransform>(&v)) return formatColor(*c);
    if (auto* r = std::get_if<plat::ObjectRef>(&v)) {
        // The reference is weak: an object that is gone gives "null", and the lock keeps a living
        // one alive while its path is built.
        auto o = r->object.lock();
        return o ? plat::pathOf(*o) : "null";
    }
    if (auto* list = std::get_if<plat::ObjectList>(&v)) {
        std::string s = "[";
        // A size of 1 means that just the bracket is there, so the first entry gets no space
        // before it: "[]", "[a]", "[a b]". Wrapping the entry as a Value sends it back through
        // formatValue.
        for (auto& r : *list) s += (s.size() > 1 ? " " : "") + formatValue(plat::Value(r));
        return s + "]";
    }
    return "null";
}

std::string formatColor(const plat::ColorTransform& c) {
    // The order of the tests decides the wording: identity comes before tint, and the eight
    // numbers are the last resort.
    if (c.isIdentity()) return "identity";
    if (c.isTint()) {
        char buf[16];
        // Upper-case digits, to which normaliseExpected also brings a script's colour.
        std::snprintf(buf, sizeof buf, "tint #%06X", unsigned(c.color()));
        return buf;
    }
    // Multipliers then offsets, each as red, green, blue, alpha: in this form, half alpha alone
    // would read "mult 1 1 1 0.5 offset 0 0 0 0".
    std::string s = "mult";
    for (double m : {c.redMultiplier, c.greenMultiplier, c.blueMultiplier, c.alphaMultiplier}) s += " " + formatNumber(m);
    s += " offset";
    for (double o : {c.redOffset, c.greenOffset, c.blueOffset, c.alphaOffset}) s += " " + formatNumber(o);
    return s;
}

namespace {

// The casts to unsigned char matter wherever these helpers classify characters: isspace is
// undefined for a negative char, as a byte of accented text may be. Text of blanks alone gives an
// empty string.
std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

// The whole word must be a finite number: "12px", "inf" and "1e999" are refused. parseTarget
// relies on this to tell coordinates from paths.
std::optional<double> parseNumber(const std::string& s) {
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<long long> parseInteger(const std::string& s) {
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would make
    // a good number look too large.
    errno = 0;
    // A minus sign is accepted here; callers that need a lower limit check it themselves.
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (end != s.c_str() + s.size() || errno == ERANGE) return std::nullopt;
    return v;
}

// True for exactly six hex digits after the hash, then white space or the end of the line:
// "#FF8800" counts, "#FF88001" does not.
bool isColourAt(std::string_view line, size_t hash) {
    size_t i = hash + 1;
    for (int k = 0; k < 6; ++k, ++i)
        if (i >= line.size() || !std::isxdigit(static_cast<unsigned char>(line[i]))) return false;
    return i == line.size() || std::isspace(static_cast<unsigned char>(line[i]));
}

}  // namespace

// Brings the script's text to the form that formatValue prints, since the two are compared as
// strings: "1.50" becomes "1.5" and "tint #ff8800" becomes "tint #FF8800".
std::string normaliseExpected(std::string_view value) {
    std::string v = trim(value);
    if (auto n = parseNumber(v)) return formatNumber(*n);
    // Twelve is the six characters of "tint #" plus six digits, which is also why the upper-casing
    // starts at 6.
    if (v.size() == 12 && v.rfind("tint #", 0) == 0)
        for (size_t i = 6; i < v.size(); ++i) v[i] = char(std::toupper(static_cast<unsigned char>(v[i])));
    return v;
}

std::string stripComment(std::string_view line) {
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '#') continue;
        // A hash inside a word is kept: "a#b" stays whole, while "tick 3 # wait" is cut to "tick 3
        // ".
        bool startsWord = i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1]));
        // A colour such as "tint #FF8800" in an expected value is not a comment.
        if (startsWord && !isColourAt(line, i)) return std::string(line.substr(0, i));
    }
    return std::string(line);
}

namespace {

// ---------------------------------------------------------------- the interpreter

// Ends the run with a status after printing a message about the current line.
struct Stop {
    // Either kBadScript, for a line that makes no sense, or kFailed, for a check or action that
    // did not succeed.
    int status;
    std::string message;
};
// The application asked to leave.
struct Left {};

// Where a touch goes, as written: a stage point or an object's path. A path becomes a point in
// resolve, just before the touch, so it follows the object's position at that time.
struct Target {
    bool isPoint = false;
    plat::Point point;
    std::string path;
};

// Runs of white space count as one separator, so no empty words come out. A blank string gives an
// empty list, which is why run skips blank lines before execute takes the first word.
std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string t; in >> t;) out.push_back(t);
    return out;
}

std::string soundName(const plat::RecordingAudio::Entry& e) {
    if (e.stopAll) return "STOPALL";
    // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
    // kept. "son/ding.mp3" becomes "ding".
    std::string n = e.path.substr(e.path.find_last_of('/') + 1);
    if (n.size() > 4 && n.compare(n.size() - 4, 4, ".mp3") == 0) n.resize(n.size() - 4);
    return n;
}

// Each word brings its own leading space, so a label such as "sounds:" can be put straight in
// front, and an empty list leaves the label alone.
std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (auto& x : v) s += " " + x;
    return s;
}

// Holds the runtime and the scripted services that stand in for sound, system and network. The
// services are installed globally, so two interpreters alive at once would replace each other's.
class Interpreter {
public:
    // The services and the random seed are in place before the runtime is built, so its
    // construction already sees them.
    Interpreter(const Options& opt, std::ostream& out)
        : out_(out), setStore_(opt.setStore), beforeFrame_(opt.beforeFrame) {
        audio_ = std::make_shared<plat::RecordingAudio>();
        // As in the app: a sound whose file is missing stays silent and is not logged.
        audio_->setRoot(opt.assetsDir, true);
        audio_->setOutput(opt.audioOut);
        plat::setAudio(audio_);
        system_ = std::make_shared<plat::ScriptedSystem>();
        // This is called from within the application's code, so it just raises a flag; checkLeft
        // throws once the stage call has returned.
        system_->onExit = [this] { leaving_ = true; };
        plat::setSystem(system_);
        network_ = std::make_shared<plat::ScriptedNetwork>();
        network_->mode = plat::ScriptedNetwork::Offline;
        plat::setNetwork(network_);
        plat::rng().seed(opt.seed);
        plat::setAppFilesDir(opt.assetsDir);
        runtime_ = std::make_unique<plat::Runtime>(opt.assetsDir, opt.libraryFile);
        // Frames are simulated: one may wait for a load, so that every run gives the same output.
        runtime_->stage().waitForLoads = true;
        // Pictures asked of the web (the banner) are answered with the library's sample.
        if (runtime_->library()) network_->picture = runtime_->library()->picture("banner_sample");
    }

    // This body runs before the members are destroyed: the runtime goes after the globals are
    // reset, while audio_, system_ and network_ still hold their objects.
    ~Interpreter() {
        plat::setSystem(nullptr);
        plat::setNetwork(nullptr);
        plat::setAudio(nullptr);
    }

    // Executes lines until the script ends or one throws, and gives the exit status. The first
    // failure ends the run; later lines are not tried.
    int run(std::istream& script) {
        std::string text;
        try {
            while (std::getline(script, text)) {
                // Counted before blank and comment lines are skipped, so that messages give the
                // line's place in the script.
                ++line_;
                // getline leaves the carriage return of a script saved with Windows line ends.
                if (!text.empty() && text.back() == '\r') text.pop_back();
                std::string body = trim(stripComment(text));
                if (body.empty()) continue;
                execute(body);
            }
            // A script of set-up lines only still starts the application.
            ensureStarted();
        } catch (const Left&) {
            say("exit");
            // Only a script that ends with the leaving passes: lines it never ran checked nothing.
            const int at = line_;
            long left = 0;
            while (std::getline(script, text))
                if (!trim(stripComment(text)).empty()) ++left;
            if (left == 0) return kOk;
            say("line " + std::to_string(at) + ": the application left; " + std::to_string(left) +
                (left == 1 ? " line" : " lines") + " not run");
            return kFailed;
        } catch (const Stop& s) {
            say("line " + std::to_string(line_) + ": " + s.message);
            return s.status;
        } catch (const std::exception& e) {
            // An exception from the application or the platform counts against the run, not as a
            // mistake in the script.
            say("line " + std::to_string(line_) + ": error: " + e.what());
            return kFailed;
        }
        return kOk;
    }

private:
    // Use bad for what the script's writer got wrong and fail for what the application did not
    // satisfy: the exit status tells them apart. Neither returns, so callers go on without an
    // else.
    [[noreturn]] static void bad(const std::string& msg) { throw Stop{kBadScript, msg}; }
    [[noreturn]] static void fail(const std::string& msg) { throw Stop{kFailed, msg}; }

    // Flushed at each line, so the output so far can be read while the script is still running.
    void say(const std::string& s) { out_ << s << '\n' << std::flush; }

    plat::Stage& stage() { return runtime_->stage(); }

    // The app leaves after the event or frame in which it asked to.
    void checkLeft() {
        // Must follow each call that lets the application run; the throw ends a half-done drag or
        // a long wait at once.
        if (leaving_) throw Left{};
    }

    // Runs the start once, at the first command that needs the application. An application that
    // asks to leave while starting is noticed here.
    void ensureStarted() {
        if (started_) return;
        started_ = true;
        runtime_->start();
        checkLeft();
    }

    void frames(long n) {
        for (long i = 0; i < n; ++i) {
            // The hook gets the stage's frame count from before the frame runs.
            if (beforeFrame_) beforeFrame_(stage().frameCount());
            stage().frame();
            checkLeft();
        }
    }

    // Reads a whole number of at least `min`, which is itself allowed; `what` names it in the
    // message.
    static long long count(const std::string& tok, const char* what, long min) {
        auto v = parseInteger(tok);
        if (!v || *v < min) bad(std::string("bad ") + what + " '" + tok + "'");
        return *v;
    }

    // Touch points are the stage's ints: a larger one would wrap onto another point.
    static int touchPoint(const std::string& tok) {
        long long v = count(tok, "touch point", 0);
        if (v > INT_MAX) bad("bad touch point '" + tok + "'");
        return int(v);
    }

    // The limits include the command's own word: "seed N" is 2 to 2. SIZE_MAX leaves the upper end
    // open.
    static void arity(const std::vector<std::string>& t, size_t min, size_t max, const char* usage) {
        if (t.size() < min || t.size() > max) bad(std::string("usage: ") + usage);
    }

    // Set-up commands return early and do not start the application. They also work later in the
    // script, apart from store.
    void execute(const std::string& body) {
        auto t = split(body);
        const std::string& cmd = t[0];
        // Set-up commands may come before the application starts (frame 1).
        if (cmd == "seed") {
            arity(t, 2, 2, "seed N");
            auto v = parseInteger(t[1]);
            // A negative seed is refused before the cast, which would wrap it to a huge number.
            if (!v || *v < 0) bad("bad seed '" + t[1] + "'");
            plat::rng().seed(uint64_t(*v));
            return;
        }
        if (cmd == "random") {
            arity(t, 2, SIZE_MAX, "random V1 V2 ...");
            std::vector<double> vs;
            // All the values are checked before the first is queued, so a bad one leaves the queue
            // as it was.
            for (size_t i = 1; i < t.size(); ++i) {
                auto v = parseNumber(t[i]);
                if (!v || *v < 0 || *v >= 1) bad("random value '" + t[i] + "' is not in [0, 1)");
                vs.push_back(*v);
            }
            for (double v : vs) plat::rng().queue(v);
            return;
        }
        if (cmd == "net") {
            arity(t, 2, 2, "net online|offline|fail");
            if (t[1] == "online")
                network_->mode = plat::ScriptedNetwork::Online;
            else if (t[1] == "offline")
                network_->mode = plat::ScriptedNetwork::Offline;
            else if (t[1] == "fail")
                network_->mode = plat::ScriptedNetwork::Fail;
            else
                bad("usage: net online|offline|fail");
            return;
        }
        if (cmd == "lang") {
            arity(t, 2, SIZE_MAX, "lang CODE [PREFERRED ...]");
            system_->lang = t[1];
            // With just a code given, the preferred languages stay as they were.
            if (t.size() > 2) system_->preferred.assign(t.begin() + 2, t.end());
            return;
        }
        if (cmd == "store") {
            arity(t, 2, 2, "store android|amazon|vtech");
            if (started_) bad("store comes before the application starts");
            if (!setStore_) bad("this runner is built for one store only");
            if (!setStore_(t[1])) bad("usage: store android|amazon|vtech");
            return;
        }
        // An unknown word stops the run before the application is started for it. The chain below
        // has no final else, so a new command needs both a branch there and its name in isCommand.
        if (!isCommand(cmd)) bad("unknown command '" + cmd + "'");
        ensureStarted();

        if (cmd == "tick") {
            arity(t, 1, 2, "tick [N]");
            // "tick 0" runs no frame but still starts the application.
            frames(t.size() == 2 ? count(t[1], "frame count", 0) : 1);
        } else if (cmd == "wait") {
            arity(t, 2, 2, "wait S");
            auto s = parseNumber(t[1]);
            // Checked as a double: a frame count past long's range does not convert.
            double n = s ? std::round(*s * stage().frameRate()) : -1;
            // Written as a negated test so that not-a-number is refused too; -1 stands for text
            // that did not parse. At 25 frames a second, "wait 0.5" gives 12.5, rounded to 13
            // frames.
            if (!(n >= 0 && n < 0x1p62)) bad("bad duration '" + t[1] + "'");
            frames(long(n));
        } else if (cmd == "until") {
            // Passes the rest of the line as text, not as words, so spaces inside the expected
            // value are kept.
            doUntil(body.substr(body.find("until") + 5));
        } else if (cmd == "down" || cmd == "move" || cmd == "up") {
            if (t.size() < 3) bad("usage: " + cmd + " ID TARGET");
            int id = touchPoint(t[1]);
            size_t next = 2;
            Target target = parseTarget(t, next);
            // parseTarget moves `next` past one word or two, so words left over show up here.
            if (next != t.size()) bad("usage: " + cmd + " ID TARGET");
            plat::Point p = resolve(target);
            if (cmd == "down") stage().touchBegin(id, p.x, p.y);
            if (cmd == "move") stage().touchMove(id, p.x, p.y);
            if (cmd == "up") stage().touchEnd(id, p.x, p.y);
            checkLeft();
        } else if (cmd == "tap") {
            size_t next = 1;
            if (t.size() < 2) bad("usage: tap TARGET");
            Target target = parseTarget(t, next);
            if (next != t.size()) bad("usage: tap TARGET");
            // Resolved once: the release lands where the press did, even if the press moved the
            // object. No frame runs between the two.
            plat::Point p = resolve(target);
            stage().touchBegin(0, p.x, p.y);
            checkLeft();
            stage().touchEnd(0, p.x, p.y);
            checkLeft();
        } else if (cmd == "drag") {
            doDrag(t);
        } else if (cmd == "key") {
            arity(t, 2, 2, "key back");
            if (t[1] != "back") bad("unknown key '" + t[1] + "'");
            stage().keyDown(plat::KeyEvent::Back);
            checkLeft();
        } else if (cmd == "deactivate") {
            arity(t, 1, 1, "deactivate");
            stage().deactivate();
            checkLeft();
        } else if (cmd == "print") {
            arity(t, 2, 2, "print PATH.PROP");
            // A missing object is an error in the script here, not "null" as in until.
            say(t[1] + " = " + read(t[1], false).value_or("null"));
        } else if (cmd == "expect") {
            // Skips the six letters of "expect"; the command was matched whole, so they are at the
            // start of the body.
            auto [lhs, expected] = condition(body.substr(6), "expect PATH.PROP = VALUE");
            std::string found = read(lhs, false).value_or("null");
            if (found != normaliseExpected(expected))
                fail("expected " + lhs + " = " + expected + ", found " + found);
        } else if (cmd == "sounds") {
            arity(t, 1, 1, "sounds");
            say("sounds:" + joined(recentSounds()));
            forgetSounds();
        } else if (cmd == "expect-sounds") {
            // The list must match in full and in order; with no names, it expects silence. A match
            // clears the log, so the next check starts from here.
            std::vector<std::string> want(t.begin() + 1, t.end());
            auto found = recentSounds();
            if (found != want) fail("expected sounds:" + joined(want) + ", found sounds:" + joined(found));
            forgetSounds();
        } else if (cmd == "expect-played") {
            // Order does not matter and other sounds may have played. The log is kept, so a later
            // expect-sounds still sees these.
            arity(t, 2, SIZE_MAX, "expect-played A ...");
            auto found = recentSounds();
            for (size_t i = 1; i < t.size(); ++i)
                if (std::find(found.begin(), found.end(), t[i]) == found.end())
                    fail("expected " + t[i] + " played, found sounds:" + joined(found));
        } else if (cmd == "shot") {
            arity(t, 2, 2, "shot FILE.png");
            shot(t[1]);
        } else if (cmd == "browser") {
            arity(t, 1, 1, "browser");
            say("browser:" + joined(system_->opened));
            system_->opened.clear();
        } else if (cmd == "expect-browser") {
            std::vector<std::string> want(t.begin() + 1, t.end());
            // Compares the whole list of opened addresses in order; with no words, it expects that
            // none was opened.
            if (system_->opened != want)
                fail("expected browser:" + joined(want) + ", found browser:" + joined(system_->opened));
            system_->opened.clear();
        } else if (cmd == "webview") {
            arity(t, 1, 1, "webview");
            say("webview: " + webViewState());
        } else if (cmd == "expect-webview") {
            // Six words are the command, four numbers and the address. The text is compared as it
            // stands, without normaliseExpected, so numbers must be written as print writes them:
            // "10", not "10.0".
            arity(t, 2, 6, "expect-webview closed | expect-webview X Y W H URL");
            std::string want = body.substr(std::string("expect-webview").size());
            want = trim(want);
            std::string found = webViewState();
            if (found != want) fail("expected webview: " + want + ", found webview: " + found);
        }
    }

    // The latest web view the application made: "closed", or its viewport and address.
    std::string webViewState() const {
        // Goes from the newest to the oldest and skips detached views, so an older view that is
        // still attached is reported when a newer one has closed.
        for (auto it = system_->webViews.rbegin(); it != system_->webViews.rend(); ++it) {
            const plat::ScriptedWebView& v = **it;
            if (!v.isAttached) continue;
            const plat::Rect& r = v.viewport;
            return formatNumber(r.x) + " " + formatNumber(r.y) + " " + formatNumber(r.w) + " " + formatNumber(r.h) +
                   " " + (v.url.empty() ? "null" : v.url);
        }
        return "closed";
    }

    // Names the commands that need a started application; the set-up ones are handled before this
    // is asked.
    static bool isCommand(const std::string& c) {
        for (const char* k : {"tick", "wait", "until", "down", "move", "up", "tap", "drag", "key", "deactivate",
                              "print", "expect", "sounds", "expect-sounds", "expect-played", "shot", "browser",
                              "expect-browser", "webview", "expect-webview"})
            if (c == k) return true;
        return false;
    }

    std::vector<std::string> recentSounds() const {
        std::vector<std::string> names;
        for (const auto& e : audio_->log()) names.push_back(soundName(e));
        return names;
    }
    // What has been read goes: a long run's log stays as short as its scripts' reading.
    void forgetSounds() { audio_->clear(); }

    // "PATH.PROP = VALUE": the left side and the value text.
    static std::pair<std::string, std::string> condition(const std::string& rest, const char* usage) {
        // The first equals sign divides the line, so the value may hold others: "a.text = x=y"
        // expects "x=y". The left side must be a single word.
        size_t eq = rest.find('=');
        if (eq == std::string::npos) bad(std::string("usage: ") + usage);
        std::string lhs = trim(rest.substr(0, eq)), value = trim(rest.substr(eq + 1));
        if (lhs.empty() || lhs.find_first_of(" \t") != std::string::npos) bad(std::string("usage: ") + usage);
        return {lhs, value};
    }

    void doUntil(const std::string& rest) {
        const char* usage = "until PATH.PROP = VALUE [max N]";
        auto [lhs, value] = condition(rest, usage);
        long max = 1000;
        auto words = split(value);
        // "max N" is looked for at the end, so "true max 50" splits into the value "true" and the
        // limit 50.
        if (words.size() >= 2 && words[words.size() - 2] == "max") {
            max = count(words.back(), "frame count", 0);
            // The last "max" is the keyword itself, since the count after it has just been read as
            // a number.
            value = trim(value.substr(0, value.rfind("max")));
        }
        std::string want = normaliseExpected(value);
        // The object may not exist yet: until then its value is null.
        auto current = [&] { return read(lhs, true).value_or("null"); };
        std::string found = current();
        // The value is read before any frame, so a condition that already holds costs none. With
        // "max 3", frames run at i = 0, 1 and 2, and the run fails at i = 3 if the value still
        // differs.
        for (long i = 0; found != want; ++i) {
            if (i == max)
                fail("until " + lhs + " = " + value + " not reached after " + std::to_string(max) + " frames (found " +
                     found + ")");
            frames(1);
            found = current();
        }
    }

    void doDrag(const std::vector<std::string>& t) {
        const char* usage = "usage: drag ID TARGET1 TARGET2 [STEPS]";
        if (t.size() < 4) bad(usage);
        int id = touchPoint(t[1]);
        size_t next = 2;
        Target a = parseTarget(t, next);
        // Two numbers make one target, so "drag 0 10 20" has enough words but no second target.
        if (next >= t.size()) bad(usage);
        Target b = parseTarget(t, next);
        long steps = 5;
        // One word left over is the step count: in "drag 0 10 20 30 40 8" it is 8.
        if (next + 1 == t.size())
            steps = count(t[next], "step count", 1);
        else if (next != t.size())
            bad(usage);
        // Both ends are fixed before the press, so an object that moves with the drag does not
        // shift its goal.
        plat::Point pa = resolve(a), pb = resolve(b);
        stage().touchBegin(id, pa.x, pa.y);
        checkLeft();
        for (long k = 1; k <= steps; ++k) {
            // A frame runs before each move, and the release follows the last move directly. Four
            // steps from x = 0 to 100 move to 25, 50, 75 and 100.
            frames(1);
            double f = double(k) / double(steps);
            // The last step uses the end point itself, so rounding cannot leave the drag slightly
            // off it.
            plat::Point p = k == steps ? pb : plat::Point{pa.x + (pb.x - pa.x) * f, pa.y + (pb.y - pa.y) * f};
            stage().touchMove(id, p.x, p.y);
            checkLeft();
        }
        stage().touchEnd(id, pb.x, pb.y);
        checkLeft();
    }

    void shot(const std::string& file) {
#if ROMP_SIM_HAS_SCREENSHOT
        if (!plat::writeScreenshot(stage(), file)) fail("cannot write " + file);
#else
        fail("screenshots are not available in this build (" + file + ")");
#endif
    }

    // ------------------------------------------------------------ paths and targets

    // "X Y" when the next two words are numbers, otherwise one word that is a path.
    static Target parseTarget(const std::vector<std::string>& t, size_t& i) {
        Target r;
        // Both words must be numbers: "10 box" is read as the path "10", with "box" left for the
        // caller. The caller makes sure that a word exists at `i`.
        if (i + 1 < t.size()) {
            auto x = parseNumber(t[i]), y = parseNumber(t[i + 1]);
            if (x && y) {
                r.isPoint = true;
                r.point = {*x, *y};
                i += 2;
                return r;
            }
        }
        r.path = t[i++];
        return r;
    }

    plat::DisplayObject* find(const std::string& path) { return stage().find(path); }

    // A hit on the object itself counts, and so does one on something inside it when it is a clip.
    bool reaches(plat::DisplayObject* o, plat::Point p) {
        // What a touch would find there, dragged objects aside.
        plat::DisplayObject* hit = stage().hitTestBelowDrags(p);
        if (!hit) return false;
        if (hit == o) return true;
        auto* c = dynamic_cast<plat::Clip*>(o);
        return c && c->contains(hit);
    }

    // Gives the point to touch. A written point is taken as it is; a path needs an object that is
    // shown and can be reached, or the run fails as a touch by hand would.
    plat::Point resolve(const Target& t) {
        if (t.isPoint) return t.point;
        plat::DisplayObject* o = find(t.path);
        if (!o) bad("unknown path " + t.path);
        auto hidden = [&] { fail(t.path + " is hidden or covered"); };
        if (!o->isShown()) hidden();
        // Only points on the stage can be touched.
        plat::Rect b = o->getBounds(nullptr);
        // The bounds are cut to the stage first: an object from x = -20 to 40 is tried at 20, the
        // middle of its visible part, not at 10.
        double l = std::max(b.x, 0.0), r = std::min(b.right(), double(stage().stageWidth()));
        double top = std::max(b.y, 0.0), bottom = std::min(b.bottom(), double(stage().stageHeight()));
        if (l > r || top > bottom) hidden();
        plat::Point centre{(l + r) / 2, (top + bottom) / 2};
        if (reaches(o, centre)) return centre;
        // When the centre is covered, points 4 apart are tried row by row from the top, starting 2
        // inside the edge. The first that reaches the object is used.
        constexpr double kStep = 4;
        for (double y = top + kStep / 2; y < bottom; y += kStep)
            for (double x = l + kStep / 2; x < r; x += kStep)
                if (reaches(o, {x, y})) return {x, y};
        hidden();
        // Not reached, since hidden throws through fail; the lambda does not say so to the
        // compiler.
        return {};
    }

    // ------------------------------------------------------------ properties

    // The printed value of PATH.PROP; nullopt for an absent object when `absentIsNull`.
    std::optional<std::string> read(const std::string& pathProp, bool absentIsNull) {
        // The last dot divides path from property: "a.b.x" reads x of "a.b". An empty half on
        // either side is refused.
        size_t dot = pathProp.rfind('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == pathProp.size()) bad("expected PATH.PROP, got '" + pathProp + "'");
        std::string path = pathProp.substr(0, dot), prop = pathProp.substr(dot + 1);
        plat::DisplayObject* o = find(path);
        if (!o) {
            if (absentIsNull) return std::nullopt;
            bad("unknown path " + path);
        }
        auto v = property(*o, prop);
        // `absentIsNull` excuses a missing object but not a missing property, so a misspelt one
        // stops until at once rather than using up its frames.
        if (!v) bad("unknown property " + prop + " of " + path);
        return v;
    }

    static std::optional<std::string> property(const plat::DisplayObject& o, const std::string& p) {
        auto v = o.property(p);
        if (!v) return std::nullopt;
        return formatValue(*v);
    }

    std::ostream& out_;
    std::shared_ptr<plat::RecordingAudio> audio_;
    std::shared_ptr<plat::ScriptedSystem> system_;
    std::shared_ptr<plat::ScriptedNetwork> network_;
    // Declared after the services, so it is destroyed before them.
    std::unique_ptr<plat::Runtime> runtime_;
    std::function<bool(const std::string&)> setStore_;
    std::function<void(long)> beforeFrame_;
    bool started_ = false;
    bool leaving_ = false;
    // The last line read, counted from 1; a failure in starting after the script's end is reported
    // under it.
    int line_ = 0;
};

}  // namespace

// A failure while the application is being set up, before any line is read, gives kBadScript; run
// handles what is thrown after that.
int run(const Options& options, std::istream& script, std::ostream& out) {
    std::unique_ptr<Interpreter> in;
    try {
        in = std::make_unique<Interpreter>(options, out);
    } catch (const std::exception& e) {
        out << "romp-sim: " << e.what() << '\n' << std::flush;
        return kBadScript;
    }
    return in->run(script);
}

// Follows Linux's link to the running program; where it cannot be read, the current folder is
// used.
std::string executableDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return ".";
    return exe.parent_path().string();
}

int main(int argc, char** argv, const std::string& defaultLibrary, std::function<bool(const std::string&)> setStore) {
    const char* usage = "usage: romp-sim [--library FILE] [--seed N] [SCRIPT | -]\n";
    std::string library = defaultLibrary, script = "-";
    Options opt;
    opt.setStore = std::move(setStore);
    bool haveScript = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option without its value fails this test and ends in the usage message below, because
        // it starts with a dash.
        if ((a == "--library" || a == "--seed") && i + 1 < argc) {
            std::string v = argv[++i];
            if (a == "--library") {
                library = v;
            } else {
                auto n = parseInteger(v);
                if (!n || *n < 0) {
                    std::cerr << "romp-sim: bad seed '" << v << "'\n" << usage;
                    return kBadScript;
                }
                opt.seed = uint64_t(*n);
            }
        } else if (a == "-h" || a == "--help") {
            std::cout << usage;
            // A lone dash is a script name, meaning standard input; a second name is refused.
            return kOk;
        } else if (!haveScript && (a == "-" || a.rfind("-", 0) != 0)) {
            script = a;
            haveScript = true;
        } else {
            std::cerr << usage;
            return kBadScript;
        }
    }
    // The library's folder holds the application's files (pictures, son/).
    std::filesystem::path lib(library);
    // The folder keeps a trailing slash: "assets/library.json" gives "assets/" and "library.json",
    // and a bare file name gives "./".
    opt.assetsDir = lib.has_parent_path() ? lib.parent_path().string() + "/" : std::string("./");
    opt.libraryFile = lib.filename().string();
    if (script == "-") return run(opt, std::cin, std::cout);
    std::error_code ec;
    // On Linux a folder can open as a stream and then give no lines, which would pass as an empty
    // script.
    if (std::filesystem::is_directory(script, ec)) {
        std::cout << "romp-sim: cannot read " << script << " (a folder)\n" << std::flush;
        return kBadScript;
    }
    std::ifstream in(script);
    if (!in) {
        std::cout << "romp-sim: cannot read " << script << '\n' << std::flush;
        return kBadScript;
    }
    return run(opt, in, std::cout);
}

}  // namespace romp::sim
