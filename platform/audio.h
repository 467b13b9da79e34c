// Audio playback of short sound files: open once, play on a fresh channel,
// stop everything. Backends: SDL with the toy's own mix (the app) and a recorder (tests).
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace plat {

// Handle of an opened sound; -1 means the file could not be opened (silent).
using SoundId = int;

// Plays started while a touch is being dispatched answer that touch: the mix lets them stand out
// over what runs by itself. The stage holds one around each touch event's handlers.
class AnswerScope {
public:
    AnswerScope() { ++depth_; }
    ~AnswerScope() { --depth_; }
    AnswerScope(const AnswerScope&) = delete;
    AnswerScope& operator=(const AnswerScope&) = delete;
    // Whether a play made now on this thread answers a touch.
    static bool active() { return depth_ > 0; }

private:
    static inline thread_local int depth_ = 0;
};

class Audio {
public:
    virtual ~Audio() = default;
    // Opens every file (paths relative to the application's files) at once, reading in
    // parallel where the backend can; a backend may decode a sound later, at its first play.
    // Result[i] belongs to paths[i]; a missing or unreadable file yields -1 and stays silent, as
    // does a sound whose decoding fails later.
    virtual std::vector<SoundId> openAll(const std::vector<std::string>& paths) = 0;
    // Starts a new play from the beginning; loops = extra repetitions
    // (0 plays once, 9999 plays 10000 times). Returns the channel, or -1.
    // Never stops an earlier play of the same sound.
    virtual int play(SoundId id, int loops = 0) = 0;
    // Stops every sound that is playing; later plays work as before.
    virtual void stopAll() = 0;
    // Levels of later plays of a sound, as factors of its file's level (1, the default, plays it
    // as recorded): `alone` for a play that runs by itself, `answer` for one that answers a touch
    // (AnswerScope). A backend that cannot change levels ignores them.
    virtual void setGain(SoundId /*id*/, float /*alone*/, float /*answer*/) {}
};

// The process-wide audio backend used by behaviour code.
Audio& audio();
void setAudio(std::shared_ptr<Audio> a);

// Recording backend: logs every play (by the opened path) and stop-all in order; with an output
// it also plays them through that backend (a real mix to listen to or measure).
class RecordingAudio : public Audio {
public:
    struct Entry {
        std::string path;  // empty for a stop-all
        int loops = 0;
        bool stopAll = false;
        bool answer = false;  // played while a touch was dispatched
    };
    std::vector<SoundId> openAll(const std::vector<std::string>& paths) override;
    int play(SoundId id, int loops = 0) override;
    void stopAll() override;
    void setGain(SoundId id, float alone, float answer) override;
    const std::vector<Entry>& log() const { return log_; }
    void clear() { log_.clear(); }
    // Paths that exist get a valid id; with checkFiles the file must be present.
    void setRoot(std::string root, bool checkFiles) { root_ = std::move(root); checkFiles_ = checkFiles; }
    // Plays, stops and levels also go to `out` from the next openAll on; null: recorded only.
    void setOutput(std::shared_ptr<Audio> out) { out_ = std::move(out); }

private:
    std::vector<std::string> paths_;
    std::shared_ptr<Audio> out_;
    std::vector<SoundId> outIds_;  // out_'s id of each recorded id
    std::vector<Entry> log_;
    std::string root_;
    bool checkFiles_ = false;
    int nextChannel_ = 0;
};

}  // namespace plat
