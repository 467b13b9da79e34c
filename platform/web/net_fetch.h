// HTTP requests in the browser, through the page's fetch. The answer is posted to the stage
// that was current when the request was made and delivered on the frame thread. Like the
// desktop's back end, nothing is sent beyond the request itself: no cookies, no referrer.
#pragma once
#include <chrono>
#include <memory>
#include <string>

#include "platform/net.h"

namespace plat {

class FetchNetwork : public Network {
public:
    explicit FetchNetwork(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    ~FetchNetwork() override;

    // Redirects are not followed: a redirect reports redirected, with status 0 (the browser
    // hides a redirect's code from the page). No answer at all (refused, timed out, bad
    // address, or an address of another origin that does not allow this page by CORS)
    // reports answered=false. An answer for a stage that is gone by then is dropped.
    void request(const std::string& url, std::function<void(HttpStatus)> done) override;
    // A 200 answer whose body is a PNG picture of at most kMaxPictureBytes and kMaxPictureSide
    // pixels a side that the browser can decode; anything else (or no answer within the
    // timeout) gives null. The picture is kept in the page's memory file system until the
    // last user of the picture lets it go.
    void loadPicture(const std::string& url, PictureFit fit, PictureDone done) override;
    static constexpr size_t kMaxPictureBytes = 4 << 20;
    static constexpr int kMaxPictureSide = 4096;

    int inFlight() const;

    // Where the page reports a request's end (called by the page's script, on the frame thread).
    struct Answer {
        bool answered = false;
        int status = 0;
        bool redirected = false;
        int width = 0, height = 0;  // the picture's, when one was asked for and kept
    };
    static void finished(int id, const Answer& a);
    // What the requests in flight share with the network (their count).
    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
    std::chrono::milliseconds timeout_;
};

}  // namespace plat
