// SPDX-License-Identifier: MIT
// The speech helper's wire format as each side reads the other: frames whole, split and
// broken; voice names as eSpeak NG may be given them; positions and text segments.
#include "speech/protocol.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string>

#include <gtest/gtest.h>

using namespace speech::wire;

namespace {

// Every frame that `bytes` holds, read as `side` reads them, fed `step` bytes at a time;
// the last element is the decoder's problem when the bytes broke the format.
struct Read {
    std::vector<Message> frames;
    std::string problem;
};

Read ReadAll(const std::string& bytes, Side side, std::size_t step = 1 << 20)
{
    Read r;
    Decoder d(side);
    std::size_t at = 0;
    for (;;) {
        Message m;
        const Decoder::Result result = d.Next(m);
        if (result == Decoder::Result::Frame) {
            r.frames.push_back(m);
            continue;
        }
        if (result == Decoder::Result::Invalid) {
            r.problem = d.Problem();
            return r;
        }
        if (at == bytes.size())
            return r;
        const std::size_t n = std::min(step, bytes.size() - at);
        at += d.Feed(reinterpret_cast<const std::uint8_t*>(bytes.data()) + at, n);
    }
}

std::string Frame(std::uint32_t length, std::uint16_t type, const std::string& payload, std::uint16_t reserved = 0)
{
    std::string out;
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
    out.push_back(static_cast<char>(type & 0xFF));
    out.push_back(static_cast<char>(type >> 8));
    out.push_back(static_cast<char>(reserved & 0xFF));
    out.push_back(static_cast<char>(reserved >> 8));
    return out + payload;
}

} // namespace

TEST(SpeechWire, FramesReadBackWholeAndByteByByte)
{
    std::string fromHost, fromHelper;
    const std::string text = "Hello w\xC3\xB6rld \xF0\x9D\x84\x9E";
    AppendSpeak(fromHost, 7, 175, 50, 100, "en+f3", text);
    AppendStop(fromHost, 7);
    std::vector<std::int16_t> samples(kMaxSamplesPerFrame + 3);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(static_cast<int>(i * 37) - 32768);
    AppendText(fromHelper, Type::Voice, "English (America)");
    AppendText(fromHelper, Type::Key, "+f3");
    AppendReady(fromHelper, 22050);
    AppendAudio(fromHelper, 7, samples.data(), samples.size()); // two frames: the limit and the rest
    AppendWord(fromHelper, 7, 120, 6, 5);
    AppendPhoneme(fromHelper, 7, 130, "w3:");
    AppendDone(fromHelper, 7, DoneStatus::Stopped);

    for (const std::size_t step : {std::size_t(1), std::size_t(7), std::size_t(1) << 20}) {
        SCOPED_TRACE(step);
        const Read host = ReadAll(fromHost, Side::Helper, step);
        ASSERT_EQ(host.problem, "");
        ASSERT_EQ(host.frames.size(), 2u);
        EXPECT_EQ(host.frames[0].type, Type::Speak);
        EXPECT_EQ(host.frames[0].id, 7u);
        EXPECT_EQ(host.frames[0].rate, 175);
        EXPECT_EQ(host.frames[0].voice, "en+f3");
        EXPECT_EQ(host.frames[0].text, text);
        EXPECT_EQ(host.frames[1].type, Type::Stop);

        const Read helper = ReadAll(fromHelper, Side::Host, step);
        ASSERT_EQ(helper.problem, "");
        ASSERT_EQ(helper.frames.size(), 8u);
        EXPECT_EQ(helper.frames[0].text, "English (America)");
        EXPECT_EQ(helper.frames[2].sampleRate, 22050u);
        std::vector<std::int16_t> audio = helper.frames[3].samples;
        EXPECT_EQ(audio.size(), kMaxSamplesPerFrame);
        audio.insert(audio.end(), helper.frames[4].samples.begin(), helper.frames[4].samples.end());
        EXPECT_EQ(audio, samples);
        EXPECT_EQ(helper.frames[5].type, Type::Word);
        EXPECT_EQ(helper.frames[5].start, 6u);
        EXPECT_EQ(helper.frames[5].length, 5u);
        EXPECT_EQ(helper.frames[6].text, "w3:");
        EXPECT_EQ(helper.frames[7].status, DoneStatus::Stopped);
    }
}

