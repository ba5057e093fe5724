// SPDX-License-Identifier: MIT
#include "speech/visemes.h"

#include <gtest/gtest.h>

using speech::Viseme;

// Each case pairs a phoneme name with the mouth shape it maps to. The empty string and the
// underscore forms (plain, with a colon, with an exclamation mark) all give Rest, and vowels, lip
// consonants and the rest fall into their groups.
TEST(Visemes, PhonemesShowTheirMouthShape)
{
    const struct {
        const char* phoneme;
        Viseme shape;
    } cases[] = {
        {"", Viseme::Rest},  {"_", Viseme::Rest}, {"_:", Viseme::Rest}, {"_!", Viseme::Rest},
        {"a", Viseme::AI},   {"aI", Viseme::AI},  {"aU", Viseme::AI},   {"V", Viseme::AI},
        {"eI", Viseme::E},   {"E", Viseme::E},    {"i:", Viseme::E},    {"I", Viseme::E},  {"@", Viseme::E},
        {"3:", Viseme::E},   {"oU", Viseme::O},   {"O:", Viseme::O},    {"0", Viseme::O},
        {"u:", Viseme::U},   {"U", Viseme::U},    {"w", Viseme::U},
        {"m", Viseme::MBP},  {"b", Viseme::MBP},  {"p", Viseme::MBP},
        {"f", Viseme::FV},   {"v", Viseme::FV},
        {"l", Viseme::L},    {"T", Viseme::L},    {"D", Viseme::L},
        {"s", Viseme::Etc},  {"t", Viseme::Etc},  {"k", Viseme::Etc},   {"tS", Viseme::Etc}, {"r", Viseme::Etc},
    };
    for (const auto& c : cases)
        EXPECT_EQ(speech::VisemeOfPhoneme(QString::fromLatin1(c.phoneme)), c.shape) << c.phoneme;
}

TEST(Visemes, NamesMatchTheEnumerationForTheResourceFile)
{
    // The list must have exactly one name per enumerator. removeDuplicates returns how many
    // entries it dropped, so 0 shows that every name is distinct.
    const QStringList names = speech::VisemeNames();
    ASSERT_EQ(names.size(), speech::kVisemeCount);
    EXPECT_EQ(speech::VisemeName(Viseme::Rest), QStringLiteral("Rest"));
    EXPECT_EQ(speech::VisemeName(Viseme::MBP), QStringLiteral("MBP"));
    EXPECT_EQ(speech::VisemeName(Viseme::Etc), QStringLiteral("Etc"));
    QStringList unique = names;
    EXPECT_EQ(unique.removeDuplicates(), 0);
}
