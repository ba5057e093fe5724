// SPDX-License-Identifier: MIT
#pragma once

// The speech helper's wire format, shared by the helper (hbspeechd) and the host's client.
// Neither side trusts the other's bytes: every frame is checked as it is read, against
// fixed limits, and nothing is allocated by a size the peer sends beyond those limits.
//
// A frame is an 8-byte header (payload length u32, type u16, zero u16; little endian)
// and its payload. The helper first sends its voices (Voice, Key) and then Ready, or
// Failure when eSpeak NG cannot start. Then the host sends one Speak at a time and reads
// Audio, Word and Phoneme frames until the Done of that Speak; a Stop of the current
// Speak ends it early (Done follows all the same). A Stop of a finished Speak is ignored.
//
// No Qt here: the helper does not load Qt.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace speech::wire {

inline constexpr std::uint32_t kVersion = 1;
inline constexpr std::size_t kHeaderBytes = 8;
// One Speak's text in UTF-8: the host cuts longer texts into segments.
inline constexpr std::size_t kMaxTextBytes = 16384;
inline constexpr std::size_t kMaxSamplesPerFrame = 8192;
// eSpeak NG copies a voice name into 60 bytes; longer ones would be cut short there.
inline constexpr std::size_t kMaxVoiceBytes = 59;
inline constexpr std::size_t kMaxNameBytes = 128; // a voice's name or key in the greeting
inline constexpr std::size_t kMaxPhonemeBytes = 8;
inline constexpr std::size_t kMaxFailureBytes = 256;
// Names and keys a greeting may carry; eSpeak NG 1.51 has about 130 voices and 80 variants.
inline constexpr std::size_t kMaxGreetingEntries = 4096;
inline constexpr std::size_t kMaxPayloadBytes = 16 + 1 + kMaxVoiceBytes + kMaxTextBytes;
inline constexpr std::size_t kBufferBytes = 4 * (kHeaderBytes + kMaxPayloadBytes);

enum class Type : std::uint16_t {
    // host to helper
    Speak = 1,
    Stop = 2,
    // helper to host
    Voice = 16,   // a voice's display name
    Key = 17,     // a lower-case name the voice selection takes: name, file, language, "+variant"
    Ready = 18,   // version, sample rate
    Failure = 19, // eSpeak NG did not start: why
    Audio = 20,   // 16-bit mono samples
    Word = 21,
    Phoneme = 22,
    Done = 23,
};

enum class Side { Host, Helper }; // who reads: each side takes only the other's frames

enum class DoneStatus : std::uint8_t { Said = 0, Stopped = 1 };

struct Message {
    Type type = Type::Done;
    std::uint32_t id = 0;
    // Speak
    std::int32_t rate = 0, pitch = 0, volume = 0;
    std::string voice;
    std::string text; // Speak's text; Voice, Key, Phoneme and Failure's text
    // Ready
    std::uint32_t version = 0, sampleRate = 0;
    // Word, Phoneme: where in the Speak's audio (ms); Word: UTF-16 positions in its text
    std::uint32_t audioMs = 0, start = 0, length = 0;
    DoneStatus status = DoneStatus::Said;
    std::vector<std::int16_t> samples; // Audio
};

// Frames appended to `out`. Texts are cut to their limits.
void AppendSpeak(std::string& out, std::uint32_t id, std::int32_t rate, std::int32_t pitch, std::int32_t volume,
                 std::string_view voice, std::string_view text);
void AppendStop(std::string& out, std::uint32_t id);
void AppendText(std::string& out, Type type, std::string_view text); // Voice, Key, Failure
void AppendReady(std::string& out, std::uint32_t sampleRate);
void AppendAudio(std::string& out, std::uint32_t id, const std::int16_t* samples, std::size_t count);
void AppendWord(std::string& out, std::uint32_t id, std::uint32_t audioMs, std::uint32_t start, std::uint32_t length);
void AppendPhoneme(std::string& out, std::uint32_t id, std::uint32_t audioMs, std::string_view mnemonic);
void AppendDone(std::string& out, std::uint32_t id, DoneStatus status);

// Reads frames from a byte stream in a buffer of fixed size.
class Decoder {
public:
    explicit Decoder(Side side) : side_(side) {}

    // Where the next bytes go and how many fit (0 only when a frame is ready to be taken).
    std::uint8_t* Space();
    std::size_t SpaceBytes() const { return buffer_.size() - end_; }
    void Commit(std::size_t bytes);
    // Copies what fits; returns how many bytes were taken.
    std::size_t Feed(const std::uint8_t* data, std::size_t bytes);

    enum class Result { NeedMore, Frame, Invalid };
    // The next whole frame. Once Invalid, always Invalid: the stream cannot be trusted to
    // find the next frame's start.
    Result Next(Message& message);
    const std::string& Problem() const { return problem_; }
    std::size_t Buffered() const { return end_ - begin_; }

private:
    Result Fail(std::string problem);
    Result Parse(Type type, const std::uint8_t* p, std::size_t n, Message& m);

    Side side_;
    std::array<std::uint8_t, kBufferBytes> buffer_{};
    std::size_t begin_ = 0, end_ = 0;
    bool invalid_ = false;
    std::string problem_;
};

// eSpeak NG's voice name: a voice ("en-us", "English (America)", "gmw/en-US") and an
// optional variant after one "+" ("en+f3", "en+Mr serious"). eSpeak NG copies the variant
// behind a 3-byte folder into 40 bytes and looks its file up by name, so the variant is
// short (at most 32 bytes) and plain (letters, digits, "_", "-", inner blanks; or a
// number of at most two digits), and the voice is at most 40 bytes without control
// characters, "+", "\", a leading "/" or a "..". Empty text: well-formed; else the problem.
std::string VoiceNameProblem(std::string_view utf8Name);

// UTF-16 positions of the code points of UTF-8 text, as eSpeak NG counts them (from 1):
// element i is the position of code point i + 1. Bytes that are no valid UTF-8 count one
// code point each. Also gives the text's length in UTF-16 units.
std::vector<std::uint32_t> CodePointPositions(std::string_view utf8, std::uint32_t* utf16Length = nullptr);

// Where the segment of UTF-16 text that begins at `from` ends: at most `maxUnits` later,
// preferably after a sentence's end, else after a blank, never inside a surrogate pair.
// Each segment's UTF-8 needs at most 3 bytes per unit. `from` < `size` and `maxUnits` > 1.
std::size_t SegmentEnd(const char16_t* text, std::size_t size, std::size_t from, std::size_t maxUnits);

} // namespace speech::wire
