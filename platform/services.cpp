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

}  // namespace plat
