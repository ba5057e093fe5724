// SPDX-License-Identifier: MIT
#pragma once

// The log console of the resource maker. The interpreter writes through Console only, so
// it runs the same with the log window, with a recording console in the tests, or with
// nobody at the screen.
//
// ConsoleCore holds the log's rules (how lines join, the banner, key waits, the timed
// pause) over a few primitives that the window, or a test double, supplies.

#include <QString>

#include <cstdint>
#include <functional>

namespace resmith {

class Console {
public:
    virtual ~Console() = default;

    // Writes text on a new line or continuing the last one; then, when asked, pauses
    // (seconds) and waits for any key. A pause count above 32 throws platform::Error 6.
    virtual void LogText(const QString& text, bool newLine, int seconds = 0, bool waitForKey = false) = 0;
    // Shows the window, processes pending events, writes the banner once.
    virtual void ShowLog() = 0;
    // Shows the window and processes pending events, without the banner (error reports).
    virtual void ShowWindow() = 0;
    // Forgets the last key, so that a following answer must be a new key press.
    virtual void ClearLastKey() = 0;
    // Waits for the key y or n: "Y" or "N"; empty when the window was closed instead.
    virtual QString WaitForAnswer() = 0;
    // True once the user closed the window.
    virtual bool Closed() const = 0;
};

// Version of the resource maker, as the banner shows it.
inline constexpr int VersionMajor = 1;
inline constexpr int VersionMinor = 6;
inline constexpr int VersionRevision = 54;
// The banner's notice line.
inline constexpr auto BannerNotice = "Builds animation resource files from resource scripts.";

class ConsoleCore : public Console {
public:
    ConsoleCore() = default;

    void LogText(const QString& text, bool newLine, int seconds = 0, bool waitForKey = false) override;
    void ShowLog() override;
    void ShowWindow() override;
    void ClearLastKey() override { LastKey_.clear(); }
    QString WaitForAnswer() override;
    bool Closed() const override { return closed_; }

    // Blocks for seconds × 1000 ms, the product formed in 16 bits: beyond 32 seconds
    // (either sign) it throws platform::Error 6 "Overflow"; a negative product does not block.
    void SleepSeconds(std::int64_t seconds);
    void ShowBanner();

    // The box's whole text, lines joined by CR LF.
    const QString& Text() const { return text_; }
    bool KeyWait() const { return KeyWait_; }
    const QString& LastKey() const { return LastKey_; }
    bool BannerShown() const { return BannerShown_; }

    // Where nobody can answer, key waits end at once, a yes/no question is answered N and
    // every log line is echoed to the echo sink.
    void setUnattended(bool on) { unattended_ = on; }
    bool Unattended() const { return unattended_; }
    // Receives the log as the box gets it, whole lines only, each ended by LF: a line goes
    // out once the next one begins (or FinishEcho), so that anything written to another
    // stream in between never lands in the middle of a log line. Used while unattended.
    void setEcho(std::function<void(const QString&)> echo) { echo_ = std::move(echo); }
    // Lines that wait for a key (a "Press any key." prompt) are left out of the echo: for
    // a build, where no key is ever pressed.
    void setEchoKeyWaits(bool on) { echoKeyWaits_ = on; }
    // Sends the last echoed line, so the output closes with a line end.
    void FinishEcho();

    // What the box and the window report. keyCode follows the key codes of letters and
    // digits (the upper-case character); typed is the character typed, if any.
    void OnKeyDown(int keyCode);
    void OnKeyPress(const QString& typed);
    void OnClick();
    void OnWindowClosed();

protected:
    // Shows the window; a no-op when it is shown. Returns at once when there is no window.
    virtual void Present() = 0;
    // Mirrors a change of the text: newLine adds a line, otherwise text continues the last
    // one; clear empties the box.
    virtual void Display(const QString& text, bool newLine) = 0;
    virtual void ClearDisplay() = 0;
    virtual void ProcessEvents() = 0;
    virtual void Block(int ms) = 0;
    // Processes events, sleeping between them, until done() is true.
    virtual void WaitFor(const std::function<bool()>& done) = 0;

    // The console state is reset when the window loads.
    void ResetConsole();

private:
    void Echo(const QString& text, bool newLine);
    void SendEchoLine();

    QString text_;
    bool KeyWait_ = false;
    QString LastKey_;
    bool BannerShown_ = false;
    bool closed_ = false;
    bool unattended_ = false;
    bool echoKeyWaits_ = true;
    // The box's last line as echoed so far; echoStarted_ once the echo holds anything.
    QString echoLine_;
    bool echoStarted_ = false;
    std::function<void(const QString&)> echo_;
};

// The console of a batch run: no window at all, nobody at the keys and no timed pauses,
// since a build waits for nobody. The log is kept and echoed as the window's would be.
class BatchConsole : public ConsoleCore {
public:
    BatchConsole() { setUnattended(true); }

protected:
    void Present() override {}
    void Display(const QString&, bool) override {}
    void ClearDisplay() override {}
    void ProcessEvents() override {}
    void Block(int) override {}
    void WaitFor(const std::function<bool()>&) override {}
};

} // namespace resmith
