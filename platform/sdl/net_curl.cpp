#include "net_curl.h"

#include <stdlib.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include <curl/curl.h>

#include "platform/dynlib.h"
#include "platform/library.h"
#include "platform/png_header.h"
#include "platform/sdl/sdl_libs.h"
#include "platform/stage.h"

namespace plat {

// Outlives the network object: each request thread holds it until it has posted.
struct CurlNetwork::Shared {
    std::mutex m;
    std::condition_variable idle;
    int inFlight = 0;
    // The folder of the pictures loaded so far, made by the first one.
    std::string pictureDir;
    int pictures = 0;
    ~Shared() {
        std::error_code ec;
        if (!pictureDir.empty()) std::filesystem::remove_all(pictureDir, ec);
    }
};

namespace {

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

// Where a body goes: nowhere (the probe: its first byte ends the transfer, the status being
// all it needs), or into `text` up to `limit` bytes; more aborts.
struct Body {
    std::string text;
    size_t limit = 0;
    bool keep = false;
};

size_t collect(char* data, size_t size, size_t n, void* user) {
    auto* b = static_cast<Body*>(user);
    size_t len = size * n;
    if (!b->keep) return 0;
    if (b->text.size() + len > b->limit) return 0;  // too large: libcurl stops with an error
    b->text.append(data, len);
    return len;
}

// One GET without following redirects. `body` null: the body is read and dropped.
HttpStatus fetch(const std::string& url, long timeoutMs, Body* body) {
    HttpStatus st;
    const CurlApi& api = curlApi();
    if (!api.ok) return st;
    CURL* c = api.easyInit();
    if (!c) return st;
    Body drop;
    Body* sink = body ? body : &drop;
    api.setopt(c, CURLOPT_URL, url.c_str());
    // Plain web addresses only: a setting cannot turn a request into a file read.
    api.setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    api.setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    api.setopt(c, CURLOPT_TIMEOUT_MS, timeoutMs);
    api.setopt(c, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    // Signals for timeouts are not safe with threads.
    api.setopt(c, CURLOPT_NOSIGNAL, 1L);
    if (body) api.setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(body->limit));
    api.setopt(c, CURLOPT_WRITEFUNCTION, &collect);
    api.setopt(c, CURLOPT_WRITEDATA, sink);
    CURLcode rc = api.perform(c);
    if (rc == CURLE_OK || (rc == CURLE_WRITE_ERROR && !body)) {
        long code = 0;
        api.getinfo(c, CURLINFO_RESPONSE_CODE, &code);
        if (code > 0) st = {true, int(code), code >= 300 && code < 400};
    }
    api.cleanup(c);
    return st;
}

// The size of a PNG picture in `bytes` of at most `maxSide` pixels a side; false for anything
// else. The size comes from the header and is checked before the picture is decoded (a few
// megabytes can announce billions of pixels); the decode, bounded by it, checks the rest.
bool pngSize(const std::string& bytes, int maxSide, int& w, int& h) {
    const ImageApi& img = imageApi();
    const auto* head = reinterpret_cast<const unsigned char*>(bytes.data());
    if (!pngHeaderSize(head, bytes.size(), w, h) || w > maxSide || h > maxSide || !img.ok) return false;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) return false;
    bool ok = false;
    if (SDL_Surface* s = img.IMG_LoadPNG_RW(rw)) {
        ok = s->w == w && s->h == h;
        SDL_FreeSurface(s);
    }
    SDL_RWclose(rw);
    return ok;
}

}  // namespace

CurlNetwork::CurlNetwork(std::chrono::milliseconds timeout)
    : shared_(std::make_shared<Shared>()), timeout_(timeout) {}

CurlNetwork::~CurlNetwork() = default;

void CurlNetwork::runOffFrame(std::function<std::function<void()>()> work) {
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
    std::thread([shared = shared_, work = std::move(work), owner, owned, life, stage]() mutable {
        std::function<void()> completion = work();
        if (owned) {
            if (auto keep = owner.lock()) static_cast<Stage*>(keep.get())->post(std::move(completion));
        } else if (!life.expired()) {
            stage->post(std::move(completion));
        }
        std::lock_guard lock(shared->m);
        if (--shared->inFlight == 0) shared->idle.notify_all();
    }).detach();
}

void CurlNetwork::request(const std::string& url, std::function<void(HttpStatus)> done) {
    long timeoutMs = long(timeout_.count());
    runOffFrame([url, done = std::move(done), timeoutMs]() mutable -> std::function<void()> {
        HttpStatus st = fetch(url, timeoutMs, nullptr);
        return [done = std::move(done), st] { done(st); };
    });
}

void CurlNetwork::loadPicture(const std::string& url, PictureDone done) {
    long timeoutMs = long(timeout_.count());
    std::weak_ptr<Shared> weak = shared_;
    runOffFrame([url, done = std::move(done), timeoutMs, weak]() mutable -> std::function<void()> {
        Body body;
        body.keep = true;
        body.limit = kMaxPictureBytes;
        HttpStatus st = fetch(url, timeoutMs, &body);
        std::shared_ptr<PictureAsset> pic;
        int w = 0, h = 0;
        auto shared = weak.lock();
        if (shared && st.answered && st.status == 200 && pngSize(body.text, kMaxPictureSide, w, h)) {
            std::string file;
            {
                std::lock_guard lock(shared->m);
                std::error_code ec;
                std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
                if (shared->pictureDir.empty() && !ec) {
                    std::string tmpl = (tmp / "romp-web-XXXXXX").string();
                    if (mkdtemp(tmpl.data())) shared->pictureDir = tmpl;
                }
                if (!shared->pictureDir.empty())
                    file = shared->pictureDir + "/picture-" + std::to_string(++shared->pictures) + ".png";
            }
            std::ofstream out(file, std::ios::binary);
            if (!file.empty() && out.write(body.text.data(), std::streamsize(body.text.size())) && out.flush()) {
                pic = std::make_shared<PictureAsset>();
                pic->id = "web:" + url;
                pic->file = file;
                pic->width = w;
                pic->height = h;
            }
        }
        // SDL_image keeps its error text in this thread's storage, which SDL would not free
        // when a thread it did not make ends.
        SDL_TLSCleanup();
        return [done = std::move(done), pic] { done(pic); };
    });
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
