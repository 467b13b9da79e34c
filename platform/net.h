// Network: an HTTP request that reports its status and whether it was redirected, and a
// picture loaded from a web address. Completions are posted to the stage and delivered on the
// frame thread.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

struct PictureAsset;
using PictureDone = std::function<void(std::shared_ptr<const PictureAsset>)>;

// The largest size a picture is shown at, in stage pixels: a larger one is scaled down to fit,
// keeping its proportions, as it is loaded. Zero sides: its own size.
struct PictureFit {
    double w = 0, h = 0;
};
// The fitted picture keeps up to this many pixels per stage pixel (the finest raster scale).
constexpr double kPictureFitDetail = 4;
// The size `w` x `h` takes to fit in `fit` (never larger than its own).
void fitSize(double w, double h, PictureFit fit, double& outW, double& outH);

struct HttpStatus {
    bool answered = false;  // false: no answer at all (failure)
    int status = 0;
    bool redirected = false;
};

class Network {
public:
    virtual ~Network() = default;
    virtual void request(const std::string& url, std::function<void(HttpStatus)> done) = 0;
    // A PNG picture from `url`, fitted to `fit`; null when it cannot be had (no answer, an error
    // status, a body that is not a picture or is too large). Without a picture loader: always null.
    virtual void loadPicture(const std::string& url, PictureFit fit, PictureDone done);
};

// Scripted network for the runner: online (redirect), offline (answer without redirect), fail.
class ScriptedNetwork : public Network {
public:
    enum Mode { Online, Offline, Fail } mode = Offline;
    void request(const std::string& url, std::function<void(HttpStatus)> done) override;
    // Answers every picture request with `picture` unless the mode is Fail; the addresses
    // asked for are kept in order.
    void loadPicture(const std::string& url, PictureFit fit, PictureDone done) override;
    std::shared_ptr<const PictureAsset> picture;
    std::vector<std::string> pictureRequests;
};

Network& net();
void setNetwork(std::shared_ptr<Network> n);

}  // namespace plat
