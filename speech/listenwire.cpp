// SPDX-License-Identifier: MIT
#include "listenwire.h"
#include "byteorder.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <map>
#include <set>

namespace speech::listen {

namespace {

using bytes::Put16;
using bytes::Put32;
using bytes::Get16;
using bytes::Get32;

// The header is a 32-bit payload length, the 16-bit type code, then 16 reserved bits.
// Decoder::Next requires the reserved bits to be zero.
void Header(std::string& out, Type type, std::size_t payload)
{
    Put32(out, static_cast<std::uint32_t>(payload));
    Put16(out, static_cast<std::uint16_t>(type));
    Put16(out, 0);
}

// Truncates to at most limit bytes. With limit 4, "english" becomes "engl".
std::string_view Cut(std::string_view text, std::size_t limit) { return text.substr(0, std::min(text.size(), limit)); }

// This is the payload ceiling Decoder::Next checks from the header alone. Ready carries only the
// 32-bit version. Heard has 6 fixed bytes (accepted, confidence, audioMs) and Failure 4 (the
// fault) before their text.
std::size_t MaxPayload(Type type)
{
    switch (type) {
    case Type::Commands:
        return kMaxPayloadBytes;
    case Type::Start:
        return kMaxLanguageBytes;
    case Type::Stop:
    case Type::Began:
    case Type::Ended:
        return 0;
    case Type::Ready:
        return 4;
    case Type::Heard:
        return 6 + kMaxTextBytes;
    case Type::Failure:
        return 4 + kMaxTextBytes;
    }
    // Reached only for a value outside the enumerators.
    return 0;
}

// Codes 1 to 3 are the host's frames and 16 to 20 the helper's. FromHost depends on this split at
// 16.
bool Known(std::uint16_t t) { return (t >= 1 && t <= 3) || (t >= 16 && t <= 20); }
bool FromHost(Type t) { return static_cast<std::uint16_t>(t) < 16; }

// ASCII letters only; any other byte fails NormalisePhrase.
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsPause(char c)
{
    return c == ' ' || c == '\t' || c == '.' || c == ',' || c == '!' || c == '?' || c == ';' || c == ':' || c == '-';
}

} // namespace

// Empty phrases and those over kMaxPhraseBytes are skipped rather than failing, and writing stops
// after kMaxPhrases. Each entry is a 32-bit command, a 16-bit length and the words. Words are not
// normalised here, and the helper's Parse rejects the whole frame if one is not normalised.
void AppendCommands(std::string& out, const std::vector<Phrase>& phrases)
{
    std::string payload;
    std::size_t count = 0;
    for (const Phrase& p : phrases) {
        if (count == kMaxPhrases)
            break;
        if (p.words.empty() || p.words.size() > kMaxPhraseBytes)
            continue;
        Put32(payload, p.command);
        Put16(payload, static_cast<std::uint16_t>(p.words.size()));
        payload += p.words;
        ++count;
    }
    // The header follows the payload's construction because only then is its length known.
    Header(out, Type::Commands, payload.size());
    out += payload;
}

void AppendStart(std::string& out, std::string_view language)
{
    language = Cut(language, kMaxLanguageBytes);
    Header(out, Type::Start, language.size());
    out.append(language);
}

void AppendStop(std::string& out) { Header(out, Type::Stop, 0); }

void AppendReady(std::string& out)
{
    Header(out, Type::Ready, 4);
    Put32(out, kVersion);
}

void AppendBegan(std::string& out) { Header(out, Type::Began, 0); }

// Confidence is clamped to 0 to 100 and accepted is written as 0 or 1, the ranges Parse requires
// of a Heard frame.
void AppendHeard(std::string& out, bool accepted, int confidence, std::uint32_t audioMs, std::string_view words)
{
    words = Cut(words, kMaxTextBytes);
    Header(out, Type::Heard, 6 + words.size());
    out.push_back(accepted ? 1 : 0);
    out.push_back(static_cast<char>(std::clamp(confidence, 0, 100)));
    Put32(out, audioMs);
    out.append(words);
}

void AppendEnded(std::string& out) { Header(out, Type::Ended, 0); }

void AppendFailure(std::string& out, Fault fault, std::string_view why)
{
    why = Cut(why, kMaxTextBytes);
    Header(out, Type::Failure, 4 + why.size());
    // Parse accepts only fault codes 1 to 3.
    Put32(out, static_cast<std::uint32_t>(fault));
    out.append(why);
}

// ---- reading --------------------------------------------------------------------------------

// The helper reads the largest frames (Commands); the host's frames are small.
Decoder::Decoder(Side side)
    : side_(side), buffer_(side == Side::Helper ? kBufferBytes : 4 * (kHeaderBytes + 4 + kMaxTextBytes))
{
}

// Unread bytes move to the front so the whole tail is free. With begin_ 100 and end_ 150, 50 bytes
// move to offset 0 and the returned pointer is at 50. The caller writes there and then calls
// Commit.
std::uint8_t* Decoder::Space()
{
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    return buffer_.data() + end_;
}

// Clamped to the room left, so a too-large count never moves end_ past the buffer.
void Decoder::Commit(std::size_t bytes) { end_ += std::min(bytes, buffer_.size() - end_); }

// Invalid is sticky: every later Next returns Invalid, because once one frame is broken the
// boundaries of the following ones cannot be found.
Decoder::Result Decoder::Fail(std::string problem)
{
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
    if (!Known(code))
        return Fail("unknown frame type " + std::to_string(code));
    const auto type = static_cast<Type>(code);
    // Host frame types are taken only by the helper's decoder, and helper types only by the
    // host's. Each side therefore rejects its own kind of frame coming back.
    if (FromHost(type) != (side_ == Side::Helper))
        return Fail("frame type " + std::to_string(code) + " from the wrong side");
    if (Get16(h + 6) != 0)
        return Fail("reserved header bits set");
    // An oversized length fails at once from the header, instead of waiting for bytes that could
    // never fit in buffer_.
    if (length > MaxPayload(type) || kHeaderBytes + length > buffer_.size())
        return Fail("frame type " + std::to_string(code) + " of " + std::to_string(length) + " bytes");
    if (available < kHeaderBytes + length)
        return Result::NeedMore;
    const Result r = Parse(type, h + kHeaderBytes, length, message);
    // Only a parsed frame is consumed.
    if (r == Result::Frame)
        begin_ += kHeaderBytes + length;
    // An empty buffer resets both indexes, so Space has nothing to move.
    if (begin_ == end_)
        begin_ = end_ = 0;
    return r;
}

Decoder::Result Decoder::Parse(Type type, const std::uint8_t* p, std::size_t n, Message& m)
{
    // Cleared so that no field of a former frame survives into this one.
    m = Message{};
    m.type = type;
    const auto text = [](const std::uint8_t* b, std::size_t size) {
        return std::string(reinterpret_cast<const char*>(b), size);
    };
    switch (type) {
    case Type::Commands: {
        std::size_t at = 0;
        while (at < n) {
            // Each entry needs at least 6 bytes (command 4, length 2). For example, an 11-byte
            // payload holds command 7, length 5 and "go up", which leaves at equal to 11 and ends
            // the loop.
            if (n - at < 6 || m.phrases.size() == kMaxPhrases)
                return Fail("malformed Commands frame");
            Phrase phrase;
            phrase.command = Get32(p + at);
            const std::size_t size = Get16(p + at + 4);
            at += 6;
            if (size == 0 || size > kMaxPhraseBytes || size > n - at)
                return Fail("Commands frame with a phrase of " + std::to_string(size) + " bytes");
            phrase.words = text(p + at, size);
            at += size;
            // Only normalised phrases reach the grammar.
            if (NormalisePhrase(phrase.words) != phrase.words)
                return Fail("Commands frame with a phrase that is not normalised");
            m.phrases.push_back(std::move(phrase));
        }
        return Result::Frame;
    }
    case Type::Start:
        m.text = text(p, n);
        if (!IsLanguageName(m.text))
            return Fail("Start frame with no language name");
        return Result::Frame;
    case Type::Stop:
    case Type::Began:
    case Type::Ended:
        return n == 0 ? Result::Frame : Fail("frame with an unexpected payload");
    case Type::Ready:
        if (n != 4)
            return Fail("Ready frame of " + std::to_string(n) + " bytes");
        m.version = Get32(p);
        if (m.version != kVersion)
            return Fail("helper speaks version " + std::to_string(m.version));
        return Result::Frame;
    case Type::Heard:
        // These checks mirror what AppendHeard writes. The text may hold only lower-case letters,
        // blanks and apostrophes, which are the characters NormalisePhrase produces.
        if (n < 6 || p[0] > 1 || p[1] > 100)
            return Fail("malformed Heard frame");
        m.accepted = p[0] == 1;
        m.confidence = p[1];
        m.audioMs = Get32(p + 2);
        m.text = text(p + 6, n - 6);
        for (char c : m.text)
            if (!(c >= 'a' && c <= 'z') && c != ' ' && c != '\'')
                return Fail("Heard frame with a character outside the grammar's words");
        return Result::Frame;
    case Type::Failure: {
        if (n < 4)
            return Fail("Failure frame too short");
        const std::uint32_t fault = Get32(p);
        // Only fault codes 1 to 3 are accepted.
        if (fault < 1 || fault > 3)
            return Fail("Failure frame with an unknown fault");
        m.fault = static_cast<Fault>(fault);
        m.text = text(p + 4, n - 4);
        return Result::Frame;
    }
    }
    // Reached only for a type the switch does not handle.
    return Fail("unknown frame type");
}

// ---- the grammar ----------------------------------------------------------------------------

std::string NormalisePhrase(std::string_view utf8, std::string* problem)
{
    // Failure returns an empty string, which a successful result never is, so callers test for
    // emptiness. problem, when given, receives the reason.
    const auto fail = [&](const char* why) {
        if (problem)
            *problem = why;
        return std::string();
    };
    // The limit applies to the raw input, before blanks and punctuation are dropped.
    if (utf8.size() > kMaxPhraseBytes)
        return fail("the phrase is too long");
    std::string out;
    std::size_t words = 0, i = 0;
    while (i < utf8.size()) {
        const char c = utf8[i];
        // Pause characters and stray apostrophes only separate words. Any other non-letter,
        // including digits and non-ASCII bytes, fails the phrase. For example, "Don't go, UP!"
        // becomes "don't go up".
        if (IsPause(c) || c == '\'') {
            ++i;
            continue;
        }
        if (!IsLetter(c))
            return fail("the phrase holds a character other than letters, apostrophes, blanks and punctuation");
        std::size_t end = i;
        std::string word;
        // Letters with apostrophes between them ("don't"); one at either end says nothing.
        while (end < utf8.size() && (IsLetter(utf8[end]) || (utf8[end] == '\'' && end + 1 < utf8.size() &&
                                                             IsLetter(utf8[end + 1]) && !word.empty()))) {
            word.push_back(static_cast<char>(utf8[end] >= 'A' && utf8[end] <= 'Z' ? utf8[end] - 'A' + 'a' : utf8[end]));
            ++end;
        }
        if (end < utf8.size() && utf8[end] == '\'')
            ++end; // a trailing apostrophe
        // This and the word count below are checked per word, so the phrase fails at the first
        // word that breaks either limit.
        if (word.size() > kMaxWordBytes)
            return fail("a word of the phrase is too long");
        if (++words > kMaxWordsPerPhrase)
            return fail("the phrase has too many words");
        if (!out.empty())
            out.push_back(' ');
        out += word;
        i = end;
    }
    if (out.empty())
        return fail("the phrase is empty");
    return out;
}

// Splits on '|', normalises each part, and keeps the first of any parts that normalise alike, in
// order. "Go up|go UP|stop" gives "go up" and "stop". An empty part, as in "a||b" or a trailing
// bar, fails the whole list.
std::vector<std::string> SplitPhrases(std::string_view utf8, std::string* problem)
{
    std::vector<std::string> phrases;
    std::set<std::string> seen;
    std::size_t from = 0;
    for (;;) {
        const std::size_t bar = utf8.find('|', from);
        const std::string_view part = utf8.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from);
        std::string why;
        std::string phrase = NormalisePhrase(part, &why);
        if (phrase.empty()) {
            if (problem)
                *problem = why;
            return {};
        }
        // The limit is tested before the duplicate check, so once kMaxPhrases are kept, even a
        // repeat of one of them fails.
        if (phrases.size() == kMaxPhrases) {
            if (problem)
                *problem = "too many phrases";
            return {};
        }
        if (seen.insert(phrase).second)
            phrases.push_back(std::move(phrase));
        if (bar == std::string_view::npos)
            return phrases;
        from = bar + 1;
    }
}

