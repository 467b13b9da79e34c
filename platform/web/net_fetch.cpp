#include "net_fetch.h"

#include <emscripten.h>
#include <unistd.h>

#include <map>
#include <utility>

#include "platform/library.h"
#include "platform/stage.h"

namespace plat {

struct FetchNetwork::Shared {
    int inFlight = 0;
};

namespace {

// A request between its start and the page's report of its end. Everything here runs on the
// page's main thread, which is the frame thread: nothing is locked.
struct Pending {
    std::shared_ptr<FetchNetwork::Shared> shared;
    Stage* stage = nullptr;
    // A stage owned by a shared_ptr is held while posting; one that is not (a test's local
    // one) is only checked for life.
    std::weak_ptr<DisplayObject> owner;
    bool owned = false;
    std::weak_ptr<const void> life;
    // Makes the stage's completion from the page's report.
    std::function<std::function<void()>(const FetchNetwork::Answer&)> complete;
};

std::map<int, Pending>& pending() {
    static std::map<int, Pending> p;
    return p;
}
int g_nextId = 0;
int g_pictures = 0;

// The page's side: one fetch of an absolute http or https address that does not follow
// redirects, sends no cookies and no referrer and gives up after `timeoutMs`. With `file`, a 200 answer's body of at most `maxBytes` that
// is a PNG of at most `maxSide` pixels a side, which the browser decodes, is written there
// (the page's memory file system) and its size reported. The end is reported through
// romp_fetch_finished, from the page's event loop, never from within this call.
// The body is stringified by the preprocessor onto one line: every statement ends with ";".
EM_JS(void, romp_fetch_start, (int id, const char* urlText, const char* fileText, int timeoutMs, int maxBytes, int maxSide), {
    const url = UTF8ToString(urlText);
    const file = fileText ? UTF8ToString(fileText) : "";
    const stop = new AbortController();
    const timer = setTimeout(() => stop.abort(), timeoutMs);
    const none = [0, 0, 0, 0, 0];
    const work = async () => {
        let r;
        try {
            // Plain web addresses only, as on the desktop: a setting cannot make it read a
            // data: or blob: address.
            const scheme = new URL(url).protocol;
            if (scheme !== "http:" && scheme !== "https:") return none;
            r = await fetch(url, { redirect: "manual", credentials: "omit", referrerPolicy: "no-referrer",
                                   cache: "no-store", signal: stop.signal });
        } catch (e) {
            return none;
        }
        if (r.type === "opaqueredirect") return [1, 0, 1, 0, 0];
        const status = r.status;
        const answer = [1, status, status >= 300 && status < 400 ? 1 : 0, 0, 0];
        if (!file || status !== 200 || !r.body) {
            if (r.body) r.body.cancel().catch(() => {});
            return answer;
        }
        const parts = [];
        let n = 0;
        try {
            const reader = r.body.getReader();
            for (;;) {
                const chunk = await reader.read();
                if (chunk.done) break;
                n += chunk.value.length;
                if (n > maxBytes) {
                    reader.cancel().catch(() => {});
                    return answer;
                }
                parts.push(chunk.value);
            }
        } catch (e) {
            return none;
        }
        const bytes = new Uint8Array(n);
        let at = 0;
        for (const p of parts) {
            bytes.set(p, at);
            at += p.length;
        }
        const signature = [137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82];
        if (n < 24 || signature.some((b, i) => bytes[i] !== b)) return answer;
        const head = new DataView(bytes.buffer);
        const w = head.getUint32(16), h = head.getUint32(20);
        if (!(w > 0 && h > 0 && w <= maxSide && h <= maxSide)) return answer;
        if (typeof createImageBitmap === "function") {
            try {
                const decoded = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
                decoded.close();
            } catch (e) {
                return answer;
            }
        }
        try {
            FS.writeFile(file, bytes);
        } catch (e) {
            return answer;
        }
        return [1, status, 0, w, h];
    };
    work().catch(() => none).then((a) => {
        clearTimeout(timer);
        Module["_romp_fetch_finished"](id, a[0], a[1], a[2], a[3], a[4]);
    });
});

void start(const std::shared_ptr<FetchNetwork::Shared>& shared, const std::string& url, const std::string& file,
           std::chrono::milliseconds timeout, std::function<std::function<void()>(const FetchNetwork::Answer&)> complete) {
    Stage* stage = Stage::current();
    if (!stage) return;
    Pending p;
    p.shared = shared;
    p.stage = stage;
    p.owner = stage->weak_from_this();
    p.owned = !p.owner.expired();
    p.life = stage->lifeToken();
    p.complete = std::move(complete);
    int id = ++g_nextId;
    pending().emplace(id, std::move(p));
    ++shared->inFlight;
    romp_fetch_start(id, url.c_str(), file.empty() ? nullptr : file.c_str(), int(timeout.count()),
                     int(FetchNetwork::kMaxPictureBytes), FetchNetwork::kMaxPictureSide);
}

}  // namespace

FetchNetwork::FetchNetwork(std::chrono::milliseconds timeout) : shared_(std::make_shared<Shared>()), timeout_(timeout) {}

FetchNetwork::~FetchNetwork() = default;

void FetchNetwork::request(const std::string& url, std::function<void(HttpStatus)> done) {
    start(shared_, url, "", timeout_, [done = std::move(done)](const Answer& a) mutable -> std::function<void()> {
        HttpStatus st{a.answered, a.status, a.redirected};
        return [done = std::move(done), st] { done(st); };
    });
}

void FetchNetwork::loadPicture(const std::string& url, PictureFit fit, PictureDone done) {
    std::string file = "/tmp/romp-web-picture-" + std::to_string(++g_pictures) + ".png";
    start(shared_, url, file, timeout_, [url, file, fit, done = std::move(done)](const Answer& a) mutable -> std::function<void()> {
        std::shared_ptr<PictureAsset> pic;
        if (a.answered && a.status == 200 && a.width > 0 && a.height > 0) {
            // The file goes with the picture: the page's memory would otherwise keep every
            // banner loaded since it opened.
            pic = std::shared_ptr<PictureAsset>(new PictureAsset, [](PictureAsset* p) {
                ::unlink(p->file.c_str());
                delete p;
            });
            pic->id = "web:" + url;
            pic->file = file;
            fitSize(a.width, a.height, fit, pic->width, pic->height);
        } else {
            ::unlink(file.c_str());
        }
        return [done = std::move(done), pic] { done(pic); };
    });
}

int FetchNetwork::inFlight() const { return shared_->inFlight; }

void FetchNetwork::finished(int id, const Answer& a) {
    auto it = pending().find(id);
    if (it == pending().end()) return;
    Pending p = std::move(it->second);
    pending().erase(it);
    --p.shared->inFlight;
    std::function<void()> completion = p.complete(a);
    if (p.owned) {
        if (auto keep = p.owner.lock()) static_cast<Stage*>(keep.get())->post(std::move(completion));
    } else if (!p.life.expired()) {
        p.stage->post(std::move(completion));
    }
}

}  // namespace plat

extern "C" EMSCRIPTEN_KEEPALIVE void romp_fetch_finished(int id, int answered, int status, int redirected, int width,
                                                        int height) {
    plat::FetchNetwork::finished(id, {answered != 0, status, redirected != 0, width, height});
}
