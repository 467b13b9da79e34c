/*
 * Holds the one audio backend the program plays through, and a recorder that stands in until
 * another is installed. The recorder numbers sounds itself and translates those numbers when it
 * passes calls on to an output.
 */
#include "platform/audio.h"

#include <filesystem>
#include <system_error>

namespace plat {

namespace {
std::shared_ptr<Audio>& current() {
    static std::shared_ptr<Audio> a;
    return a;
}
}  // namespace

Audio& audio() {
    // Headless runs and tests get a recorder unless a real backend was installed.
    auto& a = current();
    // A reference returned here must not be kept across setAudio, which may release the backend
    // behind it.
    if (!a) a = std::make_shared<RecordingAudio>();
    return *a;
}

void setAudio(std::shared_ptr<Audio> a) { current() = std::move(a); }

std::vector<SoundId> RecordingAudio::openAll(const std::vector<std::string>& paths) {
    std::vector<SoundId> ids;
    ids.reserve(paths.size());
    // The output gets the full list, so out[i] still matches paths[i] when files are skipped
    // below. On a fresh recorder, three paths with the second missing give 0, -1, 1.
    const std::vector<SoundId> out = out_ ? out_->openAll(paths) : std::vector<SoundId>();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::error_code ec;
        if (checkFiles_ && !std::filesystem::is_regular_file(root_ + paths[i], ec)) {
            ids.push_back(-1);
            continue;
        }
        ids.push_back(static_cast<SoundId>(paths_.size()));
        paths_.push_back(paths[i]);
        outIds_.push_back(i < out.size() ? out[i] : -1);
    }
    return ids;
}

int RecordingAudio::play(SoundId id, int loops) {
    if (id < 0 || static_cast<std::size_t>(id) >= paths_.size()) return -1;
    log_.push_back(Entry{paths_[id], loops, false, AnswerScope::active()});
    if (out_) out_->play(outIds_[id], loops);
    return nextChannel_++;
}

void RecordingAudio::stopAll() {
    log_.push_back(Entry{std::string(), 0, true});
    if (out_) out_->stopAll();
}

void RecordingAudio::setGain(SoundId id, float alone, float answer) {
    if (out_ && id >= 0 && static_cast<std::size_t>(id) < outIds_.size()) out_->setGain(outIds_[id], alone, answer);
}

}  // namespace plat
