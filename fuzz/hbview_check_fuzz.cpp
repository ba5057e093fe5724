// SPDX-License-Identifier: MIT
// Resource files are outside input to the previewer's check: any bytes must give a report
// (problems and notes) without a crash, a hang or unbounded work, whatever the INFO block,
// courses, pictures or speech storage hold.
#include "tools/hbview/resourcereport.h"

#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Picture readers are plugins, found through the application object.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const int fd = memfd_create("hbviewfuzz", 0);
    static const QString input = QStringLiteral("/proc/self/fd/%1").arg(fd);
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();
    const hbview::ResourceReport report = hbview::CheckResourceFile(input);
    // The report is written as the program writes it, with every text the file gave.
    (void)hbview::FormatReport(input, report);
    if (!report.opened && report.problems.isEmpty())
        std::abort(); // a file that cannot be opened always says why
    return 0;
}
