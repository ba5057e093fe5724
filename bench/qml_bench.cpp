// SPDX-License-Identifier: MIT
// The Qt Quick character at work: Sprout animating in its own window (a repeating course),
// measured over some seconds of wall time. Prints the processor time it takes as a share of
// one core, against the same window standing still (the reference), and the scene graph's
// time per frame (from beforeRendering to afterRendering on the render thread), against an
// empty Qt Quick window of the same size rendered as often.
//
// Run it on a display (xvfb-run works): bench_qml [seconds] [animation]
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Render-thread timing of one window: the scene graph's work per frame.
struct RenderClock {
    std::atomic<long long> totalNs{0};
    std::atomic<int> frames{0};
    std::chrono::steady_clock::time_point begun;
    void Watch(QQuickWindow* w)
    {
        QObject::connect(w, &QQuickWindow::beforeRendering, w, [this] { begun = std::chrono::steady_clock::now(); },
                         Qt::DirectConnection);
        QObject::connect(w, &QQuickWindow::afterRendering, w, [this] {
            totalNs += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - begun).count();
            ++frames;
        }, Qt::DirectConnection);
    }
    double MsPerFrame() const { return frames ? static_cast<double>(totalNs) / frames / 1e6 : 0; }
};

// An event loop of its own: quitting the application's would close every window.
void Run(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QString animation = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("Run");

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(HB_QML_IMPORT));
    QQmlComponent component(&engine);
    component.setData("import VelmoraHintbox\nCharacter { visible: true; x: 100; y: 100 }", QUrl());
    std::unique_ptr<QObject> character(component.create());
    if (!character) {
        std::fprintf(stderr, "no Character: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    character->setProperty("source", QUrl::fromLocalFile(QStringLiteral(HB_DEMO_RESOURCE)));
    if (!character->property("errorString").toString().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(character->property("errorString").toString()));
        return 1;
    }
    QQuickWindow* window = nullptr;
    QMetaObject::invokeMethod(character.get(), "window", Q_RETURN_ARG(QQuickWindow*, window));
    RenderClock characterClock;
    characterClock.Watch(window);
    Run(1000); // shown, first frames made

    // Reference: the character standing still.
    double cpu = ProcessCpuSeconds();
    auto wall = std::chrono::steady_clock::now();
    Run(seconds * 1000);
    const double stillShare = (ProcessCpuSeconds() - cpu) /
                              std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();

    // Animating: the repeating course played over and over.
    QTimer replay;
    QObject::connect(character.get(), SIGNAL(requestCompleted(int,int,QString)), &replay, SLOT(start()));
    replay.setSingleShot(true);
    replay.setInterval(0);
    QObject::connect(&replay, &QTimer::timeout, [&] {
        QMetaObject::invokeMethod(character.get(), "play", Q_ARG(QString, animation));
    });
    replay.start();
    characterClock.totalNs = 0;
    characterClock.frames = 0;
    cpu = ProcessCpuSeconds();
    wall = std::chrono::steady_clock::now();
    Run(seconds * 1000);
    const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    const double animShare = (ProcessCpuSeconds() - cpu) / wallSeconds;
    const int frames = characterClock.frames;
    const double msPerFrame = characterClock.MsPerFrame();
    QObject::disconnect(character.get(), nullptr, &replay, nullptr);
    replay.stop();

    // Reference for the frame time: an empty Qt Quick window of the same size, redrawn as often.
    QQuickWindow empty;
    empty.setColor(Qt::transparent);
    empty.resize(window->size());
    empty.show();
    RenderClock emptyClock;
    emptyClock.Watch(&empty);
    QTimer redraw;
    QObject::connect(&redraw, &QTimer::timeout, &empty, &QQuickWindow::update);
    redraw.start(std::max(1, static_cast<int>(seconds * 1000 / std::max(1, frames))));
    Run(seconds * 1000);

    std::printf("Qt Quick character \"%s\" animating for %.1f s (%d frames drawn, %s renderer)\n",
                qPrintable(animation), wallSeconds, frames,
                qPrintable(QQuickWindow::sceneGraphBackend().isEmpty() ? QStringLiteral("default") : QQuickWindow::sceneGraphBackend()));
    std::printf("  processor time: %.2f %% of a core   (standing still: %.2f %%; target < 1 %%)\n",
                animShare * 100, stillShare * 100);
    std::printf("  scene graph per frame: %.3f ms   (an empty window: %.3f ms; target < 0.5 ms)\n", msPerFrame,
                emptyClock.MsPerFrame());
    return 0;
}
