// Network: an HTTP request that reports its status and whether it was redirected.
// Completions are posted to the stage and delivered on the frame thread.
#pragma once
#include <functional>
#include <memory>
#include <string>

namespace plat {

struct HttpStatus {
    bool answered = false;  // false: no answer at all (failure)
    int status = 0;
    bool redirected = false;
};

class Network {
public:
    virtual ~Network() = default;
    virtual void request(const std::string& url, std::function<void(HttpStatus)> done) = 0;
};

// Scripted network for the runner: online (redirect), offline (answer without redirect), fail.
class ScriptedNetwork : public Network {
public:
    enum Mode { Online, Offline, Fail } mode = Offline;
    void request(const std::string& url, std::function<void(HttpStatus)> done) override;
};

Network& net();
void setNetwork(std::shared_ptr<Network> n);

}  // namespace plat
