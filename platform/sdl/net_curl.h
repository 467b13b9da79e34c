// HTTP requests with libcurl, one background thread per request. The answer is posted to the
// stage that was current when the request was made and delivered on the frame thread.
#pragma once
#include <chrono>
#include <memory>
#include <string>

#include "platform/net.h"

namespace plat {

class CurlNetwork : public Network {
public:
    explicit CurlNetwork(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    ~CurlNetwork() override;

    // Redirects are not followed: a 3xx answer reports redirected. No answer at all (refused,
    // timed out, bad address) reports answered=false. An answer for a stage that is gone
    // by then is dropped.
    void request(const std::string& url, std::function<void(HttpStatus)> done) override;

    // Waits until every request made so far has posted its answer, or `limit` has passed.
    bool waitIdle(std::chrono::milliseconds limit);
    int inFlight() const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::chrono::milliseconds timeout_;
};

}  // namespace plat
