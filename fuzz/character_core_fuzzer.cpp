// SPDX-License-Identifier: MIT
// A character file opened by the character core, as the Qt Quick module opens it: the same
// described files as the assistant's target (characterdescription.h), opened read-only,
// every animation played for some steps at both pixel ratios, floating and boxed, with
// every mouth shape drawn over it.
#include "characterdescription.h"
#include "controls/character/character.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

using namespace fuzz_character;

// Takes the frames and asks for nothing: what the core does with the file is under test.
class NullStage : public hbctl::CharacterStage {
public:
    void ShowFrame(const QImage& frame, quint64) override { pixels += frame.width() * frame.height(); }
    QPoint Position() const override { return {}; }
    void MoveTo(const QPoint&) override {}
    bool Shown() const override { return false; }
    void ShowBubble(Bubble, const QString&, const QStringList&, const QString&) override {}
    void SetSpokenLength(int) override {}
    void CloseBubble() override {}
    qint64 pixels = 0;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QString dir = QStringLiteral("/dev/shm/hbcore-%1").arg(getpid());
    static const bool made = QDir().mkpath(dir);
    static const int cleanUp = std::atexit([] { QDir(QStringLiteral("/dev/shm/hbcore-%1").arg(getpid())).removeRecursively(); });
    (void)made;
    (void)cleanUp;
    const QString path = dir + QStringLiteral("/character.anr");

    Reader in{data, size};
    Write(Describe(in), path);
    {
        NullStage stage;
        hbctl::Character character(stage);
        if (character.Open(path)) {
            const QStringList names = character.AnimationNames();
            for (qsizetype i = 0; i < names.size() && i < 16; ++i) {
                character.setCutOut(i % 2 == 0);
                character.setDevicePixelRatio(i % 3 == 0 ? 2.0 : 1.0);
                if (!character.PlayNow(names[i]))
                    continue;
                for (int step = 0; step < 24 && character.Animating(); ++step)
                    character.StepNow();
                for (int v = -1; v < speech::kVisemeCount; ++v)
                    character.ShowMouth(v);
            }
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
