// SPDX-License-Identifier: MIT
// hblistend: the recogniser (pocketsphinx) and the capture device in a process of their own.
// The library starts it with a socket as standard input and talks the wire format of
// listenwire.h over it. What the microphone hears is untrusted input to pocketsphinx, so
// it is captured and decoded here; a fault in either ends this process, never the host.
//
// The capture device is open only between Start and Stop. Each utterance, found by
// pocketsphinx's voice activity detection, is decoded against the commands' grammar and
// what fits no command well enough is reported as heard but is no command.

#include "listenwire.h"

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace speech::listen;

constexpr int kChannel = 0;
constexpr int kRate = 16000;
// Longer utterances are cut here: no one says a command for so long.
constexpr std::size_t kMaxUtteranceSamples = 8 * kRate;
// How well, per 10 ms frame in the recogniser's log units, speech must fit the best command
// to count as it. Speech outside the commands either finds no path through the grammar
// or fits its nearest command far worse than that command said fits.
constexpr double kWorstFrameScore = -40;
constexpr double kBestFrameScore = -15;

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

void CloseInherited()
{
    if (::close_range(3, ~0U, 0) == 0)
        return;
    const long max = ::sysconf(_SC_OPEN_MAX);
    for (int fd = 3; fd < (max > 0 && max < 65536 ? max : 65536); ++fd)
        ::close(fd);
}

bool Debug()
{
    static const bool on = std::getenv("HB_LISTEND_DEBUG") != nullptr;
    return on;
}

class Listener {
public:
    ~Listener()
    {
        Stop(false);
        Unload();
    }

    bool Listening() const { return device_ != 0; }

    void Commands(std::vector<Phrase> phrases)
    {
        phrases_ = std::move(phrases);
        grammarSet_ = false;
        // Between utterances the new grammar applies at once; during one, after it.
        if (Listening() && !speaking_) {
            ps_end_utt(ps_);
            ApplyGrammar();
            Begin();
        }
    }

    void Start(const std::string& language)
    {
        if (Listening() && language == language_) {
            Reply([](std::string& out) { AppendBegan(out); });
            return;
        }
        Stop(false);
        if (!Load(language))
            return;
        if (!grammarSet_)
            ApplyGrammar();
        if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Fail(Fault::Device, std::string("No sound input: ") + SDL_GetError());
            return;
        }
        SDL_AudioSpec want{}, have{};
        want.freq = kRate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 512;
        device_ = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
        if (device_ == 0) {
            Fail(Fault::Device, std::string("No capture device: ") + SDL_GetError());
            return;
        }
        SDL_PauseAudioDevice(device_, 0);
        capturedSamples_ = 0;
        Begin();
        Reply([](std::string& out) { AppendBegan(out); });
    }

    // Closes the device; an utterance under way is decoded first.
    void Stop(bool answer)
    {
        if (Listening()) {
            if (speaking_)
                EndUtterance(false);
            else if (inUtterance_)
                ps_end_utt(ps_);
            inUtterance_ = false;
            SDL_CloseAudioDevice(device_);
            device_ = 0;
        }
        if (answer)
            Reply([](std::string& out) { AppendEnded(out); });
    }

    // Takes what the device has captured.
    void Pump()
    {
        std::int16_t buffer[1024];
        while (Listening() && SDL_GetQueuedAudioSize(device_) >= sizeof(std::int16_t)) {
            const Uint32 bytes = SDL_DequeueAudio(device_, buffer, sizeof buffer);
            if (bytes < sizeof(std::int16_t))
                break;
            Process(buffer, bytes / sizeof(std::int16_t));
        }
    }

