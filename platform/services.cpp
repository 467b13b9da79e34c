/*
 * Holds the process-wide System and Network, each created as a scripted one on first use unless a
 * setter has installed another. Scripted answers are posted to the current stage, which runs them
 * in frame() after its timers; with no current stage they run inside the call itself.
 */
#include "net.h"
#include "stage.h"
#include "system.h"

namespace plat {

namespace {
std::shared_ptr<System> g_system;
std::shared_ptr<Network> g_net;
}  // namespace

System& sys() {
    if (!g_system) g_system = std::make_shared<ScriptedSystem>();
    return *g_system;
}
// Passing null makes the next sys() create a fresh scripted system.
void setSystem(std::shared_ptr<System> s) { g_system = std::move(s); }

Network& net() {
    if (!g_net) g_net = std::make_shared<ScriptedNetwork>();
    return *g_net;
}
void setNetwork(std::shared_ptr<Network> n) { g_net = std::move(n); }

void ScriptedNetwork::request(const std::string&, std::function<void(HttpStatus)> done) {
    HttpStatus st;
    if (mode == Online) st = {true, 302, true};
    if (mode == Offline) st = {true, 200, false};
    // Answers come back like real ones: between frames, on the frame thread.
    if (Stage* s = Stage::current())
        s->post([done, st] { done(st); });
    else
        done(st);
}

namespace {
// Delivers `fn` like a real answer: between frames, on the frame thread.
void deliver(std::function<void()> fn) {
    if (Stage* s = Stage::current())
        s->post(std::move(fn));
    else
        fn();
}
}  // namespace

// Shrinks but never enlarges, keeping proportions; a limit of 0 or less leaves that side free.
// 400x300 into 200x100: width gives k = 0.5, height 150 is still over, so k = 1/3 and the result
// is about 133x100.
void fitSize(double w, double h, PictureFit fit, double& outW, double& outH) {
    double k = 1;
    if (fit.w > 0 && w > fit.w) k = fit.w / w;
    if (fit.h > 0 && h * k > fit.h) k = fit.h / h;
    outW = w * k, outH = h * k;
}

void Network::loadPicture(const std::string&, PictureFit, PictureDone done) {
    deliver([done = std::move(done)] { done(nullptr); });
}

void ScriptedNetwork::loadPicture(const std::string& url, PictureFit, PictureDone done) {
    pictureRequests.push_back(url);
    // Chosen at the request, so changing mode or picture later does not alter an answer already
    // posted.
    std::shared_ptr<const PictureAsset> p = mode == Fail ? nullptr : picture;
    deliver([done = std::move(done), p] { done(p); });
}

std::shared_ptr<WebView> System::createWebView() { return std::make_shared<ScriptedWebView>(); }

}  // namespace plat