// Groups phrases by command in ascending order and skips any not normalised. Command 3 with "go
// up" and "up" and command 5 with "stop" give "public <command> = <c3> | <c5>;", "<c3> = go up |
// up;" and "<c5> = stop;". The result is empty when no phrase remains.
std::string BuildGrammar(const std::vector<Phrase>& phrases)
{
    // The pointers refer into phrases and are used only within this call.
    std::map<std::uint32_t, std::vector<const std::string*>> commands;
    for (const Phrase& p : phrases)
        if (!p.words.empty() && NormalisePhrase(p.words) == p.words)
            commands[p.command].push_back(&p.words);
    if (commands.empty())
        return {};
    std::string g = "#JSGF V1.0;\ngrammar commands;\npublic <command> =";
    bool first = true;
    for (const auto& [command, list] : commands) {
        g += first ? " <c" : " | <c";
        g += std::to_string(command) + ">";
        first = false;
    }
    g += ";\n";
    for (const auto& [command, list] : commands) {
        g += "<c" + std::to_string(command) + "> =";
        for (std::size_t i = 0; i < list.size(); ++i)
            g += (i ? " | " : " ") + *list[i];
        g += ";\n";
    }
    return g;
}

// Only ASCII letters, digits and hyphens, with no leading hyphen. A name therefore holds no '/' or
// '.', so FindModel's root / language is one folder directly under root.
bool IsLanguageName(std::string_view name)
{
    if (name.empty() || name.size() > kMaxLanguageBytes || name.front() == '-')
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
}