private:
    template <typename F> void Reply(F&& f)
    {
        std::string out;
        f(out);
        Send(out);
    }

    void Fail(Fault fault, const std::string& why)
    {
        Reply([&](std::string& out) { AppendFailure(out, fault, why); });
    }

    bool Load(const std::string& language)
    {
        if (ps_ && language == language_)
            return true;
        Unload();
        const char* root = std::getenv("HB_LISTEND_MODELS");
        Model model;
        if (!FindModel(root ? root : HB_LISTEN_MODEL_DIR, language, model)) {
            Fail(Fault::Model, "No speech model is installed for the language \"" + language + "\".");
            return false;
        }
        config_ = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", model.acoustic.c_str(), "-dict",
                              model.dictionary.c_str(), "-samprate", "16000", "-vad_postspeech", "20", nullptr);
        ps_ = config_ ? ps_init(config_) : nullptr;
        if (!ps_) {
            Unload();
            Fail(Fault::Model, "The speech model for \"" + language + "\" cannot be loaded.");
            return false;
        }
        language_ = language;
        grammarSet_ = false;
        return true;
    }

    void Unload()
    {
        if (ps_)
            ps_free(ps_);
        if (config_)
            cmd_ln_free_r(config_);
        ps_ = nullptr;
        config_ = nullptr;
        language_.clear();
        hasGrammar_ = false;
    }

    // The grammar of the phrases whose words the dictionary knows; the others cannot be said.
    void ApplyGrammar()
    {
        grammarSet_ = true;
        hasGrammar_ = false;
        if (!ps_)
            return;
        std::vector<Phrase> usable;
        for (const Phrase& p : phrases_) {
            bool known = true;
            for (std::size_t from = 0; known && from < p.words.size();) {
                const std::size_t end = std::min(p.words.find(' ', from), p.words.size());
                const std::string word = p.words.substr(from, end - from);
                char* pron = ps_lookup_word(ps_, word.c_str());
                known = pron != nullptr;
                std::free(pron);
                from = end + 1;
            }
            if (known)
                usable.push_back(p);
            else if (Debug())
                std::fprintf(stderr, "hblistend: \"%s\" has a word outside the dictionary\n", p.words.c_str());
        }
        const std::string grammar = BuildGrammar(usable);
        if (!grammar.empty() && ps_set_jsgf_string(ps_, "commands", grammar.c_str()) == 0 &&
            ps_set_search(ps_, "commands") == 0)
            hasGrammar_ = true;
    }

    void Begin()
    {
        speaking_ = false;
        inUtterance_ = hasGrammar_ && ps_start_utt(ps_) == 0;
    }

    void Process(const std::int16_t* samples, std::size_t count)
    {
        speechSamples_ += count;
        capturedSamples_ += count;
        if (!speaking_)
            speechSamples_ = 0;
        if (!inUtterance_)
            return;
        ps_process_raw(ps_, samples, count, FALSE, FALSE);
        const bool inSpeech = ps_get_in_speech(ps_) != 0;
        if (Debug() && inSpeech != speaking_)
            std::fprintf(stderr, "hblistend: in speech %d after %zu samples\n", inSpeech, count);
        if (inSpeech && !speaking_)
            speaking_ = true;
        else if (speaking_ && (!inSpeech || speechSamples_ >= kMaxUtteranceSamples))
            EndUtterance(true);
    }

    void EndUtterance(bool again)
    {
        ps_end_utt(ps_);
        inUtterance_ = false;
        speaking_ = false;
        std::int32_t score = 0;
        const char* hyp = ps_get_hyp(ps_, &score);
        std::string words = hyp ? hyp : "";
        const int frames = std::max(ps_get_n_frames(ps_), 1);
        const double perFrame = static_cast<double>(score) / frames;
        bool accepted = !words.empty() && perFrame >= kWorstFrameScore;
        int confidence = 0;
        if (accepted)
            confidence = std::clamp(static_cast<int>(100 * (perFrame - kWorstFrameScore) / (kBestFrameScore - kWorstFrameScore)), 1, 100);
        if (Debug())
            std::fprintf(stderr, "hblistend: \"%s\" score %d over %d frames -> %s %d\n", words.c_str(), score,
                         frames, accepted ? "command" : "none", confidence);
        speechSamples_ = 0;
        const auto audioMs = static_cast<std::uint32_t>(capturedSamples_ * 1000 / kRate);
        Reply([&](std::string& out) { AppendHeard(out, accepted, accepted ? confidence : 0, audioMs, words); });
        if (again)
            Begin();
    }

    cmd_ln_t* config_ = nullptr;
    ps_decoder_t* ps_ = nullptr;
    std::string language_;
    std::vector<Phrase> phrases_;
    bool grammarSet_ = false, hasGrammar_ = false;
    SDL_AudioDeviceID device_ = 0;
    bool inUtterance_ = false, speaking_ = false;
    std::size_t speechSamples_ = 0; // of the utterance so far
    std::uint64_t capturedSamples_ = 0; // since the device opened
};

Decoder& Input()
{
    static Decoder decoder(Side::Helper);
    return decoder;
}

} // namespace

int main()
{
    std::signal(SIGPIPE, SIG_IGN);
    CloseInherited();
    if (!Debug())
        err_set_logfp(nullptr);
    // Capture only; the host plays the sound.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    {
        std::string out;
        AppendReady(out);
        Send(out);
    }
    Listener listener;
    for (;;) {
        pollfd p{kChannel, POLLIN, 0};
        const int ready = ::poll(&p, 1, listener.Listening() ? 16 : -1);
        if (ready < 0 && errno != EINTR)
            return 1;
        if (ready > 0) {
            Decoder& d = Input();
            const ssize_t n = ::read(kChannel, d.Space(), d.SpaceBytes());
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
                break; // the host has gone
            if (n > 0)
                d.Commit(static_cast<std::size_t>(n));
            Message m;
            for (;;) {
                const Decoder::Result r = d.Next(m);
                if (r == Decoder::Result::Invalid)
                    return 2; // a host that breaks the format is not answered any more
                if (r == Decoder::Result::NeedMore)
                    break;
                if (m.type == Type::Commands)
                    listener.Commands(std::move(m.phrases));
                else if (m.type == Type::Start)
                    listener.Start(m.text);
                else if (m.type == Type::Stop)
                    listener.Stop(true);
            }
        }
        listener.Pump();
    }
    listener.Stop(false);
    SDL_Quit();
    return 0;
}
