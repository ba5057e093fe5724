// SPDX-License-Identifier: MIT
// OpenResource keeps its Boolean result and says why it failed in ResourceError.
#include "resourcefile.h"

#include "controls/assistant/helpassistent.h"

#include "tests/support/testing.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace tools_testing;

namespace {

// Checks that a failed OpenResource gives its reason in ResourceError, also readable as the
// ResourceError property, and that a successful open clears it. Five files are prepared: a missing
// one, 2048 bytes of text, one without the version marker, one with a different marker, and the
// first 612 bytes of a good file, that is the 512-byte compound header and 100 bytes more, so the
// sectors the header names are cut off. After each failing case the good file is opened, proving
// the error does not linger. A second open without CloseResource is refused and closes both, and a
// Storage holding the good file read-write makes the open fail with "Locked: ".
TEST(ResourceError, SaysWhyOpenResourceFailedAndIsEmptyAfterSuccess)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray wave = testing_support::SquareWave(400, 3000);
    const QString good = dir.filePath("good.anr");
    WriteResource(good, GoodSpec(wave));
    ResourceSpec unmarked = GoodSpec(wave);
    unmarked.texts.remove("INFO\\Version");
    WriteResource(dir.filePath("unmarked.anr"), unmarked);
    ResourceSpec other = GoodSpec(wave);
    other.texts["INFO\\Version"] = "Velmora Hintbox 2.0";
    WriteResource(dir.filePath("other.anr"), other);
    {
        QFile text(dir.filePath("notes.anr"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write(QByteArray(2048, 'x'));
    }
    {
        // A good file cut short: its header is whole, its sectors are not.
        QFile in(good);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QFile cut(dir.filePath("cut.anr"));
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(in.read(512 + 100));
    }

    QWidget host;
    auto* a = new HelpAssistent(&host);
    EXPECT_EQ(a->ResourceError(), QString());
    struct Case {
        QString file;
        QString startsWith;
    } cases[] = {
        {"missing.anr", "File missing: "},
        {"notes.anr", "Not a compound file: "},
        {"unmarked.anr", "Version marker missing: INFO\\Version must hold \"Velmora Hintbox 1.0\""},
        {"other.anr", "Version marker wrong: INFO\\Version holds \"Velmora Hintbox 2.0\""},
        {"cut.anr", "Corrupt: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        EXPECT_FALSE(a->OpenResource(dir.filePath(c.file)));
        EXPECT_TRUE(a->ResourceError().startsWith(c.startsWith)) << a->ResourceError().toStdString();
        EXPECT_EQ(a->property("ResourceError").toString(), a->ResourceError());
        a->CloseResource();
        EXPECT_TRUE(a->OpenResource(good));
        EXPECT_EQ(a->ResourceError(), QString());
        a->CloseResource();
    }

    // A second open without CloseResource: refused, and said so.
    EXPECT_TRUE(a->OpenResource(good));
    EXPECT_FALSE(a->OpenResource(good));
    EXPECT_EQ(a->ResourceError(), "Another resource file was open (both are closed now); call CloseResource first");
    a->CloseResource();

    // Held by a program that writes it (Resmith holds its file exclusively).
    storage::Storage writer;
    writer.setFlagReadWrite(2);
    writer.Open(good);
    EXPECT_FALSE(a->OpenResource(good));
    EXPECT_TRUE(a->ResourceError().startsWith("Locked: ")) << a->ResourceError().toStdString();
    writer.Close();
}

} // namespace
