// The committed sound files: one per bank entry, each decodable, audible, unclipped and distinct.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "platform/sdl/audio_sdl.h"
#include "sound/Playsound.h"

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SoundFiles, EveryBankFileIsPresentDecodesAndSoundsDistinct) {
    const plat::PcmFormat fmt;  // 44.1 kHz stereo S16, the mixer's layout
    std::map<std::string, std::string> byContent;
    for (std::size_t i = 0; i < Playsound::table().size(); ++i) {
        const std::string name = Playsound::table()[i].name;
        const std::string file = ROMP_ASSETS_DIR + Playsound::path(i);
        SCOPED_TRACE(file);
        ASSERT_TRUE(std::filesystem::is_regular_file(file));

        std::vector<std::uint8_t> pcm;
        ASSERT_TRUE(plat::decodeMp3(file, fmt, pcm));
        std::vector<std::int16_t> s(pcm.size() / 2);
        std::memcpy(s.data(), pcm.data(), s.size() * 2);
        const double seconds = s.size() / 2.0 / fmt.rate;
        EXPECT_GE(seconds, 0.1);
        EXPECT_LE(seconds, name == "Main_Title" ? 16.0 : 3.0);
        int peak = 0;
        for (std::int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_GT(peak, 3000) << "nearly silent";
        EXPECT_LT(peak, 32000) << "clipped";

        auto [it, fresh] = byContent.emplace(readAll(file), name);
        EXPECT_TRUE(fresh) << name << " has the same bytes as " << it->second;
    }
}

}  // namespace
