// SPDX-License-Identifier: MIT
// hbspeechd: eSpeak NG in a process of its own. The library starts it with a socket as
// standard input and talks the wire format of protocol.h over it; whatever eSpeak NG does
// with a text (it has read freed memory and overrun a buffer on some inputs) ends here,
// never in the program that shows the assistant.
//
// For tests only: HB_SPEECHD_TEST_FAULT=crash:TEXT, hang:TEXT or garbage:TEXT (several
// joined by ",") makes the helper abort, stop answering, or send a frame no reader may
// accept when it is asked to speak a text that contains TEXT. Unset, nothing of it runs.

#include "protocol.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace speech::wire;

constexpr int kChannel = 0;

struct Fault {
    enum Kind { Crash, Hang, Garbage } kind = Crash;
    std::string marker;
};

std::vector<Fault> TestFaults()
{
    std::vector<Fault> faults;
    const char* value = std::getenv("HB_SPEECHD_TEST_FAULT");
    std::string rest = value ? value : "";
    while (!rest.empty()) {
        const std::size_t end = rest.find(',');
        const std::string item = rest.substr(0, end);
        rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
        const std::size_t colon = item.find(':');
        if (colon == std::string::npos || colon + 1 == item.size())
            continue;
        const std::string kind = item.substr(0, colon);
        Fault f;
        if (kind == "crash")
            f.kind = Fault::Crash;
        else if (kind == "hang")
            f.kind = Fault::Hang;
        else if (kind == "garbage")
            f.kind = Fault::Garbage;
        else
            continue;
        f.marker = item.substr(colon + 1);
        faults.push_back(f);
    }
    return faults;
}

// The host has gone when a write fails: nothing is left to do.
void Send(const std::string& bytes)
{
    std::size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::send(kChannel, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            std::_Exit(0);
        at += static_cast<std::size_t>(n);
    }
}

Decoder& Input()
{
    static Decoder decoder(Side::Helper);
    return decoder;
}

// Reads more of the host's bytes; the end of the stream ends the helper.
void ReadMore()
{
    Decoder& d = Input();
    for (;;) {
        std::uint8_t* at = d.Space();
        const ssize_t n = ::read(kChannel, at, d.SpaceBytes());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            std::_Exit(0);
        d.Commit(static_cast<std::size_t>(n));
        return;
    }
}

// The next frame from the host, waiting for it. A host that breaks the format is not
// answered any more.
Message NextFrame()
{
    Message m;
    for (;;) {
        switch (Input().Next(m)) {
        case Decoder::Result::Frame:
            return m;
        case Decoder::Result::Invalid:
            std::_Exit(2);
        case Decoder::Result::NeedMore:
            ReadMore();
        }
    }
}

struct Sink {
    std::uint32_t id = 0;
    std::vector<std::uint32_t> positions; // UTF-16 position of each code point
    std::uint32_t units = 0;              // the text's length in UTF-16 units
    bool stopped = false;
    std::string out;
};

std::uint32_t Position(const Sink& sink, int codePoint)
{
    // eSpeak NG counts code points from 1; past the end is the end.
    if (codePoint < 1 || sink.positions.empty())
        return 0;
    const auto at = static_cast<std::size_t>(codePoint - 1);
    return at < sink.positions.size() ? sink.positions[at] : sink.units;
}

// A Stop from the host while speaking; any other frame now breaks the format.
bool StopAsked(const Sink& sink)
{
    for (;;) {
        Message m;
        const Decoder::Result r = Input().Next(m);
        if (r == Decoder::Result::Invalid)
            std::_Exit(2);
        if (r == Decoder::Result::Frame) {
            if (m.type != Type::Stop)
                std::_Exit(2);
            if (m.id == sink.id)
                return true;
            continue; // a late stop of an earlier text
        }
        pollfd p{kChannel, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0)
            return false;
        ReadMore();
    }
}

int OnSynth(short* wav, int count, espeak_EVENT* events)
{
    auto* sink = static_cast<Sink*>(events ? events->user_data : nullptr);
    if (!sink)
        return 1;
    sink->out.clear();
    if (wav && count > 0)
        AppendAudio(sink->out, sink->id, wav, static_cast<std::size_t>(count));
    for (espeak_EVENT* e = events; e->type != espeakEVENT_LIST_TERMINATED; ++e) {
        const auto ms = static_cast<std::uint32_t>(std::max(e->audio_position, 0));
        // The end of a clause comes as an empty word.
        if (e->type == espeakEVENT_WORD && e->length > 0) {
            const std::uint32_t start = Position(*sink, e->text_position);
            const std::uint32_t end = Position(*sink, e->text_position + e->length);
            AppendWord(sink->out, sink->id, ms, start, end > start ? end - start : 0);
        } else if (e->type == espeakEVENT_PHONEME) {
            std::string id(e->id.string, strnlen(e->id.string, sizeof e->id.string));
            // The host takes printable ASCII only, as eSpeak NG's mnemonics are.
            for (char& c : id)
                if (c < 0x21 || c > 0x7E)
                    c = '?';
            if (!id.empty())
                AppendPhoneme(sink->out, sink->id, ms, id);
        }
    }
    if (!sink->out.empty())
        Send(sink->out);
    if (StopAsked(*sink)) {
        sink->stopped = true;
        return 1;
    }
    return 0;
}

