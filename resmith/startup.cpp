#include "startup.h"

#include <QFile>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace resmith {

QString CommandLineFromArguments(int argc, char** argv)
{
    QString text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            text += QLatin1Char(' ');
        text += QFile::decodeName(argv[i]);
    }
    return text;
}

void KeepFreedMemory()
{
#if defined(__GLIBC__)
    // Large blocks from the heap rather than fresh mappings, and the heap's top kept.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
}

void ChooseWindowSystem()
{
    const bool display = !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    if (!display) {
        if (chosen.isEmpty() || chosen.startsWith("xcb") || chosen.startsWith("wayland"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return;
    }
    // A display that cannot be reached falls back to offscreen instead of aborting.
    if (chosen.isEmpty())
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? "xcb;offscreen" : "wayland;xcb;offscreen");
}

} // namespace resmith
