// SPDX-License-Identifier: MIT
// The strips kept for animations played again: found again, bounded, numbered once.
#include "controls/character/stripcache.h"

#include <gtest/gtest.h>

#include <set>

using hbctl::StripCache;

namespace {

// A reader that counts its reads and gives a strip of `width` x 1 pixels with alpha.
struct Reader {
    int reads = 0;
    int width = 4;
    bool operator()(StripCache::Strips& s)
    {
        ++reads;
        s.strip = QImage(width, 1, QImage::Format_ARGB32);
        s.strip.fill(Qt::red);
        return true;
    }
};

TEST(StripCache, KeepsWhatItReadAndGivesItAgain)
{
    StripCache cache;
    Reader reader;
    const auto read = [&](StripCache::Strips& s) { return reader(s); };
    const StripCache::Strips* first = cache.Get(QStringLiteral("Walk"), read);
    ASSERT_NE(first, nullptr);
    const quint64 id = first->id;
    EXPECT_EQ(first->opaque.format(), QImage::Format_RGB32) << "the player's copy has no alpha";
    EXPECT_EQ(first->strip.format(), QImage::Format_ARGB32) << "the frames' keeps it";
    ASSERT_NE(cache.Get(QStringLiteral("Walk"), read), nullptr);
    EXPECT_EQ(cache.Get(QStringLiteral("Walk"), read)->id, id);
    EXPECT_EQ(reader.reads, 1);
    // Nothing there: nothing kept, asked again next time.
    const auto none = [](StripCache::Strips&) { return false; };
    EXPECT_EQ(cache.Get(QStringLiteral("Gone"), none), nullptr);
    EXPECT_EQ(cache.Count(), 1);
}

TEST(StripCache, StaysWithinItsBoundsTheLeastRecentlyUsedGoingFirst)
{
    StripCache cache;
    Reader reader;
    const auto read = [&](StripCache::Strips& s) { return reader(s); };
    std::set<quint64> ids;
    for (int i = 0; i < StripCache::kMaxStrips; ++i)
        ids.insert(cache.Get(QString::number(i), read)->id);
    cache.Get(QStringLiteral("0"), read); // used again: "1" is now the oldest
    ids.insert(cache.Get(QStringLiteral("new"), read)->id);
    EXPECT_EQ(cache.Count(), StripCache::kMaxStrips);
    const int reads = reader.reads;
    cache.Get(QStringLiteral("0"), read);
    EXPECT_EQ(reader.reads, reads) << "kept";
    const quint64 again = cache.Get(QStringLiteral("1"), read)->id;
    EXPECT_EQ(reader.reads, reads + 1) << "dropped, read again";
    EXPECT_EQ(ids.count(again), 0u) << "a strip read again is numbered afresh";

    // In bytes: strips of a third of the bound, then one larger than all of it.
    StripCache big;
    reader.width = static_cast<int>(StripCache::kMaxBytes / 4 / 3 / 2); // with the opaque copy
    for (int i = 0; i < 5; ++i)
        big.Get(QString::number(i), read);
    EXPECT_LE(big.Bytes(), StripCache::kMaxBytes);
    EXPECT_EQ(big.Count(), 3);
    reader.width = static_cast<int>(StripCache::kMaxBytes / 4 + 1);
    const StripCache::Strips* huge = big.Get(QStringLiteral("huge"), read);
    ASSERT_NE(huge, nullptr) << "given all the same";
    EXPECT_EQ(huge->strip.width(), reader.width);
    EXPECT_LE(big.Bytes(), StripCache::kMaxBytes);
    EXPECT_EQ(big.Count(), 3) << "not kept, nothing dropped for it";
    big.Clear();
    EXPECT_EQ(big.Count(), 0);
    EXPECT_EQ(big.Bytes(), 0);
}

} // namespace
