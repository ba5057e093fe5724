// SPDX-License-Identifier: MIT
#pragma once

// The listening helper's wire format (hblistend) and the command grammar. Shared by the
// helper and the host's client; no Qt, as the helper loads none.
//
// A frame is an 8-byte header (payload length u32, type u16, zero u16; little endian) and
// its payload. The helper greets with Ready. The host sends Commands (the phrases, at any
// time), Start (a language: open the capture device and listen) and Stop (close it). The
// helper answers Start with Began or Failure; while listening it sends Heard at the end of
// each utterance; it answers Stop with Ended, after the Heard of an utterance that Stop cut.
//
// Neither side trusts the other's bytes: every frame is checked against fixed limits.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace speech::listen {

inline constexpr std::uint32_t kVersion = 1;
inline constexpr std::size_t kHeaderBytes = 8;

// Grammar limits: a phrase is at most this many words of at most kMaxWordBytes each, and
// the whole set of commands stays small enough for a fast grammar.
inline constexpr std::size_t kMaxPhraseBytes = 256;
inline constexpr std::size_t kMaxWordsPerPhrase = 12;
inline constexpr std::size_t kMaxWordBytes = 32;
inline constexpr std::size_t kMaxPhrases = 1024;
inline constexpr std::size_t kMaxLanguageBytes = 32;
inline constexpr std::size_t kMaxTextBytes = 512; // Heard, Failure
inline constexpr std::size_t kMaxPayloadBytes = kMaxPhrases * (6 + kMaxPhraseBytes);
inline constexpr std::size_t kBufferBytes = kHeaderBytes + kMaxPayloadBytes;

enum class Type : std::uint16_t {
    // host to helper
    Commands = 1, // repeated: command u32, phrase length u16, phrase (normalised)
    Start = 2,    // language
    Stop = 3,
    // helper to host
    Ready = 16,   // version
    Began = 17,   // the device is open
    Heard = 18,   // accepted u8, confidence u8 (0-100), audio ms u32, words
    Ended = 19,   // the device is closed
    Failure = 20, // code u32, why
};

// Failure codes.
enum class Fault : std::uint32_t { Model = 1, Device = 2, Engine = 3 };

struct Phrase {
    std::uint32_t command = 0;
    std::string words; // normalised: lower-case words joined by single blanks
};

struct Message {
    Type type = Type::Ready;
    std::uint32_t version = 0;
    std::vector<Phrase> phrases; // Commands
    std::string text;            // Start's language, Heard's words, Failure's reason
    bool accepted = false;       // Heard
    int confidence = 0;          // Heard
    std::uint32_t audioMs = 0;   // Heard: how much audio the device had taken since Start when it was decided
    Fault fault = Fault::Engine; // Failure
};

void AppendCommands(std::string& out, const std::vector<Phrase>& phrases);
void AppendStart(std::string& out, std::string_view language);
void AppendStop(std::string& out);
void AppendReady(std::string& out);
void AppendBegan(std::string& out);
void AppendHeard(std::string& out, bool accepted, int confidence, std::uint32_t audioMs, std::string_view words);
void AppendEnded(std::string& out);
void AppendFailure(std::string& out, Fault fault, std::string_view why);

enum class Side { Host, Helper }; // who reads

class Decoder {
public:
    explicit Decoder(Side side);
    std::uint8_t* Space();
    std::size_t SpaceBytes() const { return buffer_.size() - end_; }
    void Commit(std::size_t bytes);

    enum class Result { NeedMore, Frame, Invalid };
    // Once Invalid, always Invalid.
    Result Next(Message& message);
    const std::string& Problem() const { return problem_; }

private:
    Result Fail(std::string problem);
    Result Parse(Type type, const std::uint8_t* p, std::size_t n, Message& m);

    Side side_;
    std::vector<std::uint8_t> buffer_;
    std::size_t begin_ = 0, end_ = 0;
    bool invalid_ = false;
    std::string problem_;
};

// ---- the grammar ----------------------------------------------------------------------------

// A phrase as the recogniser takes it: ASCII letters lower-cased, words of letters and inner
// apostrophes, separated by blanks and the punctuation . , ! ? ; : - (which say nothing).
// Empty, with the reason in `problem`, for anything else (other characters, too many or too
// long words, nothing to say).
std::string NormalisePhrase(std::string_view utf8, std::string* problem = nullptr);

// The "|"-separated ways to say a command, each normalised; empty with the reason when one
// of them is no phrase.
std::vector<std::string> SplitPhrases(std::string_view utf8, std::string* problem = nullptr);

// A JSGF grammar with one rule per command that has phrases. Every word of it is a
// normalised word (phrases that are not normalised are left out), so nothing of the input
// can change its syntax. Empty when no phrase is left.
std::string BuildGrammar(const std::vector<Phrase>& phrases);

// Language names are plain ("en-us"): letters, digits and "-", at most kMaxLanguageBytes.
bool IsLanguageName(std::string_view name);

// ---- models ---------------------------------------------------------------------------------

// An installed model of a language: a folder <root>/<language> with a pronouncing
// dictionary (*.dict) and an acoustic model (a folder with "mdef").
struct Model {
    std::string acoustic, dictionary;
};
bool FindModel(const std::string& root, std::string_view language, Model& model);
// The languages with an installed model, sorted.
std::vector<std::string> Languages(const std::string& root);

} // namespace speech::listen
