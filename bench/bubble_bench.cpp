// SPDX-License-Identifier: MIT
// Figures for the speech bubbles: painting a bubble and shaping its window, and repainting
// a bubble button, each next to what plain Qt painting of the same size costs.
#include "controls/bubble/bubbleshape.h"
#include "controls/bubble/helpbubble.h"
#include "controls/bubble/helpbutton.h"

#include "platform/form.h"
#include "platform/geometry.h"
#include "platform/screen.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

#include <benchmark/benchmark.h>

namespace {

// A bubble of 5000 x 3500 twips (333 x 233 pixels at 96 dpi), through the control: the
// style assignment repaints, MakeRoundedForm shapes the form's window.
void BM_PaintBubbleAndMakeRoundedForm(benchmark::State& state)
{
    platform::Form form;
    form.setBorderStyle(platform::Form::BorderStyle::None);
    platform::MoveTo(&form, 0, 0, 5000, 3500);
    auto* bubble = new HelpBubble(&form);
    bubble->setAutoSize(true);
    int style = 0;
    for (auto _ : state) {
        bubble->setStyle(style);
        bubble->MakeRoundedForm();
        style = (style + 1) % 4;
    }
}
BENCHMARK(BM_PaintBubbleAndMakeRoundedForm)->Unit(benchmark::kMicrosecond);

// The same two steps without the control around them.
void BM_PaintBubbleAndRegion_Core(benchmark::State& state)
{
    hbctl::BubbleShape shape;
    shape.widthTw = platform::Screen::ToTwipsX(platform::Screen::ToPixelsX(5000));
    shape.heightTw = platform::Screen::ToTwipsY(platform::Screen::ToPixelsY(3500));
    platform::Surface surface;
    hbctl::VisibleRect visible;
    for (auto _ : state) {
        hbctl::PaintBubble(surface, shape, visible);
        const platform::Region region = hbctl::BubbleRegion(shape);
        benchmark::DoNotOptimize(hbctl::TrimToPicture(region, surface.Image(), QPoint()));
    }
}
BENCHMARK(BM_PaintBubbleAndRegion_Core)->Unit(benchmark::kMicrosecond);

// Reference: Qt drawing an antialiased rounded rectangle with a pointer of the same size
// and turning the outline into a region.
void BM_Reference_QtRoundedRectAndRegion(benchmark::State& state)
{
    const int w = platform::Screen::ToPixelsX(5000), h = platform::Screen::ToPixelsY(3500);
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        img.fill(Qt::transparent);
        QPainterPath path;
        path.addRoundedRect(QRectF(0.5, 7.5, w - 1, h - 8), 9, 9);
        path.moveTo(7, 8);
        path.lineTo(7, 0.5);
        path.lineTo(14, 8);
        path = path.simplified();
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::black);
        p.setBrush(QColor(255, 255, 192));
        p.drawPath(path);
        p.end();
        benchmark::DoNotOptimize(QRegion(path.toFillPolygon().toPolygon()));
    }
}
BENCHMARK(BM_Reference_QtRoundedRectAndRegion)->Unit(benchmark::kMicrosecond);

// A shown button of 130 x 22 pixels repainting itself (skin pieces, caption box, focus
// rectangle, the caption character by character).
void BM_ButtonRefresh(benchmark::State& state)
{
    QWidget window;
    window.resize(200, 50);
    auto* button = new HelpButton(&window);
    button->setGeometry(10, 10, 130, 22);
    button->setCaption(QStringLiteral("|HelpButton"));
    window.show();
    bool force = false;
    for (auto _ : state) {
        button->Refresh(force);
        force = !force;
    }
}
BENCHMARK(BM_ButtonRefresh)->Unit(benchmark::kMicrosecond);

// Reference: Qt filling the same area and drawing the caption once.
void BM_Reference_QtButtonPaint(benchmark::State& state)
{
    QImage img(130, 22, QImage::Format_RGB32);
    const QFont font;
    for (auto _ : state) {
        QPainter p(&img);
        p.fillRect(img.rect(), QColor(255, 255, 192));
        p.setFont(font);
        p.drawText(19, 15, QStringLiteral("HelpButton"));
        p.end();
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_Reference_QtButtonPaint)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::Screen::OverrideLogicalDpi(96);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
