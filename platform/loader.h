// Loading a separately built animated resource: a library file whose root symbol is shown
// as the content of a Loader display object.
//
// load() reads and parses the file on the job queue; the completion is posted to the
// stage that is current at the call, so that it is delivered between frames like any other
// event. On the frame thread the completion then makes the library's root symbol (as its
// registered class), adds it as the loader's one child, runs its first-frame actions and
// tells the complete listeners; a missing or invalid file tells the error listeners instead
// and leaves the loader empty. The completion holds the loader weakly: a loader destroyed
// before its load ends is never called back.
//
// The completion comes with the first frame after the read and parse end, which never hold
// up a frame. On a stage that waits for loads (Stage::waitForLoads: the runner, tests) a load
// started between frames completes in the next frame, which waits for it, so that a run with
// the same input always gives the same output.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "display.h"
#include "events.h"
#include "library.h"

namespace plat {

class Loader;

struct LoadEvent {
    enum Type { Complete, Error };
    Type type = Complete;
    Loader* target = nullptr;
    std::string message;  // why an error happened
};

class Loader : public Clip {
public:
    Loader();
    ~Loader() override;

    // Starts loading `file`; a load already under way is forgotten (its completion is dropped).
    void load(const std::string& file);
    bool loading() const { return loading_; }

    // The root symbol's clip once loaded, else null.
    Clip* content() const { return content_.get(); }
    std::shared_ptr<Clip> contentPtr() const { return content_; }
    // The loaded library, else null.
    const std::shared_ptr<Library>& loadedLibrary() const { return lib_; }

    template <class T>
    void onComplete(T* owner, void (T::*fn)(LoadEvent&)) {
        complete_.add(ListenerKey::of(owner, fn), bindMember(owner, fn));
    }
    template <class T>
    void onError(T* owner, void (T::*fn)(LoadEvent&)) {
        error_.add(ListenerKey::of(owner, fn), bindMember(owner, fn));
    }
    // Lambda forms; the caller is responsible for what the lambda captures.
    ListenerKey onComplete(std::function<void(LoadEvent&)> fn);
    ListenerKey onError(std::function<void(LoadEvent&)> fn);

private:
    struct Job;
    void finish(long serial, std::shared_ptr<Library> lib, const std::string& error);

    long serial_ = 0;
    bool loading_ = false;
    std::shared_ptr<Library> lib_;
    std::shared_ptr<Clip> content_;
    ListenerList<LoadEvent&> complete_, error_;
};

}  // namespace plat
