// SPDX-License-Identifier: MIT
// The Qt Quick character at work: Sprout playing a repeating course in its own window, for
// each renderer this machine can run (OpenGL, on whatever driver the display has, and Qt
// Quick's software renderer), each in a process of its own.
//
// For each it prints the processor time of the whole process (all its threads, the OpenGL
// driver's among them) as a share of one core, standing still and animating, and the scene
// graph's time per frame: from beforeSynchronizing to afterRendering on the thread that
// renders, i.e. sync + render of the scene graph; the swap or flush to the window system
// (afterRendering to frameSwapped) is printed beside it, not in it.
//
// The reference, measured in the same process in turns with the character: a plain Qt Quick
// window of the same size and kind (frameless, translucent) whose QML Images show pictures of
// the frame's size in turn, as often as the character's window drew.
//
// Run it on a display (xvfb-run works; a compositor such as xcompmgr makes the windows
// translucent as on a desktop): bench_qml [seconds per turn] [animation]
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <memory>

namespace {

constexpr double kTargetShare = 1.0;  // % of a core
constexpr double kTargetFrameMs = 0.5; // scene graph per frame

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

long long NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

long long ThreadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The scene graph's work per frame of one window, timed on the thread that renders it: the
// wall time, and the processor time of that thread (without its waits, and without the work
// a driver hands to threads of its own).
struct RenderClock {
    std::atomic<long long> syncRenderNs{0};
    std::atomic<long long> syncRenderCpuNs{0};
    std::atomic<long long> swapNs{0};
    std::atomic<int> frames{0};
    std::atomic<int> swaps{0};
    std::atomic<bool> ownThread{false};
    long long synced = 0;
    long long syncedCpu = 0;
    long long rendered = 0;

