// SPDX-License-Identifier: MIT
// Inputs that once crashed, hung or exhausted the fuzzer (fuzz/), kept as fixtures: each
// must open and read through, or fail with a Storage error, within a second each (a
// guard against hangs, not a speed figure).
#include "storage/storage.h"
#include "storagetesting.h"

#include <QDir>

#include <chrono>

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
        const auto start = std::chrono::steady_clock::now();
        EXPECT_NO_THROW(WalkAll(dir.filePath(f)));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
}

} // namespace
