// SPDX-License-Identifier: MIT
#include "protocol.h"
#include "byteorder.h"

#include <algorithm>
#include <cstring>

namespace speech::wire {

namespace {

using bytes::Put16;
using bytes::Put32;
using bytes::Get16;
using bytes::Get32;

// Writes the 8-byte header that each Append function starts with. The payload size is narrowed to
// u32; the callers keep it within the type's MaxPayload, e.g. at most 16460 bytes for Speak.
void Header(std::string& out, Type type, std::size_t payload)
{
    Put32(out, static_cast<std::uint32_t>(payload));
    Put16(out, static_cast<std::uint16_t>(type));
    // The last two bytes stay zero, because Next rejects a frame whose reserved field holds
    // anything else.
    Put16(out, 0);
}

// The longest prefix of at most `limit` bytes that does not cut a UTF-8 sequence.
std::string_view Cut(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    std::size_t n = limit;
    // If the byte at the limit continues a sequence, the cut backs up to that sequence's lead byte
    // and drops the sequence whole. For "aé" (61 C3 A9) with limit 2, text[2] is A9, so n becomes
    // 1 and only "a" is kept. An ASCII or lead byte at the limit leaves the cut at the limit.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return text.substr(0, n);
}

// The payload limits of each frame type.
std::size_t MaxPayload(Type type)
{
    // Each limit is the largest payload its Append function writes. Stop, Ready, Word and Done
    // have fixed sizes: an id; version and sample rate; four u32; an id and a status byte. Audio
    // is an id plus 8192 two-byte samples, and Phoneme is an id, a time and up to 8 bytes.
    // AppendText also uses these limits to cut Voice, Key and Failure texts.
    switch (type) {
    case Type::Speak:
        return kMaxPayloadBytes;
    case Type::Stop:
        return 4;
    case Type::Voice:
    case Type::Key:
        return kMaxNameBytes;
    case Type::Ready:
        return 8;
    case Type::Failure:
        return kMaxFailureBytes;
    case Type::Audio:
        return 4 + 2 * kMaxSamplesPerFrame;
    case Type::Word:
        return 16;
    case Type::Phoneme:
        return 8 + kMaxPhonemeBytes;
    case Type::Done:
        return 5;
    }
    // Reached only for a value that matches none of the enumerators. Known keeps such codes from
    // getting here through Next.
    return 0;
}

// Next compares this with the reading side, so the helper accepts only these two types and the
// host only the others.
bool FromHost(Type type) { return type == Type::Speak || type == Type::Stop; }

bool Known(std::uint16_t type)
{
    // The accepted codes are exactly the enumerators of Type, so the cast in Next always yields a
    // named type.
    return type == 1 || type == 2 || (type >= 16 && type <= 23);
}

// Bytes of 0x80 and above fail this test, so any text it passes is plain ASCII.
bool IsAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

} // namespace

// ---- writing --------------------------------------------------------------------------------

void AppendSpeak(std::string& out, std::uint32_t id, std::int32_t rate, std::int32_t pitch, std::int32_t volume,
                 std::string_view voice, std::string_view text)
{
    // Both cuts keep whole UTF-8 sequences. The voice's length then fits the single length byte
    // written below, since kMaxVoiceBytes is 59.
    voice = Cut(voice, kMaxVoiceBytes);
    text = Cut(text, kMaxTextBytes);
    // The payload is four 32-bit values (16 bytes), the voice length byte, the voice and then the
    // text. The text has no length of its own and runs to the end of the frame.
    Header(out, Type::Speak, 16 + 1 + voice.size() + text.size());
    Put32(out, id);
    // Signed values travel as their bit pattern, and Parse casts them back, so -10 comes back as
    // -10.
    Put32(out, static_cast<std::uint32_t>(rate));
    Put32(out, static_cast<std::uint32_t>(pitch));
    Put32(out, static_cast<std::uint32_t>(volume));
    out.push_back(static_cast<char>(voice.size()));
    out.append(voice);
    out.append(text);
}

void AppendStop(std::string& out, std::uint32_t id)
{
    Header(out, Type::Stop, 4);
    Put32(out, id);
}

void AppendText(std::string& out, Type type, std::string_view text)
{
    // The cut uses the type's own limit: 128 bytes for Voice and Key, 256 for Failure.
    text = Cut(text, MaxPayload(type));
    Header(out, type, text.size());
    out.append(text);
}

void AppendReady(std::string& out, std::uint32_t sampleRate)
{
    // The payload is the protocol version, which the host requires to equal its kVersion, then the
    // sample rate of the Audio frames.
    Header(out, Type::Ready, 8);
    Put32(out, kVersion);
    Put32(out, sampleRate);
}

void AppendAudio(std::string& out, std::uint32_t id, const std::int16_t* samples, std::size_t count)
{
    // The do-while means even a count of 0 writes one Audio frame that carries just the id. Larger
    // counts are split: 20000 samples give frames of 8192, 8192 and 3616.
    do {
        const std::size_t n = std::min(count, kMaxSamplesPerFrame);
        Header(out, Type::Audio, 4 + 2 * n);
        Put32(out, id);
        for (std::size_t i = 0; i < n; ++i)
            Put16(out, static_cast<std::uint16_t>(samples[i]));
        samples += n;
        count -= n;
    } while (count > 0);
}

void AppendWord(std::string& out, std::uint32_t id, std::uint32_t audioMs, std::uint32_t start, std::uint32_t length)
{
    // Four u32 fields: the Speak id, the audio position in ms, and the word's start and length as
    // UTF-16 positions in the Speak's text.
    Header(out, Type::Word, 16);
    Put32(out, id);
    Put32(out, audioMs);
    Put32(out, start);
    Put32(out, length);
}

void AppendPhoneme(std::string& out, std::uint32_t id, std::uint32_t audioMs, std::string_view mnemonic)
{
    // This is a plain byte cut with no regard for UTF-8. The reader accepts only printable ASCII
    // in this frame.
    mnemonic = mnemonic.substr(0, kMaxPhonemeBytes);
    Header(out, Type::Phoneme, 8 + mnemonic.size());
    Put32(out, id);
    Put32(out, audioMs);
    out.append(mnemonic);
}

void AppendDone(std::string& out, std::uint32_t id, DoneStatus status)
{
    Header(out, Type::Done, 5);
    Put32(out, id);
    // The status byte is 0 (Said) or 1 (Stopped); Parse rejects any other value.
    out.push_back(static_cast<char>(status));
}

// ---- reading --------------------------------------------------------------------------------

std::uint8_t* Decoder::Space()
{
    // Bytes already taken make room only when what is left is moved to the front.
    if (begin_ > 0) {
        // The source and target ranges may overlap, hence memmove. With begin_ 100 and end_ 130,
        // the 30 unread bytes move to offsets 0 to 29 and end_ becomes 30.
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    return buffer_.data() + end_;
}

// Clamped so end_ never passes the buffer's end, whatever count the caller reports.
void Decoder::Commit(std::size_t bytes) { end_ += std::min(bytes, buffer_.size() - end_); }

std::size_t Decoder::Feed(const std::uint8_t* data, std::size_t bytes)
{
    // Space comes first because it compacts the buffer, so SpaceBytes afterwards counts the room
    // freed by frames already taken.
    std::uint8_t* at = Space();
    const std::size_t n = std::min(bytes, SpaceBytes());
    if (n > 0)
        std::memcpy(at, data, n);
    // Only the bytes that fit are taken. The caller drains frames with Next and then feeds the
    // rest again.
    Commit(n);
    return n;
}

Decoder::Result Decoder::Fail(std::string problem)
{
    // The flag makes failure sticky: every later Next returns Invalid without looking at the
    // buffer, and Problem keeps this first reason.
    invalid_ = true;
    problem_ = std::move(problem);
    return Result::Invalid;
}

Decoder::Result Decoder::Next(Message& message)
{
    if (invalid_)
        return Result::Invalid;
    const std::size_t available = end_ - begin_;
    if (available < kHeaderBytes)
        return Result::NeedMore;
    const std::uint8_t* h = buffer_.data() + begin_;
    const std::uint32_t length = Get32(h);
    const std::uint16_t code = Get16(h + 4);
    // The header is checked field by field before the payload arrives. A bad type, the wrong
    // direction, set reserved bits or an oversized length fails at once instead of waiting for
    // more bytes.
    if (!Known(code))
        return Fail("unknown frame type " + std::to_string(code));
    const auto type = static_cast<Type>(code);
    if (FromHost(type) != (side_ == Side::Helper))
        return Fail("frame type " + std::to_string(code) + " from the wrong side");
    if (Get16(h + 6) != 0)
        return Fail("reserved header bits set");
    // The buffer holds four of the largest frames, so any length that passes this check fits once
    // Space has moved the unread bytes to the front.
    if (length > MaxPayload(type))
        return Fail("frame type " + std::to_string(code) + " of " + std::to_string(length) + " bytes, at most " +
                    std::to_string(MaxPayload(type)) + " expected");
    if (available < kHeaderBytes + length)
        return Result::NeedMore;
    const Result r = Parse(type, h + kHeaderBytes, length, message);
    // Only a parsed frame is consumed. After Invalid, begin_ stays where it is, and invalid_ makes
    // every later call return early anyway.
    if (r == Result::Frame)
        begin_ += kHeaderBytes + length;
    // An emptied buffer goes back to offset 0, so the next Space has nothing to move.
    if (begin_ == end_)
        begin_ = end_ = 0;
    return r;
}

Decoder::Result Decoder::Parse(Type type, const std::uint8_t* p, std::size_t n, Message& m)
{
    // The message is reset first so that no field of an earlier frame stays in the caller's
    // message.
    m = Message{};
    m.type = type;
    const auto text = [](const std::uint8_t* b, std::size_t size) {
        return std::string(reinterpret_cast<const char*>(b), size);
    };
    switch (type) {
    case Type::Speak: {
        // 17 bytes are needed: four u32 and the voice length byte.
        if (n < 17)
            return Fail("Speak frame too short");
        m.id = Get32(p);
        m.rate = static_cast<std::int32_t>(Get32(p + 4));
        m.pitch = static_cast<std::int32_t>(Get32(p + 8));
        m.volume = static_cast<std::int32_t>(Get32(p + 12));
        const std::size_t voice = p[16];
        // The voice must fit both the name limit and the frame. With n 20 and a voice length of 5,
        // 17 + 5 exceeds 20, so the frame fails.
        if (voice > kMaxVoiceBytes || 17 + voice > n)
            return Fail("Speak frame with a voice of " + std::to_string(voice) + " bytes");
        m.voice = text(p + 17, voice);
        // This check is still needed after MaxPayload, because a short voice leaves more room than
        // kMaxTextBytes. A voice of 0 in a 16460-byte payload would leave 16443 bytes of text.
        if (n - 17 - voice > kMaxTextBytes)
            return Fail("Speak frame with too long a text");
        m.text = text(p + 17 + voice, n - 17 - voice);
        return Result::Frame;
    }
    case Type::Stop:
        if (n != 4)
            return Fail("Stop frame of " + std::to_string(n) + " bytes, 4 expected");
        m.id = Get32(p);
        return Result::Frame;
    case Type::Voice:
    case Type::Key:
    case Type::Failure:
        // Voice and Key must name something, but a Failure's reason may be empty. Texts are taken
        // as raw bytes.
        if (n == 0 && type != Type::Failure)
            return Fail("empty voice name");
        m.text = text(p, n);
        return Result::Frame;
    case Type::Ready:
        if (n != 8)
            return Fail("Ready frame of " + std::to_string(n) + " bytes, 8 expected");
        m.version = Get32(p);
        m.sampleRate = Get32(p + 4);
        // A Ready from a helper of another version fails here, and the stream stays Invalid from
        // then on.
        if (m.version != kVersion)
            return Fail("helper speaks version " + std::to_string(m.version) + ", " + std::to_string(kVersion) +
                        " expected");
        if (m.sampleRate < 1000 || m.sampleRate > 192000)
            return Fail("sample rate " + std::to_string(m.sampleRate) + " out of range");
        return Result::Frame;
    case Type::Audio:
        // The payload must be an id plus whole 16-bit samples, so an odd remainder means a cut
        // sample. A payload of exactly 4 bytes gives zero samples, matching AppendAudio's frame
        // for a count of 0.
        if (n < 4 || (n - 4) % 2 != 0)
            return Fail("Audio frame of " + std::to_string(n) + " bytes");
        m.id = Get32(p);
        m.samples.resize((n - 4) / 2);
        for (std::size_t i = 0; i < m.samples.size(); ++i)
            m.samples[i] = static_cast<std::int16_t>(Get16(p + 4 + 2 * i));
        return Result::Frame;
    case Type::Word:
        if (n != 16)
            return Fail("Word frame of " + std::to_string(n) + " bytes, 16 expected");
        m.id = Get32(p);
        m.audioMs = Get32(p + 4);
        m.start = Get32(p + 8);
        m.length = Get32(p + 12);
        return Result::Frame;
    case Type::Phoneme:
        if (n < 8)
            return Fail("Phoneme frame too short");
        m.id = Get32(p);
        m.audioMs = Get32(p + 4);
        m.text = text(p + 8, n - 8);
        // eSpeak NG's mnemonics are printable ASCII.
        for (char c : m.text)
            if (c < 0x21 || c > 0x7E)
                return Fail("Phoneme frame with a byte outside printable ASCII");
        return Result::Frame;
    case Type::Done:
        // The payload must be exactly an id and a status byte, and the byte must be a DoneStatus
        // value, 0 or 1.
        if (n != 5 || p[4] > 1)
            return Fail("malformed Done frame");
        m.id = Get32(p);
        m.status = static_cast<DoneStatus>(p[4]);
        return Result::Frame;
    }
    // Reached only for a type that no case handles; Known already keeps such types out of Next.
    return Fail("unknown frame type");
}

// ---- voice names ----------------------------------------------------------------------------

std::string VoiceNameProblem(std::string_view name)
{
    if (name.empty())
        return "the voice name is empty";
    if (name.size() > kMaxVoiceBytes)
        return "the voice name has " + std::to_string(name.size()) + " bytes, at most " +
               std::to_string(kMaxVoiceBytes) + " are allowed";
    // Only the first "+" splits the name, so any further "+" lands in the variant, where the
    // character checks reject it. "en+f3" gives voice "en" and variant "f3". With no "+",
    // substr(0, npos) keeps the whole name as the voice.
    const std::size_t plus = name.find('+');
    const std::string_view voice = name.substr(0, plus);
    if (voice.empty())
        return "the voice name has no voice before its variant";
    if (voice.size() > 40)
        return "the voice part has " + std::to_string(voice.size()) + " bytes, at most 40 are allowed";
    for (char c : voice) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes of 0x80 and above pass this test, so the voice part may hold UTF-8 such as
        // accented letters.
        if (u < 0x20 || u == 0x7F || c == '\\')
            return "the voice part holds a control character or a backslash";
    }
    if (voice.front() == '/' || voice.find("..") != std::string_view::npos)
        return "the voice part is no name of the voice folder";
    if (plus == std::string_view::npos)
        return {};
    const std::string_view variant = name.substr(plus + 1);
    if (variant.empty())
        return "the variant after \"+\" is empty";
    if (variant.size() > 32)
        return "the variant has " + std::to_string(variant.size()) + " bytes, at most 32 are allowed";
    // A variant that begins with a digit counts as a number: "+5" and "+12" pass, while "+123" and
    // "+1a" fail.
    if (variant.front() >= '0' && variant.front() <= '9') {
        if (variant.size() > 2 || !std::all_of(variant.begin(), variant.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return "a numbered variant has one or two digits";
        return {};
    }
    // Every byte of 0x80 or above fails IsAsciiAlnum, so a named variant is plain ASCII.
    for (char c : variant)
        if (!IsAsciiAlnum(c) && c != '_' && c != '-' && c != ' ')
            return "the variant holds a character other than letters, digits, \"_\", \"-\" and blanks";
    // Inner blanks are allowed, as in "Mr serious", but leading and trailing ones are not.
    if (variant.front() == ' ' || variant.back() == ' ')
        return "the variant begins or ends with a blank";
    return {};
}

// ---- positions ------------------------------------------------------------------------------

std::vector<std::uint32_t> CodePointPositions(std::string_view utf8, std::uint32_t* utf16Length)
{
    std::vector<std::uint32_t> positions;
    // There is at most one entry per byte, so this reserve is enough.
    positions.reserve(utf8.size());
    std::uint32_t unit = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        std::size_t length = 1;
        std::uint32_t units = 1;
        // The lead byte sets the sequence length, and only 4-byte sequences take two UTF-16 units.
        // Bytes 0x80 to 0xC1 and 0xF5 to 0xFF stay one byte and one unit. For "aé😀b" the positions
        // come out as 0, 1, 2, 4, with a length of 5.
        if (b >= 0xC2 && b <= 0xDF)
            length = 2;
        else if (b >= 0xE0 && b <= 0xEF)
            length = 3;
        else if (b >= 0xF0 && b <= 0xF4)
            length = 4, units = 2;
        // A sequence cut short or with a stray byte counts its lead byte alone.
        bool whole = i + length <= utf8.size();
        for (std::size_t k = 1; whole && k < length; ++k)
            whole = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
        if (!whole)
            length = 1, units = 1;
        // Each position is recorded before the code point's own units are added, so it is the
        // UTF-16 offset where that code point starts.
        positions.push_back(unit);
        unit += units;
        i += length;
    }
    if (utf16Length)
        *utf16Length = unit;
    return positions;
}

// ---- segments -------------------------------------------------------------------------------

std::size_t SegmentEnd(const char16_t* text, std::size_t size, std::size_t from, std::size_t maxUnits)
{
    // When the rest of the text fits in the window, the segment ends at the end of the text.
    if (size - from <= maxUnits)
        return size;
    // Here size - from exceeds maxUnits, so limit < size and text[limit] below is readable.
    const std::size_t limit = from + maxUnits;
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\n' || c == u'\r' || c == u'\t'; };
    // Look back over the second half of the window only: segments stay long, and the
    // search over the whole text stays linear.
    const std::size_t floor = from + maxUnits / 2;
    std::size_t afterBlank = 0;
    // The scan runs back from the limit. The first end that follows a blank preceded by ".", "!",
    // "?" or a line break returns at once, since it is the latest sentence end in the window. With
    // from 0 and maxUnits 10, the floor is 5, so ends 10 down to 6 are tried.
    for (std::size_t end = limit; end > floor; --end) {
        if (!blank(text[end - 1]))
            continue;
        const char16_t before = end >= 2 ? text[end - 2] : u' ';
        if (before == u'.' || before == u'!' || before == u'?' || before == u'\n')
            return end;
        // The first blank met while scanning back is the latest one, kept as the fallback in case
        // no sentence end turns up.
        if (afterBlank == 0)
            afterBlank = end;
    }
    if (afterBlank != 0)
        return afterBlank;
    // A high surrogate whose low half lies beyond the limit stays with it.
    std::size_t end = limit;
    // If the unit before the limit is a high surrogate and the unit at the limit is its low half,
    // the segment ends one unit earlier. The pair then moves whole into the next segment.
    if (text[end - 1] >= 0xD800 && text[end - 1] <= 0xDBFF && text[end] >= 0xDC00 && text[end] <= 0xDFFF)
        --end;
    return end;
}

} // namespace speech::wire
