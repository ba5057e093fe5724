// SPDX-License-Identifier: MIT
#pragma once

// Reads a resource script line by line. Lines end with CR LF, LF or a lone CR; a last
// line without an end still counts. Bytes are taken as UTF-8 when a line is valid UTF-8
// and as Latin-1 otherwise, so any bytes at all give text and nothing is lost.
// A UTF-8 byte-order mark at the start of the file is skipped.

#include <QByteArray>
#include <QString>

class QIODevice;

namespace resmith {

class ScriptReader {
public:
    enum class Result { Line, End, Failed };

    explicit ScriptReader(QIODevice& device) : device_(device) {}

    // Reads the next line into line (without its end).
    Result ReadLine(QString& line);

    // Decodes the bytes of one line.
    static QString Decode(const QByteArray& bytes);

private:
    void Fill();
    QString DecodeLine(QByteArray bytes);

    QIODevice& device_;
    QByteArray buffer_;
    qsizetype pos_ = 0;
    bool eof_ = false;
    bool failed_ = false;
    bool first_ = true;
};

} // namespace resmith
