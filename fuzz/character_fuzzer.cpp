// SPDX-License-Identifier: MIT
// A character file loaded into the assistant as a host loads it: the bytes describe a
// compound file (INFO values, strips, sounds, courses, the SPEECH storage with its mouths
// and positions, streams anywhere), which is written, opened with OpenResource, read
// through the information properties, and every animation of it is shown with
// ShowAnimation, played for some steps and drawn with every mouth shape. No window is
// shown: the assistant window is loaded and painted off the screen, at a scale of 2.
//
// The input is a list of records, each a kind byte and its fields; texts are a length byte
// and that many bytes (one character per byte). Unless a record says otherwise the file
// carries the right version text and a frame size, so that most inputs get past the
// opening.
#include "characterdescription.h"
#include "controls/assistant/helpassistent.h"
#include "controls/playback/bitmapsdefs.h"
#include "controls/window/frmassi.h"
#include "controls/window/mouth.h"
#include "platform/picture.h"
#include "platform/picturebox.h"
#include "speech/visemes.h"
#include "storage/storage.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

#include <unistd.h>

namespace {

using namespace fuzz_character;

// HB_FUZZ_VERBOSE=1 tells what an input made, to look into a finding.
bool Verbose()
{
    static const bool on = qEnvironmentVariableIsSet("HB_FUZZ_VERBOSE");
    return on;
}

void Play(HelpAssistent& control)
{
    (void)control.ResCompanyName();
    (void)control.ResFileDescription();
    (void)control.ResLegalCopyright();
    (void)control.ResProductName();
    (void)control.ResVersionMajor();
    (void)control.ResVersionMinor();
    (void)control.ResVersionRevision();
    (void)control.ResLegalBitmap();
    (void)hbctl::ReadCharacterVoice();

    hbctl::frmAssi* window = hbctl::frmAssi::Instance();
    window->Load();
    const QStringList names = control.AnimationList().toStringList();
    for (qsizetype i = 1; i < names.size() && i <= 16; ++i) {
        // Every other animation without the box: the body cut out of the frames.
        if (hbctl::frmAssi* w = hbctl::frmAssi::Existing())
            w->setFloating(i % 2 == 0);
        const bool started = control.ShowAnimation(names[i]);
        if (Verbose())
            std::fprintf(stderr, "animation %s: %s\n", qPrintable(names[i]), started ? "started" : "refused");
        if (!started)
            continue;
        // Events run inside each step: the window may have gone.
        for (int step = 0; step < 24 && hbctl::frmAssi::IsInstanceLoaded(); ++step)
            hbctl::frmAssi::Existing()->PlayerStep();
        if (!hbctl::frmAssi::IsInstanceLoaded())
            break;
        platform::PictureBox* box = hbctl::frmAssi::Existing()->Picture1();
        QImage canvas(box->size().boundedTo(QSize(2048, 2048)), QImage::Format_ARGB32);
        for (int v = 0; v < speech::kVisemeCount; ++v) {
            hbctl::ShowWindowMouth(true, static_cast<speech::Viseme>(v));
            box->render(&canvas);
        }
        hbctl::ShowWindowMouth(false, speech::Viseme::Rest);
    }
    if (hbctl::frmAssi* w = hbctl::frmAssi::Existing())
        w->Unload();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // At twice the size the window also reads and draws the double-size strips; frames are
    // drawn into its surface at their own size all the same.
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "2");
    qputenv("SDL_AUDIODRIVER", "dummy");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    new QApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QString dir = QStringLiteral("/dev/shm/hbcharacter-%1").arg(getpid());
    static const bool made = QDir().mkpath(dir);
    static const int cleanUp = std::atexit([] { QDir(QStringLiteral("/dev/shm/hbcharacter-%1").arg(getpid())).removeRecursively(); });
    (void)made;
    (void)cleanUp;
    const QString path = dir + QStringLiteral("/character.anr");

    Reader in{data, size};
    const Description description = Describe(in);
    if (Verbose())
        for (const auto& [stream, bytes] : description.streams)
            std::fprintf(stderr, "%s: %td bytes\n", qPrintable(stream), static_cast<std::ptrdiff_t>(bytes.size()));
    Write(description, path);
    {
        QWidget host;
        HelpAssistent control(&host);
        const bool opened = control.OpenResource(path);
        if (Verbose())
            std::fprintf(stderr, "opened: %d %s\n", opened, qPrintable(control.ResourceError()));
        if (opened)
            Play(control);
        control.CloseResource();
    }
    hbctl::BitmapsDefs::Instance().Clear();
    hbctl::SetWindowMouth(hbctl::MouthSet());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
