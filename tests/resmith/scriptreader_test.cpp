// SPDX-License-Identifier: MIT
#include "resmith/interpreter.h"
#include "resmith/scriptreader.h"

#include "tests/support/testing.h"

#include <QBuffer>

#include <gtest/gtest.h>

using resmith::ScriptReader;

namespace {

// Reads lines until ReadLine returns anything but Line, so the end of input adds no empty line of
// its own.
QStringList ReadAll(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    ScriptReader reader(buffer);
    QStringList lines;
    QString line;
    while (reader.ReadLine(line) == ScriptReader::Result::Line)
        lines << line;
    return lines;
}

TEST(ScriptReader, SplitsAtEveryKindOfLineEnd)
{
    struct Case {
        QByteArray bytes;
        QStringList lines;
    };
    // A line ends at CR, LF or CRLF; a final line end adds no empty line, a NUL byte stays in the
    // text, and the three bytes before the first line are dropped, while the same bytes at the
    // start of a later line stay in it.
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\r\nb", {"a", "", "b"}},
        {"\n\n", {"", ""}},
        {"\r", {""}},
        {QByteArray("x\0y\n", 4), {QString(QLatin1String("x\0y", 3))}},
        {"\xEF\xBB\xBFOpenFile a\n\xEF\xBB\xBFz", {"OpenFile a", QString::fromUtf8("\xEF\xBB\xBFz")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        EXPECT_EQ(ReadAll(c.bytes), c.lines);
    }
}

TEST(ScriptReader, CrLfAcrossTheReadBlockIsOneLineEnd)
{
    // The reader takes 64 KiB at a time; put the CR last in the first block.
    const QByteArray first(64 * 1024 - 1, 'a');
    // The CR is the last byte of the first 64 KiB block and the LF the first byte of the next, yet
    // they make one line end rather than an empty line between; a lone CR at the very end still
    // closes its line.
    const QStringList lines = ReadAll(first + "\r\nb\r\n");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), first.size());
    EXPECT_EQ(lines[1], "b");
    EXPECT_EQ(ReadAll(first + "\r").size(), 1);
}

TEST(ScriptReader, DecodesUtf8AndKeepsEveryOtherByte)
{
    // The literal is split before the e so the hex escape does not take it as another digit; bytes
    // that are not UTF-8 come back unchanged through Latin-1.
    EXPECT_EQ(ScriptReader::Decode("Gr\xC3\xBC\xC3\x9F" "e"), QString::fromUtf8("Gr\xC3\xBC\xC3\x9F" "e"));
    const QByteArray latin1("caf\xE9\x80\xFF", 6);
    EXPECT_EQ(ScriptReader::Decode(latin1).toLatin1(), latin1);
}

TEST(ClassifyLine, BlanksCommentsAndBlocks)
{
    using resmith::LineKind;
    struct Step {
        const char* line;
        LineKind kind;
        bool inCommentAfter;
    };
    const Step steps[] = {
        {"", LineKind::Blank, false},
        {"    ", LineKind::Blank, false},
        {"\t", LineKind::Command, false}, // tabs are ordinary characters
        {"  ; c", LineKind::Comment, false},
        {"/ c", LineKind::Comment, false},
        {"// c", LineKind::Comment, false},
        {"' c", LineKind::Comment, false},
        {"*/", LineKind::Command, false},
        {"  /* one line */", LineKind::Comment, true},
        {"OpenFile x", LineKind::Comment, true},
        {"/* nested opener", LineKind::Comment, true},
        {"   ", LineKind::Blank, true},
        {" */ tail", LineKind::Comment, false},
        {"OpenFile x", LineKind::Command, false},
    };
    bool inComment = false;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.line);
        EXPECT_EQ(resmith::ClassifyLine(QString::fromLatin1(s.line), inComment), s.kind);
        EXPECT_EQ(inComment, s.inCommentAfter);
    }
}

} // namespace
