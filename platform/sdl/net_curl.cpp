#include "net_curl.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include <curl/curl.h>

#include "platform/dynlib.h"
#include "platform/stage.h"

namespace plat {

// Outlives the network object: each request thread holds it until it has posted.
struct CurlNetwork::Shared {
    std::mutex m;
    std::condition_variable idle;
    int inFlight = 0;
};

namespace {
size_t discard(char*, size_t size, size_t n, void*) { return size * n; }

// libcurl and the dozens of libraries behind it are loaded by the first request, on its own
// thread: linked in, they cost the start-up about 20 ms before main even runs.
struct CurlApi {
    CURLcode (*globalInit)(long) = nullptr;
    CURL* (*easyInit)() = nullptr;
    CURLcode (*setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*perform)(CURL*) = nullptr;
    CURLcode (*getinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*cleanup)(CURL*) = nullptr;
    bool ok = false;

    CurlApi() {
        const RuntimeLibrary lib("libcurl.so.4");
        ok = lib.bind(globalInit, "curl_global_init") && lib.bind(easyInit, "curl_easy_init") &&
             lib.bind(setopt, "curl_easy_setopt") && lib.bind(perform, "curl_easy_perform") &&
             lib.bind(getinfo, "curl_easy_getinfo") && lib.bind(cleanup, "curl_easy_cleanup");
        // Global set-up runs once, here, before any handle exists (the static's guard orders it).
        ok = ok && globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    }
};

const CurlApi& curlApi() {
    static const CurlApi api;
    return api;
}

HttpStatus fetchStatus(const std::string& url, long timeoutMs) {
    HttpStatus st;
    const CurlApi& api = curlApi();
    if (!api.ok) return st;
    CURL* c = api.easyInit();
    if (!c) return st;
    api.setopt(c, CURLOPT_URL, url.c_str());
    api.setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    api.setopt(c, CURLOPT_TIMEOUT_MS, timeoutMs);
    api.setopt(c, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    // Signals for timeouts are not safe with threads.
    api.setopt(c, CURLOPT_NOSIGNAL, 1L);
    api.setopt(c, CURLOPT_WRITEFUNCTION, &discard);
    if (api.perform(c) == CURLE_OK) {
        long code = 0;
        api.getinfo(c, CURLINFO_RESPONSE_CODE, &code);
        if (code > 0) st = {true, int(code), code >= 300 && code < 400};
    }
    api.cleanup(c);
    return st;
}
}  // namespace

CurlNetwork::CurlNetwork(std::chrono::milliseconds timeout)
    : shared_(std::make_shared<Shared>()), timeout_(timeout) {}

CurlNetwork::~CurlNetwork() = default;

void CurlNetwork::request(const std::string& url, std::function<void(HttpStatus)> done) {
    Stage* stage = Stage::current();
    if (!stage) return;
    // A stage owned by a shared_ptr is held while posting; a stage that is not (a test's
    // local one) is only checked for life.
    std::weak_ptr<DisplayObject> owner = stage->weak_from_this();
    bool owned = !owner.expired();
    std::weak_ptr<const void> life = stage->lifeToken();
    {
        std::lock_guard lock(shared_->m);
        ++shared_->inFlight;
    }
    long timeoutMs = long(timeout_.count());
    std::thread([shared = shared_, url, done = std::move(done), owner, owned, life, stage, timeoutMs]() mutable {
        HttpStatus st = fetchStatus(url, timeoutMs);
        auto completion = [done = std::move(done), st] { done(st); };
        if (owned) {
            if (auto keep = owner.lock()) static_cast<Stage*>(keep.get())->post(std::move(completion));
        } else if (!life.expired()) {
            stage->post(std::move(completion));
        }
        std::lock_guard lock(shared->m);
        if (--shared->inFlight == 0) shared->idle.notify_all();
    }).detach();
}

bool CurlNetwork::waitIdle(std::chrono::milliseconds limit) {
    std::unique_lock lock(shared_->m);
    return shared_->idle.wait_for(lock, limit, [&] { return shared_->inFlight == 0; });
}

int CurlNetwork::inFlight() const {
    std::lock_guard lock(shared_->m);
    return shared_->inFlight;
}

}  // namespace plat
