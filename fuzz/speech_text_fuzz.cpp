// SPDX-License-Identifier: MIT
// Text handed to speech, and what comes back from the speech helper, through the library's
// side of the helper: the first byte picks what the rest is.
//   0: bytes from the helper, read by the host in pieces of varying size; each frame made an
//      event of a segment and each phoneme a mouth shape.
//   1: UTF-16 text (lone surrogates too) cut into segments, each sent as a Speak frame and
//      read back by the helper's reader, with its code points mapped to UTF-16 positions.
//   2: a voice name, checked as eSpeak NG may be given it.
//   3: bytes from the host, read by the helper.
// Every limit of the wire format is checked on what is read.
#include "speech/engine.h"
#include "speech/protocol.h"
#include "speech/visemes.h"

#include <QString>

#include <algorithm>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace speech;

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckFrame(const wire::Message& m)
{
    Check(m.samples.size() <= wire::kMaxSamplesPerFrame);
    Check(m.voice.size() <= wire::kMaxVoiceBytes);
    Check(m.text.size() <= wire::kMaxPayloadBytes);
}

void HelperBytes(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return;
    // The first byte sets the size of the pieces the bytes arrive in, as a socket splits them.
    const std::size_t piece = 1 + data[0] * 97u;
    data += 1;
    size -= 1;
    wire::Decoder decoder(wire::Side::Host);
    SegmentPlace place{100, 40, 1000.0, 1500.0, 1200};
    for (std::size_t at = 0;;) {
        wire::Message m;
        const wire::Decoder::Result r = decoder.Next(m);
        if (r == wire::Decoder::Result::Invalid) {
            // Once broken, the stream stays broken.
            Check(!decoder.Problem().empty() && decoder.Next(m) == wire::Decoder::Result::Invalid);
            return;
        }
        if (r == wire::Decoder::Result::Frame) {
            CheckFrame(m);
            EngineEvent e;
            if (EventOfFrame(m, place, e)) {
                Check(e.audioMs >= place.lastEventMs && e.audioMs <= place.receivedMs);
                if (e.kind == EngineEvent::Word) {
                    Check(e.start >= static_cast<int>(place.from) && e.length >= 0);
                    Check(static_cast<std::size_t>(e.start + e.length) <= place.from + place.length);
                } else {
                    const auto v = static_cast<int>(VisemeOfPhoneme(e.phoneme));
                    Check(v >= 0 && v < kVisemeCount);
                }
                place.lastEventMs = e.audioMs;
            }
            continue;
        }
        if (at == size)
            return;
        const std::size_t n = std::min(piece, size - at);
        const std::size_t taken = decoder.Feed(data + at, n);
        Check(taken <= n && decoder.Buffered() <= wire::kBufferBytes);
        at += taken;
    }
}

void Text(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return;
    const std::size_t maxUnits = 2 + data[0] % 64 * 64; // up to the library's 4096
    data += 1;
    size -= 1;
    QString text(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
    std::memcpy(text.data(), data, size / 2 * 2);
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
    const auto length = static_cast<std::size_t>(text.size());
    wire::Decoder helper(wire::Side::Helper);
    for (std::size_t from = 0; from < length;) {
        const std::size_t end = wire::SegmentEnd(units, length, from, maxUnits);
        Check(end > from && end - from <= maxUnits && end <= length);
        // Never between the halves of a pair.
        Check(end == length || !(text.at(static_cast<qsizetype>(end - 1)).isHighSurrogate() &&
                                 text.at(static_cast<qsizetype>(end)).isLowSurrogate()));
        const QString segment = text.mid(static_cast<qsizetype>(from), static_cast<qsizetype>(end - from));
        const QByteArray utf8 = segment.toUtf8();
        Check(static_cast<std::size_t>(utf8.size()) <= 3 * (end - from));
        // The helper counts positions as the library does: in the segment's own UTF-16 units.
        std::uint32_t unitsOfUtf8 = 0;
        const std::vector<std::uint32_t> positions =
            wire::CodePointPositions(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), &unitsOfUtf8);
        Check(unitsOfUtf8 == end - from);
        for (std::size_t i = 1; i < positions.size(); ++i)
            Check(positions[i] > positions[i - 1] && positions[i] < unitsOfUtf8);
        std::string frame;
        wire::AppendSpeak(frame, 1, 175, 50, 100, "en", std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
        Check(helper.Feed(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size()) == frame.size());
        wire::Message m;
        Check(helper.Next(m) == wire::Decoder::Result::Frame);
        Check(m.type == wire::Type::Speak && m.voice == "en");
        if (static_cast<std::size_t>(utf8.size()) <= wire::kMaxTextBytes)
            Check(m.text == utf8.toStdString());
        from = end;
    }
}

void VoiceName(const std::uint8_t* data, std::size_t size)
{
    const std::string name(reinterpret_cast<const char*>(data), size);
    if (!wire::VoiceNameProblem(name).empty())
        return;
    // What is let through fits eSpeak NG's buffers: the name in 60 bytes, the variant with
    // its 3-byte folder in 40.
    Check(!name.empty() && name.size() <= wire::kMaxVoiceBytes);
    const std::size_t plus = name.find('+');
    Check(plus != 0 && (plus == std::string::npos || plus <= 40));
    if (plus != std::string::npos) {
        Check(name.find('+', plus + 1) == std::string::npos);
        Check(3 + (name.size() - plus - 1) + 1 <= 40);
        Check(name.find('/', plus) == std::string::npos && name.find('.', plus) == std::string::npos);
    }
    Check(name.find("..") == std::string::npos && name[0] != '/');
    for (char c : name)
        Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    // The library's check on its own texts agrees, where the bytes are a text at all.
    const QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    if (text.toUtf8().toStdString() == name)
        Check(Engine::VoiceNameProblem(text).isEmpty());
}

void HostBytes(const std::uint8_t* data, std::size_t size)
{
    wire::Decoder decoder(wire::Side::Helper);
    std::size_t at = 0;
    for (;;) {
        wire::Message m;
        const wire::Decoder::Result r = decoder.Next(m);
        if (r == wire::Decoder::Result::Invalid)
            return;
        if (r == wire::Decoder::Result::Frame) {
            CheckFrame(m);
            Check(m.type == wire::Type::Speak || m.type == wire::Type::Stop);
            Check(m.text.size() <= wire::kMaxTextBytes);
            continue;
        }
        if (at == size)
            return;
        at += decoder.Feed(data + at, size - at);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    switch (data[0] % 4) {
    case 0:
        HelperBytes(data + 1, size - 1);
        break;
    case 1:
        Text(data + 1, size - 1);
        break;
    case 2:
        VoiceName(data + 1, size - 1);
        break;
    default:
        HostBytes(data + 1, size - 1);
        break;
    }
    return 0;
}
