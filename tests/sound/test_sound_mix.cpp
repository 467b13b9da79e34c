// The toy's mix on its own, without a device: gains, loops, voices, the ducking of what runs by
// itself under an answer to a touch, and the limiter that keeps every sum under full scale while
// leaving a lone sound as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/sound_mix.h"

namespace {

using plat::SoundMix;
constexpr int kDelay = SoundMix::kLookAhead - 1;

std::vector<std::int16_t> sine(double hz, double amplitude, std::size_t frames) {
    std::vector<std::int16_t> s(frames);
    for (std::size_t i = 0; i < frames; ++i)
        s[i] = static_cast<std::int16_t>(std::lrint(amplitude * 32767 * std::sin(2 * M_PI * hz * i / 44100.0)));
    return s;
}

std::vector<std::int16_t> render(SoundMix& m, std::size_t frames) {
    std::vector<std::int16_t> out(frames);
    // Odd sizes, as a device may ask for.
    for (std::size_t done = 0; done < frames;) {
        const std::size_t n = std::min<std::size_t>(777, frames - done);
        m.render(out.data() + done, n);
        done += n;
    }
    return out;
}

int peakOf(const std::vector<std::int16_t>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    int p = 0;
    for (std::size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::abs(int(s[i])));
    return p;
}

TEST(SoundMix, ALoneSoundPlaysAtTheMasterGainAndItsOwnGain) {
    const auto tone = sine(440, 0.84, 4410);  // as loud as the generator makes any sound
    struct Case {
        float gain;
        int loops;
    };
    for (const Case c : {Case{1.0f, 0}, Case{0.25f, 0}, Case{1.0f, 2}}) {
        SCOPED_TRACE(testing::Message() << "gain " << c.gain << ", loops " << c.loops);
        SoundMix m;
        const int id = m.addSound(tone.data(), tone.size());
        m.setGain(id, c.gain, c.gain);
        ASSERT_GE(m.play(id, c.loops), 0);
        EXPECT_EQ(m.playing(), 1);
        const std::size_t plays = 1 + c.loops;
        const auto out = render(m, tone.size() * plays + 1000);
        // Sample for sample, after the limiter's look-ahead: the limiter leaves it alone.
        for (std::size_t i = 0; i < tone.size() * plays; ++i)
            ASSERT_NEAR(out[i + kDelay], tone[i % tone.size()] * SoundMix::kMasterGain * c.gain, 1.0) << i;
        EXPECT_EQ(peakOf(out, tone.size() * plays + kDelay), 0);
        EXPECT_EQ(m.playing(), 0);
        EXPECT_EQ(m.framesRendered(), out.size());
    }
}

TEST(SoundMix, NoSumReachesFullScaleAndTheLevelComesBackAfterIt) {
    const auto loud = sine(220, 0.84, 8820);
    const auto click = sine(3000, 0.84, 64);  // a sharp transient, as short as the look-ahead
    const auto after = sine(440, 0.5, 44100);
    for (int voices : {2, 5, 40, 1024}) {
        SCOPED_TRACE(testing::Message() << voices << " voices");
        SoundMix m;
        const int a = m.addSound(loud.data(), loud.size());
        const int b = m.addSound(click.data(), click.size());
        for (int v = 0; v < voices; ++v) ASSERT_GE(m.play(v % 3 ? a : b, 0), 0);
        auto out = render(m, loud.size());
        EXPECT_LE(peakOf(out), std::lrint(SoundMix::kLimit * 32768)) << "limited to -1 dBFS";
        EXPECT_GT(peakOf(out), 0.8 * SoundMix::kLimit * 32768) << "and not much below";
        // Half a second later a lone sound is back at its own level.
        const int c = m.addSound(after.data(), after.size());
        render(m, 22050);
        m.play(c, 0);
        out = render(m, after.size());
        EXPECT_NEAR(peakOf(out), 0.5 * 32767 * SoundMix::kMasterGain, 0.01 * 32768);
    }
}

TEST(SoundMix, VoicesGrowToTheirLimitAndStopAllFreesThem) {
    const auto tone = sine(440, 0.1, 1000);
    SoundMix m;
    const int id = m.addSound(tone.data(), tone.size());
    EXPECT_EQ(m.voices(), SoundMix::kStartVoices);
    for (int i = 0; i < SoundMix::kMaxVoices; ++i) ASSERT_EQ(m.play(id, 9999), i);
    EXPECT_EQ(m.voices(), SoundMix::kMaxVoices);
    EXPECT_EQ(m.play(id, 0), -1);
    EXPECT_EQ(m.playing(), SoundMix::kMaxVoices);
    m.stopAll();
    EXPECT_EQ(m.playing(), 0);
    EXPECT_EQ(peakOf(render(m, 1000), kDelay), 0);
    EXPECT_EQ(m.play(id, 0), 0);
    EXPECT_EQ(m.play(-1, 0), -1);
    EXPECT_EQ(m.play(id + 1, 0), -1);
}

TEST(SoundMix, SamplesStayAttachedWhileAVoicePlaysThem) {
    const auto tone = sine(440, 0.5, 1000);
    const auto other = sine(880, 0.25, 500);
    SoundMix m;
    const int id = m.addSound(nullptr, 0);
    EXPECT_EQ(m.play(id, 0), -1) << "a sound without samples is silent";
    ASSERT_TRUE(m.setSamples(id, tone.data(), tone.size()));
    // Looping or not, a voice keeps them until it ends or is stopped, whatever other voices of
    // the same sound have done.
    struct Case {
        int loops;
        bool stop;
    };
    for (const Case c : {Case{0, false}, Case{2, false}, Case{9999, true}}) {
        SCOPED_TRACE(testing::Message() << "loops " << c.loops);
        ASSERT_GE(m.play(id, c.loops), 0);
        ASSERT_GE(m.play(id, 0), 0);
        render(m, tone.size() / 2);
        EXPECT_FALSE(m.setSamples(id, nullptr, 0));
        if (c.loops > 0) {
            render(m, tone.size() * 2);  // the once-only voice has ended, the looping one goes on
            EXPECT_EQ(m.playing(), 1);
            EXPECT_FALSE(m.setSamples(id, nullptr, 0));
        }
        if (c.stop)
            m.stopAll();
        else
            render(m, tone.size() * (c.loops + 1));
        EXPECT_EQ(m.playing(), 0);
        ASSERT_TRUE(m.setSamples(id, nullptr, 0));
        EXPECT_EQ(m.play(id, 0), -1);
        ASSERT_TRUE(m.setSamples(id, tone.data(), tone.size()));
    }
    // New samples play from the next play on, at the sound's gain.
    m.setGain(id, 0.5f, 0.5f);
    ASSERT_TRUE(m.setSamples(id, other.data(), other.size()));
    ASSERT_GE(m.play(id, 0), 0);
    const auto out = render(m, other.size() + 200);
    for (std::size_t i = 0; i < other.size(); ++i)
        ASSERT_NEAR(out[i + kDelay], other[i] * SoundMix::kMasterGain * 0.5f, 1.0) << i;
    EXPECT_FALSE(m.setSamples(id + 1, tone.data(), tone.size()));
}

// RMS of out[from, to) as a factor of full scale.
double rmsOf(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(to - from)) / 32768.0;
}

