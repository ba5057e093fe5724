// SPDX-License-Identifier: MIT
#include "animaterects.h"

#include "colour.h"
#include "events.h"
#include "metrics.h"
#include "screen.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// One observer shared by AnimateRects and SetAnimateRectsObserver; it stays empty until a test
// sets one.
AnimateRectsObserver& Observer()
{
    static AnimateRectsObserver observer;
    return observer;
}

// AnimateRects asks AnimateRectsSteps for this many rectangles, so every flight shows 8 outline
// positions.
constexpr int kSteps = 8;
constexpr int kLine = 2; // outline thickness in pixels

// A frameless, click-through overlay shaped to the outline, so that nothing but the
// outline covers the screen (no compositor needed).
class Overlay : public QWidget {
public:
    // A top-level tool window with no frame that stays on top, bypasses the window manager and
    // never takes focus. It is kept out of the quit-on-last-window count.
    Overlay()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_QuitOnClose, false);
        setFocusPolicy(Qt::NoFocus);
    }

    // Sets the geometry to r, with at least 1 pixel each way. The mask keeps a solid top band of
    // caption height plus kLine-wide sides and bottom, and cuts the inside out. For a 100x60
    // rectangle with band b, the hole is (2, b, 96, 58 - b). When the rectangle is too small for a
    // hole, it stays solid.
    void Place(const RectPx& r)
    {
        const int w = std::max(1, r.width());
        const int h = std::max(1, r.height());
        setGeometry(r.left, r.top, w, h);
        const int band = std::min(h, Metrics::CaptionHeight);
        QRegion shape(0, 0, w, h);
        if (w > 2 * kLine && h > band + kLine)
            shape -= QRegion(kLine, band, w - 2 * kLine, h - band - kLine);
        setMask(shape);
    }

protected:
    // Paints the whole widget, but the mask leaves only the outline visible: the top band in the
    // active caption colour and the thin edges below it in the frame colour.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), ToQColor(syscolour::ActiveCaption));
        const int band = std::min(height(), Metrics::CaptionHeight);
        p.fillRect(QRect(0, band, width(), height() - band), ToQColor(syscolour::WindowFrame));
    }
};

// The point i/n of the way from a to b, rounded to the nearest integer. For example, a=0, b=100,
// i=3, n=8 gives 37.5, which rounds to 38.
int Lerp(int a, int b, int i, int n)
{
    return a + static_cast<int>(std::lround(static_cast<double>(b - a) * i / n));
}

} // namespace

// i runs from 1 to steps, so `from` is never included and the last rectangle equals `to` exactly
// (i == n gives b). A step count of 0 or less becomes 1, which yields only `to`.
std::vector<RectPx> AnimateRectsSteps(const RectPx& from, const RectPx& to, int steps)
{
    std::vector<RectPx> out;
    steps = std::max(1, steps);
    out.reserve(static_cast<size_t>(steps));
    for (int i = 1; i <= steps; ++i)
        out.push_back({Lerp(from.left, to.left, i, steps), Lerp(from.top, to.top, i, steps),
                       Lerp(from.right, to.right, i, steps), Lerp(from.bottom, to.bottom, i, steps)});
    return out;
}

void AnimateRects(const RectPx& from, const RectPx& to, int durationMs)
{
    // The observer runs before the GUI check, so tests see calls even under a plain core
    // application.
    if (Observer())
        Observer()(from, to);
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    if (!Screen::PlacesWindows())
        return; // the outline would be a window put wherever the compositor likes
    const std::vector<RectPx> path = AnimateRectsSteps(from, to, kSteps);
    // The overlay lives on the stack and goes away when the effect returns.
    Overlay overlay;
    QElapsedTimer clock;
    clock.start();
    for (size_t i = 0; i < path.size(); ++i) {
        overlay.Place(path[i]);
        if (!overlay.isVisible())
            overlay.show();
        // Paints now rather than scheduling, so each step is drawn before the wait.
        overlay.repaint();
        // Sleep until this step's time is up; events keep being served meanwhile.
        const qint64 due = static_cast<qint64>(durationMs) * static_cast<qint64>(i + 1) / static_cast<qint64>(path.size());
        // WaitForEvents can return early on any event, so it loops until the deadline passes.
        for (qint64 left = due - clock.elapsed(); left > 0; left = due - clock.elapsed())
            WaitForEvents(static_cast<int>(left));
    }
}

// Replaces the observer; an empty function turns watching off.
void SetAnimateRectsObserver(AnimateRectsObserver observer) { Observer() = std::move(observer); }

} // namespace platform
