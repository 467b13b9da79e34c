// A PNG's size read from its header alone, before any of it is decoded.
#include <gtest/gtest.h>

#include <string>

#include "platform/png_header.h"

namespace {

// Builds the first 29 bytes of a PNG for a chosen width and height, then checks that
// pngHeaderSize() reads the two numbers back from them or returns false. No pixel data follows, so
// a true answer cannot depend on decoding.
std::string header(unsigned w, unsigned h) {
    // The length is given because the literal holds zero bytes, where a plain C string would end.
    std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (unsigned v : {w, h})
        for (int k = 3; k >= 0; --k) s += char((v >> (8 * k)) & 0xFF);
    return s + std::string("\x08\x06\0\0\0", 5);
}

bool size(const std::string& bytes, int& w, int& h) {
    return plat::pngHeaderSize(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), w, h);
}

TEST(PngHeader, GivesTheAnnouncedSizeAndRefusesAnythingElse) {
    int w = 0, h = 0;
    ASSERT_TRUE(size(header(30000, 30000), w, h)) << "a bomb's size is read, not decoded";
    EXPECT_EQ(w, 30000);
    EXPECT_EQ(h, 30000);
    ASSERT_TRUE(size(header(0x7FFFFFFF, 1), w, h));
    EXPECT_EQ(w, 0x7FFFFFFF);
    // The cut case keeps 23 bytes: 16 up to the chunk's name, then 4 of width and 3 of height.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"no bytes", ""},
        {"cut in the header", header(48, 20).substr(0, 23)},
        {"0 wide", header(0, 20)},
        {"0 high", header(48, 0)},
        {"past 2^31 - 1", header(0x80000000u, 20)},
        {"another first chunk", [] { std::string s = header(48, 20); s[12] = 'I', s[13] = 'D', s[14] = 'A', s[15] = 'T'; return s; }()},
        {"a JPEG", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(40, '\0')},
    };
    for (const Case& c : cases) EXPECT_FALSE(size(c.bytes, w, h)) << c.what;
}

}  // namespace
