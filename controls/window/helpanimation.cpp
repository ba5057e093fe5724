// SPDX-License-Identifier: MIT
#include "helpanimation.h"

#include "frmaniform.h"
#include "controls/common/controlface.h"
#include "controls/common/funktionen.h"

#include "platform/geometry.h"
#include "platform/numeric.h"
#include "platform/screen.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QElapsedTimer>
#include <QWindow>

namespace hbctl {

namespace {

int g_stepPauseMs = 15;
std::function<void(int)>& StepObserver()
{
    static std::function<void(int)> observer;
    return observer;
}

int R(double v) { return static_cast<int>(platform::RoundHalfEven(v)); }

bool InRange(int steps) { return steps >= 1 && steps <= 100; }

// A window that the window system has not put on the screen yet shows nothing that is
// painted on it. The zoom waits for that (briefly, and without handling user input),
// then draws without letting anything else run. The events that run meanwhile may delete
// the window: the caller looks at its pointer again.
void WaitUntilOnScreen(QWidget* window)
{
    window->winId();
    const QPointer<QWindow> handle = window->windowHandle();
    QElapsedTimer clock;
    clock.start();
    while (handle && !handle->isExposed() && clock.elapsed() < 250) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (handle && !handle->isExposed())
            QThread::msleep(2);
    }
}

} // namespace

std::vector<ZoomRect> ZoomRects(double widthTw, double heightTw, int steps, int tppx, int tppy, int radiusXTw,
                                int radiusYTw)
{
    std::vector<ZoomRect> out;
    if (steps < 1 || tppx < 1 || tppy < 1)
        return out;
    const double rx = widthTw / steps;
    const double ry = heightTw / steps;
    // Round k starts one step further out: X = width / 2 + rx - k * rx. A side is done
    // once X (or Y) would go below 0, that is once 2 (k - 1) exceeds the step count;
    // deciding that on whole numbers keeps accumulated rounding from dropping the round
    // that lands exactly on the edge, and ends the loop for an empty area too.
    for (int k = 1;; ++k) {
        const bool done = 2 * (k - 1) > steps;
        if (done)
            break;
        const double x = std::max(0.0, widthTw / 2.0 - (k - 1) * rx);
        const double y = std::max(0.0, heightTw / 2.0 - (k - 1) * ry);
        const double wd = std::min(widthTw, 2.0 * k * rx);
        const double ht = std::min(heightTw, 2.0 * k * ry);
        out.push_back({R(x / tppx), R(y / tppy), R(wd / tppx + x / tppx), R(ht / tppy + y / tppy),
                       R(static_cast<double>(radiusXTw) / tppx), R(static_cast<double>(radiusYTw) / tppy)});
    }
    return out;
}

HelpAnimation::HelpAnimation(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HelpAnimation"));
    // A control without a face at run time; in a designer it keeps 480 x 480 twips.
    setFixedSize(platform::Screen::ToPixelsX(kControlSizeTw), platform::Screen::ToPixelsY(kControlSizeTw));
    setVisible(false);
}

HelpAnimation::~HelpAnimation() = default;

void HelpAnimation::setAnimateSteps(int steps)
{
    const int value = InRange(steps) ? steps : 10;
    steps_ = platform::ToInt16(value);
    emit PropertyChanged(QStringLiteral("AnimateSteps"));
}

void HelpAnimation::setRoundRadiusX(int twips)
{
    radiusX_ = twips;
    emit PropertyChanged(QStringLiteral("RoundRadiusX"));
}

void HelpAnimation::setRoundRadiusY(int twips)
{
    radiusY_ = twips;
    emit PropertyChanged(QStringLiteral("RoundRadiusY"));
}

void HelpAnimation::setLineColor(quint32 colour)
{
    lineColor_ = colour;
    emit PropertyChanged(QStringLiteral("LineColor"));
}

void HelpAnimation::setStepPauseMs(int ms) { g_stepPauseMs = std::max(0, ms); }

void HelpAnimation::setStepObserver(std::function<void(int)> observer) { StepObserver() = std::move(observer); }

void HelpAnimation::Animate(QWidget* MyForm)
{
    if (!MyForm)
        return;
    // The zoom is a window over the bubble's place showing the screen behind it; where
    // windows cannot be placed nor the screen read, the bubble simply appears.
    if (!platform::Screen::PlacesWindows())
        return;
    const QPointer<frmAniForm> z = frmAniForm::Instance();
    z->Move(platform::LeftOf(MyForm), platform::TopOf(MyForm), platform::WidthOf(MyForm),
            platform::HeightOf(MyForm));

    const int tppx = platform::Screen::TwipsPerPixelX();
    const int tppy = platform::Screen::TwipsPerPixelY();
    const int x = R(static_cast<double>(z->Left()) / tppx);
    const int y = R(static_cast<double>(z->Top()) / tppy);
    const int w = R(static_cast<double>(z->Width()) / tppx);
    const int h = R(static_cast<double>(z->Height()) / tppy);

    // The snapshot becomes the window's permanent picture, so each clear brings it back.
    platform::Surface& s = z->surface();
    s.ResizePx(std::max(0, w), std::max(0, h));
    QImage snapshot;
    if (QScreen* screen = QGuiApplication::primaryScreen(); screen && w > 0 && h > 0)
        snapshot = screen->grabWindow(0, x, y, w, h).toImage().convertToFormat(QImage::Format_RGB32);
    s.setPicture(snapshot);
    s.Cls();

    // Saved settings are taken unchecked; a step count the setter would refuse plays
    // as its default. Read now: the wait below may delete this control with its window.
    const int steps = InRange(steps_) ? steps_ : 10;
    const int radiusX = radiusX_;
    const int radiusY = radiusY_;
    s.setForeColor(lineColor_);
    s.setFillStyle(platform::Surface::FillStyle::Transparent);
    z->Show();
    WaitUntilOnScreen(z);
    if (!z)
        return;
    int step = 0;
    for (const ZoomRect& r : ZoomRects(z->Width(), z->Height(), steps, tppx, tppy, radiusX, radiusY)) {
        s.Cls();
        s.RoundRectPx(r.left, r.top, r.right, r.bottom, r.ellipseW, r.ellipseH);
        z->Refresh();
        if (StepObserver())
            StepObserver()(++step);
        if (!z)
            return;
        if (g_stepPauseMs > 0)
            QThread::msleep(static_cast<unsigned long>(g_stepPauseMs));
    }
    if (z)
        z->Unload();
}

void HelpAnimation::CentreOnWindows(QWidget* MyForm) { CentreForm(MyForm); }

void HelpAnimation::ReadProperties(const platform::PropertyBag& bag)
{
    steps_ = bag.ReadProperty(QStringLiteral("AnimateSteps"), 10).toInt();
    radiusX_ = bag.ReadProperty(QStringLiteral("RoundRadiusX"), 150).toInt();
    radiusY_ = bag.ReadProperty(QStringLiteral("RoundRadiusY"), 150).toInt();
    lineColor_ = bag.ReadProperty(QStringLiteral("LineColor"), 0).toUInt();
}

void HelpAnimation::WriteProperties(platform::PropertyBag& bag) const
{
    bag.WriteProperty(QStringLiteral("AnimateSteps"), steps_, 10);
    bag.WriteProperty(QStringLiteral("RoundRadiusX"), radiusX_, 150);
    bag.WriteProperty(QStringLiteral("RoundRadiusY"), radiusY_, 150);
    bag.WriteProperty(QStringLiteral("LineColor"), lineColor_, 0u);
}

} // namespace hbctl
