#include "net_curl.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <curl/curl.h>

#include "platform/dynlib.h"
#include "platform/library.h"
#include "platform/pixels.h"
#include "platform/png_header.h"
#include "platform/sdl/sdl_libs.h"
#include "platform/stage.h"

namespace plat {

// Outlives the network object: each request thread holds it until it has posted.
struct CurlNetwork::Shared {
    std::mutex m;
    std::condition_variable idle;
    int inFlight = 0;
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

// A PNG picture in `bytes` decoded and scaled down to fit `fit` (at kPictureFitDetail pixels per
// stage pixel), kept in memory: null for anything else or one larger than `maxSide` a side. The
// size comes from the header and is checked before the picture is decoded (a few megabytes can
// announce billions of pixels).
std::shared_ptr<PictureAsset> decodePng(const std::string& bytes, PictureFit fit, int maxSide) {
    const ImageApi& img = imageApi();
    int headW = 0, headH = 0;
    const auto* head = reinterpret_cast<const unsigned char*>(bytes.data());
    if (!img.ok || !pngHeaderSize(head, bytes.size(), headW, headH) || headW > maxSide || headH > maxSide) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) return nullptr;
    std::shared_ptr<PictureAsset> pic;
    if (SDL_Surface* loaded = img.IMG_LoadPNG_RW(rw)) {
        int w = loaded->w, h = loaded->h;
        SDL_Surface* s = w > 0 && h > 0 && w == headW && h == headH
                             ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0)
                             : nullptr;
        SDL_FreeSurface(loaded);
        if (s) {
            pic = std::make_shared<PictureAsset>();
            fitSize(w, h, fit, pic->width, pic->height);
            // Kept at the finest raster scale of its fitted size, never finer than it came.
            int kw = std::clamp(int(std::ceil(pic->width * kPictureFitDetail)), 1, w);
            int kh = std::clamp(int(std::ceil(pic->height * kPictureFitDetail)), 1, h);
            // Scaled straight from the surface's rows when they are packed; copied otherwise.
            std::vector<uint32_t> px;
            const uint32_t* rows = static_cast<const uint32_t*>(s->pixels);
            if (s->pitch != w * 4) {
                px.resize(size_t(w) * size_t(h));
                for (int y = 0; y < h; ++y)
                    std::memcpy(px.data() + size_t(y) * size_t(w), static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch),
                                size_t(w) * 4);
                rows = px.data();
            }
            if (kw != w || kh != h)
                px = resamplePixels(rows, w, h, kw, kh);
            else if (px.empty())
                px.assign(rows, rows + size_t(w) * size_t(h));
            SDL_FreeSurface(s);
            pic->pixels = std::make_shared<const std::vector<uint32_t>>(std::move(px));
            pic->pixelsW = kw, pic->pixelsH = kh;
        }
    }
    SDL_RWclose(rw);
    return pic;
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

void CurlNetwork::loadPicture(const std::string& url, PictureFit fit, PictureDone done) {
    long timeoutMs = long(timeout_.count());
    runOffFrame([url, fit, done = std::move(done), timeoutMs]() mutable -> std::function<void()> {
        Body body;
        body.keep = true;
        body.limit = kMaxPictureBytes;
        HttpStatus st = fetch(url, timeoutMs, &body);
        // Decoded and scaled here, off the frame thread, and held in memory: no file is left
        // behind and the frame thread only uploads a texture of the fitted size.
        std::shared_ptr<PictureAsset> pic;
        if (st.answered && st.status == 200) pic = decodePng(body.text, fit, kMaxPictureSide);
        if (pic) pic->id = "web:" + url;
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
