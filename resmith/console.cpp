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
    if (echoOpenLine_) {
        // Standard output cannot be emptied; the banner starts on a line of its own.
        if (echo_)
            echo_(QStringLiteral("\n"));
        echoOpenLine_ = false;
    }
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
    QString out = newLine ? QStringLiteral("\n") + text : text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    echo_(out);
    echoOpenLine_ = true;
}

void ConsoleCore::FinishEcho()
{
    if (echoOpenLine_ && echo_)
        echo_(QStringLiteral("\n"));
    echoOpenLine_ = false;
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