TEST(SoundMix, APlayThatAnswersATouchTakesTheSoundsAnswerLevel) {
    const auto tone = sine(440, 0.5, 4410);
    SoundMix m;
    const int id = m.addSound(tone.data(), tone.size());
    m.setGain(id, 0.25f, 1.0f);
    for (bool answer : {false, true}) {
        SCOPED_TRACE(answer ? "answer" : "by itself");
        // Long after any answer: nothing is ducked, and each play keeps the level it began with.
        render(m, 44100);
        ASSERT_GE(m.play(id, 0, answer), 0);
        const auto out = render(m, tone.size() + kDelay);
        const float gain = answer ? 1.0f : 0.25f;
        for (std::size_t i = 0; i < tone.size(); ++i)
            ASSERT_NEAR(out[i + kDelay], tone[i] * SoundMix::kMasterGain * gain, 1.0) << i;
    }
}

// A background sound runs; a touch's answer comes in: the background glides down by kDuckGain
// within a few ms, stays down while the answer sounds, for kFrontSeconds at most, and comes back up
// after. An answer older than kFrontSeconds is ducked by a new one.
TEST(SoundMix, WhatRunsByItselfIsDuckedWhileAnAnswerIsInFront) {
    constexpr std::size_t kRate = 44100;
    const auto hum = sine(200, 0.3, kRate * 4);
    const auto answerTone = sine(1000, 0.3, kRate / 5);    // 0.2 s: ends before its time in front
    const auto longAnswer = sine(1000, 0.3, kRate * 2);    // 2 s: outlasts it
    struct Case {
        const char* what;
        const std::vector<std::int16_t>* answer;
        bool answerIsATouch;
    };
    for (const Case c : {Case{"short answer", &answerTone, true}, Case{"long answer", &longAnswer, true},
                         Case{"the same sound by itself", &answerTone, false}}) {
        SCOPED_TRACE(c.what);
        SoundMix m;
        const int bg = m.addSound(hum.data(), hum.size());
        const int an = m.addSound(c.answer->data(), c.answer->size());
        ASSERT_GE(m.play(bg, 0), 0);
        auto before = render(m, kRate / 2);
        const double level = rmsOf(before, kRate / 4, kRate / 2);
        EXPECT_NEAR(m.duckGain(), 1.0f, 1e-6);
        // The answer, played silent here, so that only the hum's level is measured.
        m.setGain(an, 0.0f, 0.0f);
        ASSERT_GE(m.play(an, 0, c.answerIsATouch), 0);
        const auto during =
            render(m, std::min(c.answer->size(), std::size_t(SoundMix::kFrontSeconds * kRate)));
        const double attack = 5 * SoundMix::kDuckAttackSeconds * kRate;
        const double ducked = rmsOf(during, std::size_t(attack), during.size());
        if (!c.answerIsATouch) {
            EXPECT_NEAR(ducked / level, 1.0, 0.02) << "a play by itself ducks nothing";
            continue;
        }
        EXPECT_NEAR(ducked / level, SoundMix::kDuckGain, 0.02);
        // Five time constants after it leaves the front, the hum is back.
        const auto after = render(m, std::size_t(5 * SoundMix::kDuckReleaseSeconds * kRate) + kRate / 10);
        EXPECT_NEAR(rmsOf(after, after.size() - kRate / 10, after.size()) / level, 1.0, 0.02);
        EXPECT_NEAR(m.duckGain(), 1.0f, 0.01f);
    }
    // A new answer ducks an older one that is still sounding, and is not ducked itself.
    SoundMix m;
    const int an = m.addSound(longAnswer.data(), longAnswer.size());
    const int quiet = m.addSound(answerTone.data(), answerTone.size());
    m.setGain(quiet, 0.0f, 0.0f);
    ASSERT_GE(m.play(an, 0, true), 0);
    render(m, std::size_t((SoundMix::kFrontSeconds + 5 * SoundMix::kDuckReleaseSeconds) * kRate));
    const double alone = rmsOf(render(m, kRate / 10), 0, kRate / 10);
    ASSERT_GE(m.play(quiet, 0, true), 0);
    const auto under = render(m, kRate / 10);
    EXPECT_NEAR(rmsOf(under, std::size_t(5 * SoundMix::kDuckAttackSeconds * kRate), under.size()) / alone,
                SoundMix::kDuckGain, 0.02);
}

}  // namespace