TEST(SpeechWire, TextsAreCutToTheirLimitsAtACharactersEdge)
{
    // 16,383 ASCII bytes and a two-byte letter that would end one byte past the limit.
    const std::string text = std::string(kMaxTextBytes - 1, 'a') + "\xC3\xB6";
    std::string bytes;
    AppendSpeak(bytes, 1, 0, 0, 0, std::string(100, 'v'), text);
    const Read r = ReadAll(bytes, Side::Helper);
    ASSERT_EQ(r.frames.size(), 1u);
    EXPECT_EQ(r.frames[0].text, std::string(kMaxTextBytes - 1, 'a'));
    EXPECT_EQ(r.frames[0].voice.size(), kMaxVoiceBytes);
}

TEST(SpeechWire, BrokenFramesAreRefusedAndTheStreamStaysRefused)
{
    const std::string word12(12, '\0');
    const struct {
        const char* what;
        std::string bytes;
        Side reader;
    } cases[] = {
        {"unknown type", Frame(0, 99, ""), Side::Host},
        {"a helper's frame sent to the helper", Frame(0, static_cast<std::uint16_t>(Type::Failure), ""), Side::Helper},
        {"a host's frame sent to the host", Frame(4, static_cast<std::uint16_t>(Type::Stop), "\1\0\0\0"), Side::Host},
        {"reserved bits", Frame(4, static_cast<std::uint16_t>(Type::Stop), std::string("\1\0\0\0", 4), 1), Side::Helper},
        {"a length beyond every limit", Frame(0xFFFFFFFFu, static_cast<std::uint16_t>(Type::Audio), ""), Side::Host},
        {"audio one byte over its limit", Frame(4 + 2 * kMaxSamplesPerFrame + 1, static_cast<std::uint16_t>(Type::Audio), ""), Side::Host},
        {"audio of an odd byte count", Frame(5, static_cast<std::uint16_t>(Type::Audio), std::string(5, '\0')), Side::Host},
        {"a short word", Frame(12, static_cast<std::uint16_t>(Type::Word), word12), Side::Host},
        {"a name over its limit", Frame(kMaxNameBytes + 1, static_cast<std::uint16_t>(Type::Key), ""), Side::Host},
        {"an empty voice name", Frame(0, static_cast<std::uint16_t>(Type::Voice), ""), Side::Host},
        {"another version", Frame(8, static_cast<std::uint16_t>(Type::Ready), std::string("\2\0\0\0\x22\x56\0\0", 8)), Side::Host},
        {"a sample rate of 0", Frame(8, static_cast<std::uint16_t>(Type::Ready), std::string("\1\0\0\0\0\0\0\0", 8)), Side::Host},
        {"a phoneme with a control byte", Frame(9, static_cast<std::uint16_t>(Type::Phoneme), std::string(8, '\0') + "\n"), Side::Host},
        {"a done with an unknown status", Frame(5, static_cast<std::uint16_t>(Type::Done), std::string("\0\0\0\0\2", 5)), Side::Host},
        {"a speak whose voice overruns it", Frame(17, static_cast<std::uint16_t>(Type::Speak), std::string(16, '\0') + "\x05"), Side::Helper},
    };
    std::string good;
    AppendDone(good, 1, DoneStatus::Said);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A good frame first: it is read; then the broken one stops everything, also a good
        // frame after it.
        std::string goodFirst;
        if (c.reader == Side::Host)
            goodFirst = good;
        else
            AppendStop(goodFirst, 1);
        const Read r = ReadAll(goodFirst + c.bytes + goodFirst, c.reader, 3);
        EXPECT_EQ(r.frames.size(), 1u);
        EXPECT_NE(r.problem, "");
    }
}

TEST(SpeechWire, TheDecoderHoldsNoMoreThanItsBuffer)
{
    // A peer that sends without end: the reader takes what fits, never more.
    Decoder d(Side::Host);
    const std::vector<std::uint8_t> flood(kBufferBytes * 2, 0);
    const std::size_t taken = d.Feed(flood.data(), flood.size());
    EXPECT_EQ(taken, kBufferBytes);
    EXPECT_EQ(d.Feed(flood.data(), flood.size()), 0u);
    Message m;
    // Zero bytes read as a frame of type 0, which is no frame.
    EXPECT_EQ(d.Next(m), Decoder::Result::Invalid);
}

