// SPDX-License-Identifier: MIT
#include "funktionen.h"

#include "platform/bytetext.h"
#include "platform/events.h"
#include "platform/form.h"
#include "platform/geometry.h"
#include "platform/screen.h"
#include "platform/sound.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <cmath>

namespace hbctl {

namespace {

// A monotonic clock: a countdown spanning midnight or a change of the system time still
// ends after its length.
double Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

struct Countdown {
    double start = 0;
    double mark = 0;
    double length = 0;
};

Countdown& Shared()
{
    static Countdown countdown;
    return countdown;
}

} // namespace

bool WaitSeconds(double seconds)
{
    Countdown& c = Shared();
    if (seconds != 0) {
        c.start = Now();
        c.mark = c.start;
        c.length = seconds;
    }
    while (true) {
        const double now = Now();
        if (c.start + c.length <= now)
            return true;
        // Sleep until an event arrives or the next mark or the end is due; an event
        // handler may restart or end the countdown meanwhile.
        const double due = std::min(c.start + c.length, c.mark + 1.0);
        platform::WaitForEvents(std::max(1, static_cast<int>(std::ceil((due - now) * 1000.0))));
        if (c.start + c.length <= Now())
            return true;
        if (Now() - c.mark >= 1.0) {
            c.mark += 1.0;
            return false;
        }
    }
}

bool IsFormLoaded(const QObject* form)
{
    const int count = platform::Forms::Count();
    for (int i = 0; i < count; ++i)
        platform::DoEvents();
    return platform::Forms::Contains(form);
}

void CentreForm(QWidget* window)
{
    if (!window)
        return;
    const int width = platform::WidthOf(window);
    const int height = platform::HeightOf(window);
    platform::MoveTo(window, platform::Screen::Width() / 2.0 - width / 2.0,
                     platform::Screen::Height() / 2.0 - height / 2.0);
}

bool OpenLink(QWidget* window, const QString& link, const QString& verb)
{
    Q_UNUSED(window);
    Q_UNUSED(verb); // every verb opens: the desktop offers no other action on a link
    const QString trimmed = link.trimmed();
    if (trimmed.isEmpty())
        return true;
    // The link goes to the desktop as a URL, never through a command line.
    const QUrl url = QUrl::fromUserInput(trimmed, QString(), QUrl::AssumeLocalFile);
    if (!url.isValid())
        return true;
    return QDesktopServices::openUrl(url);
}

bool SecondaryButtonUp()
{
    // The toolkit reports logical buttons: a swapped mouse already has its secondary
    // button reported as the right one.
    return !(QGuiApplication::mouseButtons() & Qt::RightButton);
}

bool PlayWave(const QString& data)
{
    if (platform::Sound::DeviceCount() == 0)
        return false;
    // Whether the bytes could be played is not asked: the sound has been handed over.
    platform::Sound::Play(platform::BytesFromText(data));
    platform::DoEvents();
    return true;
}

bool StopSoundNow()
{
    if (platform::Sound::DeviceCount() == 0)
        return false;
    platform::Sound::Stop();
    return true;
}

} // namespace hbctl
