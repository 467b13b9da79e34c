// HTTP requests with libcurl, one background thread per request. The answer is posted to the
// stage that was current when the request was made and delivered on the frame thread. Nothing
// is sent beyond the request itself: no cookies are kept, no identifying headers are added.
#pragma once
#include <chrono>
#include <memory>
#include <string>

#include "platform/net.h"

namespace plat {

class CurlNetwork : public Network {
public:
    explicit CurlNetwork(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    ~CurlNetwork() override;

    // Redirects are not followed: a 3xx answer reports redirected. No answer at all (refused,
    // timed out, bad address) reports answered=false. An answer for a stage that is gone
    // by then is dropped.
    void request(const std::string& url, std::function<void(HttpStatus)> done) override;
    // A 200 answer whose body is a PNG picture of at most kMaxPictureBytes and kMaxPictureSide
    // pixels a side; anything else (or no answer within the timeout) gives null. The picture
    // is decoded and fitted on the request's thread and kept in memory, never in a file.
    void loadPicture(const std::string& url, PictureFit fit, PictureDone done) override;
    static constexpr size_t kMaxPictureBytes = 4 << 20;
    static constexpr int kMaxPictureSide = 4096;

    // Waits until every request made so far has posted its answer, or `limit` has passed.
    bool waitIdle(std::chrono::milliseconds limit);
    int inFlight() const;

private:
    struct Shared;
    // Runs `work` on a thread of its own and posts its completion to the current stage.
    void runOffFrame(std::function<std::function<void()>()> work);
    std::shared_ptr<Shared> shared_;
    std::chrono::milliseconds timeout_;
};

}  // namespace plat