TEST(SpeechWire, VoiceNamesAreCheckedAsESpeakNGTakesThem)
{
    const std::string letters37(37, 'a');
    const struct {
        std::string name;
        bool wellFormed;
    } cases[] = {
        {"en", true},
        {"en-us", true},
        {"EN-US", true},
        {"English (America)", true},
        {"Chinese (Mandarin, latin as Pinyin)", true},
        {"Norwegian Bokm\xC3\xA5l", true},
        {"gmw/en-US", true},
        {"en+f3", true},
        {"en+Mr serious", true},
        {"en+3", true},
        {"en+12", true},
        {"en+" + std::string(32, 'a'), true},
        {std::string(40, 'e'), true},
        // The variant that overruns eSpeak NG's buffer (3 + 37 + 1 > 40), and one byte over
        // our limit.
        {"en+" + letters37, false},
        {"en+" + std::string(33, 'a'), false},
        {std::string(41, 'e'), false},
        {"English (America)+" + std::string(32, 'a'), true}, // an unknown variant is the engine's concern
        {std::string(30, 'e') + "+" + std::string(30, 'a'), false}, // 61 bytes: eSpeak NG would cut it
        {"", false},
        {"en+", false},
        {"+f3", false},
        {"en+f3+m1", false},
        {"en+123", false},
        {"en+1a", false},
        {"en+ f3", false},
        {"en+f3 ", false},
        {"en+../../etc/passwd", false},
        {"en+f\xC3\xB6", false},
        {"../../etc/passwd", false},
        {"/etc/passwd", false},
        {"en\n", false},
        {std::string("en\0us", 5), false},
        {"en\\us", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string problem = VoiceNameProblem(c.name);
        EXPECT_EQ(problem.empty(), c.wellFormed) << problem;
    }
}

TEST(SpeechWire, CodePointsMapToUtf16Positions)
{
    const struct {
        std::string utf8;
        std::vector<std::uint32_t> positions;
        std::uint32_t units;
    } cases[] = {
        {"", {}, 0},
        {"ab", {0, 1}, 2},
        {"\xC3\xB6x", {0, 1}, 2},
        {"\xE0\xB4\x8D!", {0, 1}, 2},        // U+0D0D
        {"\xF0\x9D\x84\x9Ex", {0, 2}, 3},    // beyond 16 bits: two units
        {"\xFFx", {0, 1}, 2},                // a stray byte counts alone
        {"\xE0\xB4", {0, 1}, 2},             // a sequence cut short
        {"\xC3x", {0, 1}, 2},                // a lead byte without its follower
        {"\xF0\x9D\x84", {0, 1, 2}, 3},
    };
    for (const auto& c : cases) {
        std::uint32_t units = 99;
        EXPECT_EQ(CodePointPositions(c.utf8, &units), c.positions);
        EXPECT_EQ(units, c.units);
    }
}

TEST(SpeechWire, SegmentsCoverTheTextAndEndAtSentencesOrBlanks)
{
    const auto segments = [](const QString& text, std::size_t max) {
        QStringList out;
        const auto* u = reinterpret_cast<const char16_t*>(text.utf16());
        for (std::size_t from = 0; from < static_cast<std::size_t>(text.size());) {
            const std::size_t end = SegmentEnd(u, static_cast<std::size_t>(text.size()), from, max);
            EXPECT_GT(end, from);
            EXPECT_LE(end - from, max);
            out << text.mid(static_cast<qsizetype>(from), static_cast<qsizetype>(end - from));
            from = end;
        }
        return out;
    };
    const QString pair = QString::fromUtf8("\xF0\x9D\x84\x9E");
    const struct {
        QString text;
        std::size_t max;
        QStringList expected;
    } cases[] = {
        {QStringLiteral("Short."), 20, {QStringLiteral("Short.")}},
        // The sentence's end wins over a later blank within the second half.
        {QStringLiteral("One two. Three four five"), 16, {QStringLiteral("One two. "), QStringLiteral("Three four five")}},
        {QStringLiteral("aaaa bbbb cccc dddd"), 12, {QStringLiteral("aaaa bbbb "), QStringLiteral("cccc dddd")}},
        // A blank in the first half only: the segment is not made that short.
        {QStringLiteral("a bbbbbbbbbbbb"), 8, {QStringLiteral("a bbbbbb"), QStringLiteral("bbbbbb")}},
        // No blank at all: cut at the limit, but never between the halves of a pair.
        {QStringLiteral("abc") + pair + QStringLiteral("de"), 4, {QStringLiteral("abc"), pair + QStringLiteral("de")}},
        {pair + pair + pair, 3, {pair, pair, pair}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QStringList got = segments(c.text, c.max);
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(got.join(QString()), c.text);
    }
}
