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
// The reference, measured in the same process: a plain Qt Quick window of the same size and
// kind (frameless, translucent) whose QML Images show pictures of the frame's size in turn,
// as often as the character's window drew.
//
// Run it on a display (xvfb-run works): bench_qml [seconds] [animation]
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
    double share = 0;  // of one core
    double seconds = 0;
    int frames = 0;
};

// Processor share and frames drawn while `ms` of wall time pass.
Figures Measure(RenderClock& clock, int ms)
{
    clock.Reset();
    const double cpu = ProcessCpuSeconds();
    const auto wall = std::chrono::steady_clock::now();
    Run(ms);
    Figures f;
    f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    f.share = (ProcessCpuSeconds() - cpu) / f.seconds;
    f.frames = clock.frames;
    return f;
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

    const Figures still = Measure(characterClock, ms);

    // The course played over and over; a first round fills the caches.
    QTimer replay;
    replay.setSingleShot(true);
    replay.setInterval(0);
    QObject::connect(character.get(), SIGNAL(requestCompleted(int,int,QString)), &replay, SLOT(start()));
    QObject::connect(&replay, &QTimer::timeout, [&] {
        QMetaObject::invokeMethod(character.get(), "play", Q_ARG(QString, animation));
    });
    replay.start();
    Run(1000);
    const Figures animating = Measure(characterClock, ms);
    RenderClock characterSnapshot;
    characterSnapshot.syncRenderNs = characterClock.syncRenderNs.load();
    characterSnapshot.syncRenderCpuNs = characterClock.syncRenderCpuNs.load();
    characterSnapshot.swapNs = characterClock.swapNs.load();
    characterSnapshot.frames = characterClock.frames.load();
    characterSnapshot.swaps = characterClock.swaps.load();
    const bool threaded = characterClock.ownThread;
    const QSize size = window->size();
    const QString api = GraphicsApi(window);
    QObject::disconnect(character.get(), nullptr, &replay, nullptr);
    replay.stop();
    QMetaObject::invokeMethod(character.get(), "stopAll");
    character->setProperty("visible", false);
    Run(300);

    // The reference: pictures of the frame's size with see-through corners, shown in turn.
    QTemporaryDir dir;
    constexpr int kPictures = 8;
    for (int i = 0; i < kPictures; ++i) {
        QImage picture(size, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor::fromHsv(i * 45, 200, 220));
        p.drawEllipse(QRectF(size.width() * 0.1 + i, size.height() * 0.1, size.width() * 0.7, size.height() * 0.8));
        p.end();
        picture.save(dir.filePath(QStringLiteral("%1.png").arg(i)));
    }
    const double perSecond = animating.frames / std::max(0.001, animating.seconds);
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
        interval: period; repeat: true; running: true
        onTriggered: root.shown = (root.shown + 1) % pictures.length
    }
})", QUrl());
    QStringList pictures;
    for (int i = 0; i < kPictures; ++i)
        pictures << QUrl::fromLocalFile(dir.filePath(QStringLiteral("%1.png").arg(i))).toString();
    engine.rootContext()->setContextProperty(QStringLiteral("pictures"), pictures);
    engine.rootContext()->setContextProperty(QStringLiteral("period"),
                                             std::max(1, static_cast<int>(1000 / std::max(0.5, perSecond))));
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
    reference.show();
    Run(1000);
    const Figures plainFigures = Measure(referenceClock, ms);

    std::printf("%s renderer (%s render loop), window %dx%d, \"%s\" for %.1f s\n", qPrintable(api),
                threaded ? "threaded" : "basic", size.width(), size.height(), qPrintable(animation),
                animating.seconds);
    std::printf("  %-38s %7s %9s %22s %11s\n", "", "CPU %", "frames/s", "sync+render wall (cpu)", "swap/flush");
    auto row = [](const char* name, const Figures& f, const RenderClock* c) {
        std::printf("  %-38s %7.2f %9.1f", name, f.share * 100, f.frames / std::max(0.001, f.seconds));
        if (c && c->frames)
            std::printf(" %9.3f ms (%.3f ms) %8.3f ms", c->MsPerFrame(), c->CpuMsPerFrame(), c->SwapMsPerFrame());
        std::printf("\n");
    };
    row("Character standing still", still, nullptr);
    row("Character animating", animating, &characterSnapshot);
    row("reference: plain window, QML Images", plainFigures, &referenceClock);
    std::printf("  targets: animating < %.1f %% of a core: %s; sync+render < %.1f ms per frame: %s\n", kTargetShare,
                animating.share * 100 < kTargetShare ? "met" : "NOT met", kTargetFrameMs,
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
    const int seconds = std::max(1, args.value(0, QStringLiteral("5")).toInt());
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
    };
    int failed = 0;
    for (const Renderer& r : {Renderer{"OpenGL", "", "opengl"}, Renderer{"software", "software", ""}}) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QUICK_BACKEND"));
        env.remove(QStringLiteral("QSG_RHI_BACKEND"));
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
    return failed == 2 ? 1 : 0;
}
