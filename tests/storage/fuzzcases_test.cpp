// Inputs that once crashed, hung or exhausted the fuzzer (fuzz/), kept as fixtures: each
// must open and read through, or fail with a Storage error. The test's time limit is
// the guard against hangs.
#include "storage/storage.h"
#include "storagetesting.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace storage_testing;

namespace {

// Walks everything the way the fuzzer does; a Storage error anywhere ends the walk.
void WalkAll(const QString& path)
{
    storage::Storage s;
    s.setFlagReadWrite(0);
    try {
        s.Open(path);
        TreeOf(s);
    } catch (const storage::StorageFailure&) {
    }
}

TEST(FuzzCases, EachLoadsOrFailsWithAStorageError)
{
    const QDir dir(QStringLiteral(HB_FUZZCASES));
    const QStringList files = dir.entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& f : files) {
        SCOPED_TRACE(f.toStdString());
        EXPECT_NO_THROW(WalkAll(dir.filePath(f)));
    }
}

} // namespace
