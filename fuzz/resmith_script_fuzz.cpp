// SPDX-License-Identifier: MIT
// Resource scripts are outside input: any bytes must read as lines, classify, split and
// be told what is wrong with them without a crash, a hang or unbounded work.
#include "resmith/interpreter.h"
#include "resmith/scriptreader.h"
#include "shared/textroutines.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QBuffer device;
    device.setData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    device.open(QIODevice::ReadOnly);
    resmith::ScriptReader reader(device);
    bool inComment = false;
    QString line;
    std::size_t lines = 0;
    while (reader.ReadLine(line) == resmith::ScriptReader::Result::Line) {
        if (++lines > size + 1)
            __builtin_trap(); // more lines than bytes: the reader does not advance
        if (resmith::ClassifyLine(line, inComment) != resmith::LineKind::Command)
            continue;
        const QString keyword = shared::FieldOf(line, QStringLiteral(" "), 1);
        // What an unknown keyword is told: the nearest command, for any text.
        (void)resmith::NoCommandHint(line);
        const QString rest = resmith::TrimSpaces(line.mid(keyword.size() + 1));
        (void)shared::FieldOf(rest, QStringLiteral(" "), 2);
        (void)shared::FieldOf(line, QStringLiteral(" "), 2);
    }
    return 0;
}
