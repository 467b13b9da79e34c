// Which pictures each frame of a library's root needs, read from the library's structure:
// a root frame shows the symbols placed on it (each on any of its frames, nested symbols
// included), and code may make any symbol that no root placement reaches (effects) at any
// time, or only on the frames it is said to be made on. Used to keep only the pictures of the
// screen shown (and of the one coming) in memory, and the ones a screen shows as it comes in
// at their best.
#pragma once
#include <string>
#include <vector>

namespace plat {

class Library;
class Stage;
struct PictureAsset;

class ScreenPictures {
public:
    // A symbol no root placement reaches that code makes only while the root is on `frame`
    // (a dialog of one screen).
    struct MadeOn {
        std::string symbol;
        int frame = 0;
    };
    explicit ScreenPictures(const Library& lib, const std::vector<MadeOn>& madeOn = {});

    // The pictures the root needs on `frame`, each once: those of the root placements live
    // on it, and those no root placement reaches.
    std::vector<const PictureAsset*> at(int frame) const;
    // The same for several frames together.
    std::vector<const PictureAsset*> at(const std::vector<int>& frames) const;
    // Only those the root placements live on `frame` show, without the ones code may make.
    std::vector<const PictureAsset*> shownAt(int frame) const;
    // Of at(frames), those that are not shown as the screens come in: a clip's frames after its
    // first and layers hidden at first (poses, frame-by-frame series, a night), and what code
    // makes at any time (effects). They can wait until they are first drawn. A placement over
    // several screens (a transition) comes in with each of them: none of its pictures waits.
    std::vector<const PictureAsset*> laterAt(const std::vector<int>& frames) const;
    // Of shownAt(frame), those shown as the screen comes in: what it must have before it is seen.
    std::vector<const PictureAsset*> comingInAt(int frame) const;
    // Of at(frames), those of the symbols code makes on these frames only (MadeOn): a dialog's,
    // needed when it opens, all at once.
    std::vector<const PictureAsset*> dialogsAt(const std::vector<int>& frames) const;

private:
    struct Span {
        int from, to;
        std::vector<const PictureAsset*> pictures;
        std::vector<const PictureAsset*> later;  // of pictures, those not shown as it comes in
        bool dialog = false;                     // made by code on these frames (MadeOn)
    };
    std::vector<const PictureAsset*> collect(const std::vector<int>& frames, bool withUnplaced) const;
    std::vector<Span> spans_;
    std::vector<const PictureAsset*> unplaced_;
};

// Which of the root's frames a renderer that keeps only the screens' pictures needs: the one the
// stage's root shows and the one a transition announced. Each call returns the frames needed
// when they changed, else nothing.
class ScreenFollower {
public:
    // The root (the stage's first child) moved to another frame since the last call.
    std::vector<int> follow(const Stage& stage);
    // A transition will take the root to `frame` soon.
    std::vector<int> announce(int frame);
    void reset() { rootFrame_ = announced_ = 0; }

private:
    int rootFrame_ = 0, announced_ = 0;
};

}  // namespace plat
