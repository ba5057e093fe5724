// SPDX-License-Identifier: MIT
// The listening helper's wire format, the phrases of voice commands and the grammar built of
// them, and finding installed models; without a helper.
#include "speech/listenwire.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace speech::listen;

namespace {

// Builds a frame by hand: a four-byte little-endian payload length, the two-byte little-endian
// type, two zero bytes, then the payload; Frame(2, "en-us") gives 05 00 00 00 02 00 00 00 followed
// by the five letters.
std::string Frame(std::uint16_t type, const std::string& payload)
{
    std::string out;
    const auto n = static_cast<std::uint32_t>(payload.size());
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    out.push_back(static_cast<char>(type & 0xFF));
    out.push_back(static_cast<char>(type >> 8));
    out.append(2, '\0');
    return out + payload;
}

// Decodes one frame with a fresh decoder for the given side; the bytes are copied into the
// decoder's Space and count only once Commit is called with their number, which must come before
// Next.
Decoder::Result Read(Side side, const std::string& bytes, Message& m)
{
    Decoder d(side);
    std::copy(bytes.begin(), bytes.end(), d.Space());
    d.Commit(bytes.size());
    return d.Next(m);
}

} // namespace

TEST(ListenPhrases, NormalisedOrRefused)
{
    // Letters are lowercased, runs of spaces or tabs become one space, the marks , . ! ? and
    // hyphens separate words, and apostrophes stay only inside words; digits, line breaks,
    // non-ASCII bytes, grammar characters, a thirteenth word and a 33-letter word are refused.
    const struct {
        const char* in;
        const char* out; // empty: refused
    } cases[] = {
        {"walk left", "walk left"},
        {"  Walk,   LEFT! ", "walk left"},
        {"don't stop", "don't stop"},
        {"'quoted' words'", "quoted words"},
        {"open-the-menu?", "open the menu"},
        {"", ""},
        {" ,.!? ", ""},
        {"walk 2 left", ""},
        {"walk\tleft", "walk left"},
        {"walk\nleft", ""},
        {"gr\xc3\xbc\xc3\x9f", ""},
        {"<rule> = x;", ""},
        {"a|b", ""},
        {"one two three four five six seven eight nine ten eleven twelve", "one two three four five six seven eight nine ten eleven twelve"},
        {"one two three four five six seven eight nine ten eleven twelve thirteen", ""},
        {"abcdefghijklmnopqrstuvwxyzabcdefg", ""}, // 33 letters
    };
    for (const auto& c : cases) {
        std::string problem;
        EXPECT_EQ(NormalisePhrase(c.in, &problem), c.out) << c.in;
        // A problem text is filled exactly when the phrase is refused, so an accepted phrase
        // leaves it empty.
        EXPECT_EQ(problem.empty(), *c.out != '\0') << c.in;
    }
    EXPECT_TRUE(NormalisePhrase(std::string(kMaxPhraseBytes + 1, 'a')).empty());
}

TEST(ListenPhrases, SplitDropsRepeatsAndRefusesAnyBadAlternative)
{
    // Alternatives are normalised before repeats are dropped, so walk  LEFT repeats walk left; the
    // first spellings keep their order, and one empty or bad alternative refuses the whole list.
    EXPECT_EQ(SplitPhrases("walk left|Go left|walk  LEFT"), (std::vector<std::string>{"walk left", "go left"}));
    for (const char* bad : {"walk left|", "|walk left", "walk left||go", "walk left|g0"})
        EXPECT_TRUE(SplitPhrases(bad).empty()) << bad;
}

TEST(ListenGrammar, OneRulePerCommandAndNothingElse)
{
    // Rules are ordered by command number, not by input order, and each gathers its command's
    // phrases in input order; a phrase that fails normalisation is left out, so command 2 gets no
    // rule.
    EXPECT_EQ(BuildGrammar({{3, "walk left"}, {1, "be quiet"}, {3, "go left"}, {2, "not; normalised"}}),
              "#JSGF V1.0;\ngrammar commands;\npublic <command> = <c1> | <c3>;\n"
              "<c1> = be quiet;\n<c3> = walk left | go left;\n");
    EXPECT_EQ(BuildGrammar({}), "");
    EXPECT_EQ(BuildGrammar({{0, "<c0>"}}), "");
}

