// SPDX-License-Identifier: MIT
#include "console.h"

#include "platform/error.h"

#include <limits>

namespace resmith {

void ConsoleCore::ResetConsole()
{
    KeyWait_ = false;
    LastKey_.clear();
    BannerShown_ = false;
}

void ConsoleCore::LogText(const QString& text, bool newLine, int seconds, bool waitForKey)
{
    if (newLine)
        text_ += QStringLiteral("\r\n") + text;
    else
        text_ += text;
    Display(text, newLine);
    if (!waitForKey || echoKeyWaits_)
        Echo(text, newLine);
    ProcessEvents();
    if (seconds != 0)
        SleepSeconds(seconds);
    if (waitForKey) {
        KeyWait_ = true;
        // Nobody can press a key: the wait ends at once.
        if (!unattended_ && !closed_)
            WaitFor([this] { return !KeyWait_ || closed_; });
        KeyWait_ = false;
    }
}

void ConsoleCore::SleepSeconds(std::int64_t seconds)
{
    // The milliseconds are a 16-bit product, as the log's pause has always computed them.
    const std::int64_t ms = seconds * 1000;
    if (seconds > 32 || seconds < -32 || ms > std::numeric_limits<std::int16_t>::max()
        || ms < std::numeric_limits<std::int16_t>::min())
        throw platform::Error(platform::errors::Overflow, QStringLiteral("Overflow"));
    if (ms > 0)
        Block(static_cast<int>(ms));
}

void ConsoleCore::ShowBanner()
{
    if (BannerShown_)
        return;
    text_.clear();
    ClearDisplay();
    // Standard output cannot be emptied: what was echoed stays, the banner follows it.
    FinishEcho();
    LogText(QStringLiteral("Velmora Animation Resource Maker"), false);
    LogText(QStringLiteral("Version %1.%2.%3").arg(VersionMajor).arg(VersionMinor).arg(VersionRevision), true);
    LogText(QString::fromLatin1(BannerNotice), true);
    LogText(QString(), true);
    BannerShown_ = true;
}

void ConsoleCore::ShowLog()
{
    Present();
    ProcessEvents();
    ShowBanner();
}

void ConsoleCore::ShowWindow()
{
    Present();
    ProcessEvents();
}

QString ConsoleCore::WaitForAnswer()
{
    if (closed_)
        return QString();
    if (unattended_)
        return QStringLiteral("N");
    WaitFor([this] { return closed_ || LastKey_ == u"Y" || LastKey_ == u"N"; });
    return closed_ ? QString() : LastKey_;
}

void ConsoleCore::Echo(const QString& text, bool newLine)
{
    if (!unattended_ || !echo_)
        return;
    // The box's first line exists from the start, empty: a new line first sends it.
    if (newLine)
        SendEchoLine();
    QString part = text;
    part.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Text holding line ends of its own sends every line it completes.
    const qsizetype lastEnd = part.lastIndexOf(QLatin1Char('\n'));
    if (lastEnd >= 0) {
        echo_(echoLine_ + part.left(lastEnd + 1));
        echoLine_ = part.mid(lastEnd + 1);
    } else {
        echoLine_ += part;
    }
    echoStarted_ = true;
}

void ConsoleCore::SendEchoLine()
{
    echo_(echoLine_ + QLatin1Char('\n'));
    echoLine_.clear();
}

void ConsoleCore::FinishEcho()
{
    if (echoStarted_ && echo_)
        SendEchoLine();
    echoLine_.clear();
    echoStarted_ = false;
}

void ConsoleCore::OnKeyDown(int keyCode)
{
    KeyWait_ = false;
    // Codes outside the characters (function keys, arrows) name no letter.
    LastKey_ = keyCode > 0 && keyCode <= 0xFFFF ? QString(QChar(keyCode)).toUpper() : QString();
}

void ConsoleCore::OnKeyPress(const QString& typed)
{
    KeyWait_ = false;
    LastKey_ = typed.toUpper();
}

void ConsoleCore::OnClick() { KeyWait_ = false; }

void ConsoleCore::OnWindowClosed()
{
    KeyWait_ = false;
    LastKey_.clear();
    closed_ = true;
}

} // namespace resmith
