// SPDX-License-Identifier: MIT
#include "scriptreader.h"

#include <QIODevice>
#include <QStringDecoder>

namespace resmith {

namespace {
constexpr qint64 kChunk = 64 * 1024;
}

void ScriptReader::Fill()
{
    buffer_.remove(0, pos_);
    pos_ = 0;
    const qsizetype had = buffer_.size();
    buffer_.resize(had + kChunk);
    const qint64 got = device_.read(buffer_.data() + had, kChunk);
    if (got < 0) {
        buffer_.resize(had);
        failed_ = true;
        return;
    }
    buffer_.resize(had + got);
    if (got == 0)
        eof_ = true;
}

ScriptReader::Result ScriptReader::ReadLine(QString& line)
{
    line.clear();
    qsizetype scanned = 0; // bytes after pos_ known to hold no line end
    for (;;) {
        const char* data = buffer_.constData() + pos_;
        const qsizetype avail = buffer_.size() - pos_;
        const bool more = !eof_ && !failed_;
        qsizetype i = scanned;
        for (; i < avail; ++i) {
            const char c = data[i];
            if (c != '\n' && c != '\r')
                continue;
            // A CR at the end of what was read may be the first half of CR LF.
            if (c == '\r' && i + 1 == avail && more)
                break;
            QByteArray bytes(data, i);
            qsizetype end = i + 1;
            if (c == '\r' && end < avail && data[end] == '\n')
                ++end;
            pos_ += end;
            line = DecodeLine(bytes);
            return Result::Line;
        }
        scanned = i;
        if (more) {
            Fill();
            continue;
        }
        if (failed_)
            return Result::Failed;
        if (avail == 0)
            return Result::End;
        // A last line without an end.
        QByteArray bytes(data, avail);
        pos_ = buffer_.size();
        line = DecodeLine(bytes);
        return Result::Line;
    }
}

QString ScriptReader::DecodeLine(QByteArray bytes)
{
    // A byte-order mark that some editors put before UTF-8 text is no part of the script.
    if (first_) {
        first_ = false;
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
    }
    return Decode(bytes);
}

QString ScriptReader::Decode(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

} // namespace resmith