TEST(ListenWire, RoundTripOfEveryFrame)
{
    std::string bytes;
    AppendCommands(bytes, {{0, "walk left"}, {7, "don't stop"}});
    AppendStart(bytes, "en-us");
    AppendStop(bytes);
    // Frames the host writes are read with a Side::Helper decoder and those the helper writes with
    // Side::Host; once every whole frame is taken, the decoder answers NeedMore.
    Decoder helper(Side::Helper);
    std::copy(bytes.begin(), bytes.end(), helper.Space());
    helper.Commit(bytes.size());
    Message m;
    ASSERT_EQ(helper.Next(m), Decoder::Result::Frame);
    ASSERT_EQ(m.phrases.size(), 2u);
    EXPECT_EQ(m.phrases[1].command, 7u);
    EXPECT_EQ(m.phrases[1].words, "don't stop");
    ASSERT_EQ(helper.Next(m), Decoder::Result::Frame);
    EXPECT_EQ(m.text, "en-us");
    ASSERT_EQ(helper.Next(m), Decoder::Result::Frame);
    EXPECT_EQ(m.type, Type::Stop);
    EXPECT_EQ(helper.Next(m), Decoder::Result::NeedMore);

    bytes.clear();
    AppendReady(bytes);
    AppendBegan(bytes);
    // The confidence of 250 lies past 100 and the 2000-byte failure text past kMaxTextBytes; both
    // come back within bounds.
    AppendHeard(bytes, true, 250, 1234, "walk left");
    AppendEnded(bytes);
    AppendFailure(bytes, Fault::Device, std::string(2000, 'x'));
    Decoder host(Side::Host);
    std::copy(bytes.begin(), bytes.end(), host.Space());
    host.Commit(bytes.size());
    ASSERT_EQ(host.Next(m), Decoder::Result::Frame);
    EXPECT_EQ(m.version, kVersion);
    ASSERT_EQ(host.Next(m), Decoder::Result::Frame);
    EXPECT_EQ(m.type, Type::Began);
    ASSERT_EQ(host.Next(m), Decoder::Result::Frame);
    EXPECT_TRUE(m.accepted);
    EXPECT_EQ(m.confidence, 100); // clamped
    EXPECT_EQ(m.audioMs, 1234u);
    EXPECT_EQ(m.text, "walk left");
    ASSERT_EQ(host.Next(m), Decoder::Result::Frame);
    EXPECT_EQ(m.type, Type::Ended);
    ASSERT_EQ(host.Next(m), Decoder::Result::Frame);
    EXPECT_EQ(m.fault, Fault::Device);
    EXPECT_EQ(m.text.size(), kMaxTextBytes); // cut
}

TEST(ListenWire, BrokenFramesAreRefusedForGood)
{
    std::string phrase;
    // The frame is well formed except that Walk Left! is not in normal form, which NormalisePhrase
    // would turn into walk left.
    phrase.append("\0\0\0\0", 4).append("\x0a\0", 2).append("Walk Left!");
    const struct {
        const char* what;
        Side reader;
        std::string bytes;
    } cases[] = {
        {"unknown type", Side::Host, Frame(99, "")},
        {"host frame to the host", Side::Host, Frame(3, "")},
        {"helper frame to the helper", Side::Helper, Frame(17, "")},
        {"reserved bits", Side::Helper, Frame(3, "").replace(6, 1, "\x01")},
        {"oversize length", Side::Host, std::string("\xff\xff\xff\xff\x12\0\0\0", 8)},
        {"phrase not normalised", Side::Helper, Frame(1, phrase)},
        {"phrase longer than its frame", Side::Helper, Frame(1, std::string("\0\0\0\0\xff\0ab", 8))},
        {"language with a path", Side::Helper, Frame(2, "../en-us")},
        {"Stop with a payload", Side::Helper, Frame(3, "x")},
        {"Heard with markup", Side::Host, Frame(18, std::string("\x01\x32\0\0\0\0<b>", 9))},
        {"Heard confidence over 100", Side::Host, Frame(18, std::string("\x01\x65\0\0\0\0", 6))},
        {"Heard too short", Side::Host, Frame(18, std::string("\x01\x32", 2))},
        {"Failure of no fault", Side::Host, Frame(20, std::string("\x09\0\0\0", 4))},
        {"Ready of another version", Side::Host, Frame(16, std::string("\x02\0\0\0", 4))},
    };
    // Each decoder is asked twice: after one refused frame it keeps answering Invalid and keeps
    // its problem text instead of reading on.
    for (const auto& c : cases) {
        Decoder d(c.reader);
        std::copy(c.bytes.begin(), c.bytes.end(), d.Space());
        d.Commit(c.bytes.size());
        Message m;
        EXPECT_EQ(d.Next(m), Decoder::Result::Invalid) << c.what;
        EXPECT_EQ(d.Next(m), Decoder::Result::Invalid) << c.what;
        EXPECT_FALSE(d.Problem().empty()) << c.what;
    }
    Message m;
    // A well-formed frame through the same setup is accepted, so the refusals above come from the
    // bytes and not from how they are fed.
    EXPECT_EQ(Read(Side::Helper, Frame(2, "en-us"), m), Decoder::Result::Frame);
}

TEST(ListenModels, FoundOnlyWithDictionaryAndAcousticModel)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir dir(root.path());
    const auto touch = [&](const QString& path) {
        dir.mkpath(QFileInfo(dir.filePath(path)).path());
        QFile f(dir.filePath(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    touch(QStringLiteral("en-us/en-us/mdef"));
    touch(QStringLiteral("en-us/cmudict-en-us.dict"));
    touch(QStringLiteral("de-de/voxforge/mdef"));
    touch(QStringLiteral("de-de/de.dict"));
    touch(QStringLiteral("fr-fr/fr.dict")); // no acoustic model
    dir.mkpath(QStringLiteral("empty"));
    const std::string r = root.path().toStdString();
    // The list is in name order, de-de before en-us though made after it; fr-fr lacks mdef and
    // empty lacks both, so neither appears.
    EXPECT_EQ(Languages(r), (std::vector<std::string>{"de-de", "en-us"}));
    Model model;
    ASSERT_TRUE(FindModel(r, "de-de", model));
    // The acoustic model is the directory holding mdef, whatever that directory is called, and the
    // dictionary is the .dict file's full path.
    EXPECT_EQ(model.acoustic, r + "/de-de/voxforge");
    EXPECT_EQ(model.dictionary, r + "/de-de/de.dict");
    // Names that climb out of the root, reach into a subdirectory, are empty or do not exist are
    // refused like a language lacking either part.
    for (const char* name : {"fr-fr", "empty", "..", "en-us/en-us", "", "xx"})
        EXPECT_FALSE(FindModel(r, name, model)) << name;
}