struct Voices {
    std::set<std::string> keys; // lower case: names, files, languages
    std::set<std::string> variants;
};

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Sends the voices and their keys, and keeps the keys to check every Speak's voice.
bool Greet(Voices& voices)
{
    std::string out;
    const auto key = [&](const std::string& k) {
        if (!k.empty() && k.size() <= kMaxNameBytes && voices.keys.insert(k).second)
            AppendText(out, Type::Key, k);
    };
    std::size_t count = 0;
    for (const espeak_VOICE** v = espeak_ListVoices(nullptr); v && *v && count < kMaxGreetingEntries / 8; ++v, ++count) {
        if (!(*v)->name || !*(*v)->name)
            continue;
        AppendText(out, Type::Voice, (*v)->name);
        key(Lower((*v)->name));
        if ((*v)->identifier) {
            const std::string file = Lower((*v)->identifier);
            key(file);
            key(file.substr(file.rfind('/') + 1));
        }
        // Languages: a priority byte, then the name, each ended by a zero; an empty one ends.
        for (const char* l = (*v)->languages; l && *l; l += std::strlen(l + 1) + 2)
            key(Lower(l + 1));
    }
    if (count == 0)
        return false;
    // The variants, as "+name": the host checks the part after "+" against them.
    espeak_VOICE spec{};
    spec.languages = "variant";
    for (const espeak_VOICE** v = espeak_ListVoices(&spec); v && *v && count < kMaxGreetingEntries / 4; ++v, ++count) {
        if (!(*v)->identifier)
            continue;
        const std::string file = Lower((*v)->identifier);
        const std::string name = file.substr(file.rfind('/') + 1);
        if (!name.empty() && name.size() < kMaxNameBytes && voices.variants.insert(name).second)
            AppendText(out, Type::Key, "+" + name);
    }
    Send(out);
    return true;
}

// The voice eSpeak NG is given: the host's name when it is well-formed and installed,
// else English.
std::string Usable(const Voices& voices, const std::string& name)
{
    if (name.empty() || !VoiceNameProblem(name).empty())
        return "en";
    const std::size_t plus = name.find('+');
    std::string base = Lower(name.substr(0, plus));
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    while (!base.empty() && base.front() == ' ')
        base.erase(base.begin());
    if (!voices.keys.count(base))
        return "en";
    if (plus == std::string::npos)
        return base;
    const std::string variant = Lower(name.substr(plus + 1));
    const bool numbered = variant[0] >= '0' && variant[0] <= '9';
    return numbered || voices.variants.count(variant) ? base + "+" + variant : base;
}

void Speak(const Voices& voices, const Message& m, const std::vector<Fault>& faults)
{
    for (const Fault& fault : faults) {
        if (m.text.find(fault.marker) == std::string::npos)
            continue;
        if (fault.kind == Fault::Crash)
            std::abort();
        if (fault.kind == Fault::Hang)
            for (;;)
                ::pause();
        std::string out;
        AppendAudio(out, m.id, nullptr, 0);
        out[0] = out[1] = out[2] = out[3] = '\xFF'; // a length beyond every limit
        Send(out);
    }
    const std::string voice = Usable(voices, m.voice);
    if (espeak_SetVoiceByName(voice.c_str()) != EE_OK)
        espeak_SetVoiceByName("en");
    espeak_SetParameter(espeakRATE, std::clamp(m.rate, 80, 450), 0);
    espeak_SetParameter(espeakPITCH, std::clamp(m.pitch, 0, 100), 0);
    espeak_SetParameter(espeakVOLUME, std::clamp(m.volume, 0, 200), 0);

    Sink sink;
    sink.id = m.id;
    sink.positions = CodePointPositions(m.text, &sink.units);
    espeak_Synth(m.text.c_str(), m.text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &sink);
    std::string out;
    AppendDone(out, m.id, sink.stopped ? DoneStatus::Stopped : DoneStatus::Said);
    Send(out);
}

// Descriptors a host left open without close-on-exec are no business of ours.
void CloseInherited()
{
    if (::close_range(3, ~0U, 0) == 0)
        return;
    const long max = ::sysconf(_SC_OPEN_MAX);
    for (int fd = 3; fd < (max > 0 && max < 65536 ? max : 65536); ++fd)
        ::close(fd);
}

} // namespace

int main()
{
    std::signal(SIGPIPE, SIG_IGN);
    CloseInherited();
    const std::vector<Fault> faults = TestFaults();

    // Without DONT_EXIT a missing data folder would end the helper before it can say why.
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 20, nullptr,
                                       espeakINITIALIZE_PHONEME_EVENTS | espeakINITIALIZE_DONT_EXIT);
    std::string out;
    if (rate <= 0) {
        AppendText(out, Type::Failure, "The speech data of eSpeak NG cannot be loaded.");
        Send(out);
        return 1;
    }
    Voices voices;
    if (!Greet(voices)) {
        AppendText(out, Type::Failure, "eSpeak NG has no voices installed.");
        Send(out);
        return 1;
    }
    espeak_SetSynthCallback(OnSynth);
    espeak_SetVoiceByName("en");
    AppendReady(out, static_cast<std::uint32_t>(rate));
    Send(out);

    for (;;) {
        const Message m = NextFrame();
        if (m.type == Type::Speak)
            Speak(voices, m, faults);
        // A Stop that comes after its text was done needs nothing.
    }
}
