// Which pictures each frame of a library's root needs, read from the library's structure:
// a root frame shows the symbols placed on it (each on any of its frames, nested symbols
// included), and code may make any symbol that no root placement reaches (effects) at any
// time. Used to keep only the pictures of the screen shown (and of the one coming) in memory.
#pragma once
#include <vector>

namespace plat {

class Library;
class Stage;
struct PictureAsset;

class ScreenPictures {
public:
    explicit ScreenPictures(const Library& lib);

    // The pictures the root needs on `frame`, each once: those of the root placements live
    // on it, and those no root placement reaches.
    std::vector<const PictureAsset*> at(int frame) const;
    // The same for several frames together.
    std::vector<const PictureAsset*> at(const std::vector<int>& frames) const;
    // Only those the root placements live on `frame` show, without the ones code may make.
    std::vector<const PictureAsset*> shownAt(int frame) const;

private:
    struct Span {
        int from, to;
        std::vector<const PictureAsset*> pictures;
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
