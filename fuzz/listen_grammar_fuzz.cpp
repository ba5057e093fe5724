// SPDX-License-Identifier: MIT
// Phrases a host offers as voice commands, and bytes between the host and the listening
// helper. The first byte picks what the rest is:
//   0: "|"-separated phrases: each accepted one is normalised (idempotent, only lower-case
//      letters, apostrophes and single blanks) and the grammar built of them holds no
//      character outside its own syntax and the phrases' words.
//   1: bytes from the host, read by the helper; 2: bytes from the helper, read by the host.
//      Every frame taken keeps the format's limits, and Commands frames only normalised phrases.
#include "speech/listenwire.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace speech::listen;

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool PlainWords(const std::string& s)
{
    if (s.empty() || s.front() == ' ' || s.back() == ' ' || s.find("  ") != std::string::npos)
        return false;
    for (char c : s)
        if (!(c >= 'a' && c <= 'z') && c != '\'' && c != ' ')
            return false;
    return true;
}

void Phrases(std::string_view text)
{
    std::string problem;
    const std::vector<std::string> list = SplitPhrases(text, &problem);
    Check(list.empty() == !problem.empty() || list.empty());
    std::vector<Phrase> phrases;
    std::uint32_t command = 0;
    for (const std::string& p : list) {
        Check(PlainWords(p) && p.size() <= kMaxPhraseBytes);
        Check(NormalisePhrase(p) == p);
        phrases.push_back({command++ % 3, p});
    }
    // A phrase that is not normalised never reaches the grammar.
    phrases.push_back({7, std::string(text.substr(0, 40))});
    const std::string grammar = BuildGrammar(phrases);
    Check(grammar.empty() == list.empty() || !grammar.empty());
    const std::string head = "#JSGF V1.0;\ngrammar commands;\n";
    if (grammar.empty())
        return;
    Check(grammar.compare(0, head.size(), head) == 0);
    for (std::size_t i = head.size(); i < grammar.size(); ++i) {
        const char c = grammar[i];
        Check((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '\'' || c == ' ' || c == '<' || c == '>' ||
              c == '|' || c == '=' || c == ';' || c == '\n');
    }
    std::string wire;
    AppendCommands(wire, phrases);
    Decoder helper(Side::Helper);
    const std::size_t n = std::min(wire.size(), helper.SpaceBytes());
    std::copy(wire.begin(), wire.begin() + static_cast<std::ptrdiff_t>(n), helper.Space());
    helper.Commit(n);
    Message m;
    if (helper.Next(m) == Decoder::Result::Frame)
        for (const Phrase& p : m.phrases)
            Check(NormalisePhrase(p.words) == p.words);
}

void Bytes(Side side, const std::uint8_t* data, std::size_t size)
{
    Decoder decoder(side);
    std::size_t at = 0;
    for (;;) {
        Message m;
        const Decoder::Result r = decoder.Next(m);
        if (r == Decoder::Result::Invalid) {
            Check(!decoder.Problem().empty() && decoder.Next(m) == Decoder::Result::Invalid);
            return;
        }
        if (r == Decoder::Result::Frame) {
            Check(m.text.size() <= kMaxTextBytes && m.phrases.size() <= kMaxPhrases);
            for (const Phrase& p : m.phrases)
                Check(NormalisePhrase(p.words) == p.words);
            if (m.type == Type::Start)
                Check(IsLanguageName(m.text));
            continue;
        }
        if (at == size)
            return;
        const std::size_t n = std::min(std::min(size - at, decoder.SpaceBytes()), std::size_t{61});
        Check(n > 0);
        std::copy(data + at, data + at + n, decoder.Space());
        decoder.Commit(n);
        at += n;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t mode = data[0] % 3;
    data += 1;
    size -= 1;
    if (mode == 0)
        Phrases(std::string_view(reinterpret_cast<const char*>(data), size));
    else
        Bytes(mode == 1 ? Side::Helper : Side::Host, data, size);
    return 0;
}