// ---- models ---------------------------------------------------------------------------------

bool FindModel(const std::string& root, std::string_view language, Model& model)
{
    namespace fs = std::filesystem;
    // Cleared first, so a false return leaves no partial paths behind.
    model = Model{};
    if (!IsLanguageName(language) || root.empty())
        return false;
    std::error_code error;
    const fs::path folder = fs::path(root) / std::string(language);
    if (!fs::is_directory(folder, error))
        return false;
    // The acoustic model named like the language first, then any other.
    if (fs::is_regular_file(folder / std::string(language) / "mdef", error))
        model.acoustic = (folder / std::string(language)).string();
    std::vector<fs::path> entries;
    // Errors end the listing through the error_code overloads instead of throwing.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path());
    // Sorting makes the choice among several candidates the same on every run.
    std::sort(entries.begin(), entries.end());
    for (const fs::path& entry : entries) {
        const std::string name = entry.filename().string();
        if (model.acoustic.empty() && fs::is_regular_file(entry / "mdef", error))
            model.acoustic = entry.string();
        else if (model.dictionary.empty() && name.size() > 5 && name.ends_with(".dict") && fs::is_regular_file(entry, error))
            model.dictionary = entry.string();
    }
    return !model.acoustic.empty() && !model.dictionary.empty();
}

// Every entry name under root is tried as a language. FindModel rejects names that fail
// IsLanguageName and folders lacking either file, and the names found are returned sorted.
std::vector<std::string> Languages(const std::string& root)
{
    namespace fs = std::filesystem;
    std::vector<std::string> languages;
    std::error_code error;
    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        Model model;
        const std::string name = it->path().filename().string();
        if (FindModel(root, name, model))
            languages.push_back(name);
    }
    std::sort(languages.begin(), languages.end());
    return languages;
}

} // namespace speech::listen