    void Watch(QQuickWindow* w)
    {
        QObject::connect(w, &QQuickWindow::beforeSynchronizing, w, [this] {
            synced = NowNs();
            syncedCpu = ThreadCpuNs();
            ownThread = QThread::currentThread() != QCoreApplication::instance()->thread();
        }, Qt::DirectConnection);
        QObject::connect(w, &QQuickWindow::afterRendering, w, [this] {
            rendered = NowNs();
            if (synced) {
                syncRenderNs += rendered - synced;
                syncRenderCpuNs += ThreadCpuNs() - syncedCpu;
                ++frames;
            }
            synced = 0;
        }, Qt::DirectConnection);
        QObject::connect(w, &QQuickWindow::frameSwapped, w, [this] {
            if (rendered) {
                swapNs += NowNs() - rendered;
                ++swaps;
            }
            rendered = 0;
        }, Qt::DirectConnection);
    }
    void Reset()
    {
        syncRenderNs = 0;
        syncRenderCpuNs = 0;
        swapNs = 0;
        frames = 0;
        swaps = 0;
    }
    double MsPerFrame() const { return frames ? static_cast<double>(syncRenderNs) / frames / 1e6 : 0; }
    double CpuMsPerFrame() const { return frames ? static_cast<double>(syncRenderCpuNs) / frames / 1e6 : 0; }
    double SwapMsPerFrame() const { return swaps ? static_cast<double>(swapNs) / swaps / 1e6 : 0; }
};

// An event loop of its own: quitting the application's would close every window.
void Run(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Figures {
    double cpu = 0;     // processor seconds of the whole process
    double seconds = 0; // wall
    int frames = 0;
    double Share() const { return seconds > 0 ? cpu / seconds : 0; }
    double PerSecond() const { return seconds > 0 ? frames / seconds : 0; }
};

// Adds to `f` the processor time and frames drawn while `ms` of wall time pass.
void Measure(Figures& f, const RenderClock& clock, int ms)
{
    const int frames = clock.frames;
    const double cpu = ProcessCpuSeconds();
    const auto wall = std::chrono::steady_clock::now();
    Run(ms);
    f.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    f.cpu += ProcessCpuSeconds() - cpu;
    f.frames += clock.frames - frames;
}

QString GraphicsApi(QQuickWindow* w)
{
    switch (w->rendererInterface()->graphicsApi()) {
    case QSGRendererInterface::Software: return QStringLiteral("software");
    case QSGRendererInterface::OpenGL: return QStringLiteral("OpenGL");
    case QSGRendererInterface::Vulkan: return QStringLiteral("Vulkan");
    default: return QStringLiteral("other");
    }
}

// One renderer, in this process: the renderer was chosen by the environment.
int MeasureOne(int seconds, const QString& animation)
{
    const int ms = seconds * 1000;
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

    Figures still;
    Measure(still, characterClock, ms);

    // The course played over and over.
    bool replaying = false;
    QTimer replay;
    replay.setSingleShot(true);
    replay.setInterval(0);
    QObject::connect(character.get(), SIGNAL(requestCompleted(int,int,QString)), &replay, SLOT(start()));
    QObject::connect(&replay, &QTimer::timeout, [&] {
        if (replaying)
            QMetaObject::invokeMethod(character.get(), "play", Q_ARG(QString, animation));
    });
    const QSize size = window->size();

    // The reference: pictures of the frame's size with see-through corners, shown in turn.
    QTemporaryDir dir;
    constexpr int kPictures = 8;
    QStringList pictures;
    for (int i = 0; i < kPictures; ++i) {
        QImage picture(size, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor::fromHsv(i * 45, 200, 220));
        p.drawEllipse(QRectF(size.width() * 0.1 + i, size.height() * 0.1, size.width() * 0.7, size.height() * 0.8));
        p.end();
        const QString file = dir.filePath(QStringLiteral("%1.png").arg(i));
        picture.save(file);
        pictures << QUrl::fromLocalFile(file).toString();
    }
    engine.rootContext()->setContextProperty(QStringLiteral("pictures"), pictures);
    engine.rootContext()->setContextProperty(QStringLiteral("referencePeriod"), 100);
    engine.rootContext()->setContextProperty(QStringLiteral("referenceRunning"), false);
    QQmlComponent plain(&engine);
    plain.setData(R"(import QtQuick
Item {
    id: root
    property int shown: 0
    Repeater {
        model: pictures
        Image { source: modelData; visible: index === root.shown; cache: true }
    }
    Timer {
        interval: referencePeriod; repeat: true; running: referenceRunning
        onTriggered: root.shown = (root.shown + 1) % pictures.length
    }
})", QUrl());
    QQuickWindow reference;
    reference.setFlags(window->flags());
    QSurfaceFormat format = reference.format();
    format.setAlphaBufferSize(8);
    reference.setFormat(format);
    reference.setColor(Qt::transparent);
    reference.resize(size);
    reference.setPosition(100, 100);
    std::unique_ptr<QObject> content(plain.create());
    auto* item = qobject_cast<QQuickItem*>(content.get());
    if (!item) {
        std::fprintf(stderr, "no reference: %s\n", qPrintable(plain.errorString()));
        return 1;
    }
    item->setParentItem(reference.contentItem());
    item->setSize(size);
    RenderClock referenceClock;
    referenceClock.Watch(&reference);

    // Character and reference in turns, so that the machine's other work falls on both alike.
    constexpr int kRounds = 4;
    Figures animating, plainFigures;
    characterClock.Reset();
    for (int round = 0; round < kRounds; ++round) {
        character->setProperty("visible", true);
        replaying = true;
        replay.start();
        Run(round == 0 ? 1000 : 300); // the first round fills the caches
        Measure(animating, characterClock, ms);
        replaying = false;
        QMetaObject::invokeMethod(character.get(), "stopAll");
        character->setProperty("visible", false);
        // As often as the character's window drew.
        engine.rootContext()->setContextProperty(
            QStringLiteral("referencePeriod"), std::max(1, static_cast<int>(1000 / std::max(0.5, animating.PerSecond()))));
        engine.rootContext()->setContextProperty(QStringLiteral("referenceRunning"), true);
        reference.show();
        Run(round == 0 ? 1000 : 300);
        Measure(plainFigures, referenceClock, ms);
        engine.rootContext()->setContextProperty(QStringLiteral("referenceRunning"), false);
        reference.hide();
        Run(300);
        if (round == 0) {
            // The first frames of a window are no measure of the next ones.
            characterClock.Reset();
            referenceClock.Reset();
            animating = plainFigures = Figures();
        }
    }
    const RenderClock& characterSnapshot = characterClock;
    const bool threaded = characterClock.ownThread;
    const QString api = GraphicsApi(window);

    std::printf("%s renderer (%s render loop), window %dx%d, \"%s\" for %.1f s in %d turns with the reference\n",
                qPrintable(api),
                threaded ? "threaded" : "basic", size.width(), size.height(), qPrintable(animation),
                animating.seconds, kRounds - 1);
    std::printf("  %-38s %7s %9s %22s %11s\n", "", "CPU %", "frames/s", "sync+render wall (cpu)", "swap/flush");
    auto row = [](const char* name, const Figures& f, const RenderClock* c) {
        std::printf("  %-38s %7.2f %9.1f", name, f.Share() * 100, f.PerSecond());
        if (c && c->frames)
            std::printf(" %9.3f ms (%.3f ms) %8.3f ms", c->MsPerFrame(), c->CpuMsPerFrame(), c->SwapMsPerFrame());
        std::printf("\n");
    };
    row("Character standing still", still, nullptr);
    row("Character animating", animating, &characterSnapshot);
    row("reference: plain window, QML Images", plainFigures, &referenceClock);
    std::printf("  targets: animating < %.1f %% of a core: %s; sync+render < %.1f ms per frame: %s\n", kTargetShare,
                animating.Share() * 100 < kTargetShare ? "met" : "NOT met", kTargetFrameMs,
                characterSnapshot.MsPerFrame() < kTargetFrameMs ? "met" : "NOT met");
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const bool one = args.value(0) == QLatin1String("--one");
    if (one)
        args.removeFirst();
    const int seconds = std::max(1, args.value(0, QStringLiteral("3")).toInt());
    const QString animation = args.value(1, QStringLiteral("Run"));
    if (one) {
        QGuiApplication app(argc, argv);
        return MeasureOne(seconds, animation);
    }

    // Each renderer in a fresh process: Qt Quick picks its renderer once per process.
    QCoreApplication app(argc, argv);
    struct Renderer {
        const char* name;
        const char* backend; // QT_QUICK_BACKEND
        const char* rhi;     // QSG_RHI_BACKEND
        bool shm = true;     // the X server's shared memory for the software renderer's pictures
        const char* loop = ""; // QSG_RENDER_LOOP
    };
    std::printf("Each figure is measured in the same process as its reference; the machine's other work\n"
                "shows in all of them alike. Targets: < %.1f %% of a core, < %.1f ms per frame.\n\n",
                kTargetShare, kTargetFrameMs);
    int failed = 0;
    const Renderer renderers[] = {
        {"OpenGL", "", "opengl"},
        // Rendering on the GUI thread: no wake-up of a render thread per frame.
        {"OpenGL, basic render loop", "", "opengl", true, "basic"},
        {"software", "software", ""},
        // Without shared memory the software renderer's wait for the X server to have read the
        // previous frame leaves its render step (where the window's buffer is begun) and shows
        // in the flush instead: what the scene graph itself takes is the same.
        {"software, X shared memory off", "software", "", false},
    };
    for (const Renderer& r : renderers) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QUICK_BACKEND"));
        env.remove(QStringLiteral("QSG_RHI_BACKEND"));
        env.remove(QStringLiteral("QT_XCB_NO_MITSHM"));
        env.remove(QStringLiteral("QSG_RENDER_LOOP"));
        if (*r.loop)
            env.insert(QStringLiteral("QSG_RENDER_LOOP"), QString::fromLatin1(r.loop));
        if (!r.shm)
            env.insert(QStringLiteral("QT_XCB_NO_MITSHM"), QStringLiteral("1"));
        std::printf("== %s\n", r.name);
        std::fflush(stdout);
        if (*r.backend)
            env.insert(QStringLiteral("QT_QUICK_BACKEND"), QString::fromLatin1(r.backend));
        if (*r.rhi)
            env.insert(QStringLiteral("QSG_RHI_BACKEND"), QString::fromLatin1(r.rhi));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--one"), QString::number(seconds), animation});
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            std::printf("%s renderer: could not run here\n", r.name);
            ++failed;
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    return failed == static_cast<int>(std::size(renderers)) ? 1 : 0;
}
