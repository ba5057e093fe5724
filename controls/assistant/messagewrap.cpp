// SPDX-License-Identifier: MIT
#include "messagewrap.h"

#include <QFontMetricsF>
#include <QHash>
#include <QRawFont>
#include <QStringView>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace hbctl {

namespace {

enum class Kind : quint8 {
    Grid,    // a full-width character: fonts neither kern nor join it, its width adds up
    Simple,  // Latin and its like in the font itself: kerning and ligatures change it a little
    Complex, // joined, reordered or from another font: its width on its own says less
    Borrowed, // punctuation beside another script: it may be set in that script's font
    Tab,     // goes to the next tab stop: how far depends on all before it
    Turn,    // a bidirectional override: what follows is shaped in the other direction
    Feed,    // a lone LF: left out when a line is measured
    Return,  // CR or CR LF: the text's own line break
    Stop,    // U+009C: the toolkit measures a text only up to it
};

constexpr int kMeasured = 0; // the font that finds the limit
constexpr int kShown = 1;    // the font no line may get too wide in

// How much wider a run of shaped characters can be than their widths one by one added up,
// and how much narrower: kerning and ligatures for Latin; conjuncts, joined forms, marks
// on their own and other fonts for the rest.
constexpr double kSimpleGrowth = 1.25;
constexpr double kSimpleShrink = 0.5;
constexpr double kComplexGrowth = 2.0;
constexpr double kBorrowedGrowth = 3.0;

// A width as the toolkit gives it in whole pixels: halves up.
double RoundPx(double px) { return std::floor(px + 0.5); }

char32_t FirstCodePoint(QStringView c)
{
    if (c.size() >= 2 && QChar::isHighSurrogate(c[0].unicode()) && QChar::isLowSurrogate(c[1].unicode()))
        return QChar::surrogateToUcs4(c[0], c[1]);
    return c.front().unicode();
}

bool IsFullWidth(char32_t u)
{
    return (u >= 0x2E80 && u <= 0x33FF) || (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x4E00 && u <= 0x9FFF) ||
           (u >= 0xA000 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
           (u >= 0xFF01 && u <= 0xFF60) || (u >= 0xFFE0 && u <= 0xFFE6) || (u >= 0x20000 && u <= 0x3FFFF);
}

struct Class {
    Kind kind;
    // Of a script of its own; the others (blanks, digits, punctuation) are set in the font
    // of their neighbours' script.
    bool strong;
};

// `own`: the fonts themselves, without the ones that stand in for missing characters.
Class ClassOf(QStringView c, const std::array<QRawFont, 2>& own)
{
    if (c.contains(QLatin1Char('\r')))
        return {Kind::Return, false};
    if (c == u"\n")
        return {Kind::Feed, false};
    if (c == u"\u009c")
        return {Kind::Stop, false};
    if (c == u"\t")
        return {Kind::Tab, false};
    if (c == u"\u202d" || c == u"\u202e")
        return {Kind::Turn, false};
    const char32_t u = FirstCodePoint(c);
    const QList<uint> points = c.toUcs4();
    bool strong = false;
    bool latin = true; // all its letters Latin, Greek or Cyrillic
    for (uint v : points) {
        const QChar::Script script = QChar::script(v);
        if (script == QChar::Script_Common || script == QChar::Script_Inherited)
            continue;
        strong = true;
        latin = latin && (script == QChar::Script_Latin || script == QChar::Script_Greek || script == QChar::Script_Cyrillic);
    }
    if (QChar::isMark(u))
        return {Kind::Complex, strong}; // a mark on its own: on its neighbour it may take no room
    if (strong && points.size() == 1 && IsFullWidth(u))
        return {Kind::Grid, true};
    if (!latin)
        return {Kind::Complex, true};
    for (uint v : points)
        for (const QRawFont& font : own)
            if (!font.supportsCharacter(v))
                return {Kind::Complex, strong};
    return {Kind::Simple, strong};
}

// The lines of a text as a label shows them: CR, LF, CR LF and LF CR each end one. Calls
// `at` with the position of each line end until it returns true.
template <class F>
qsizetype ForEachLineEnd(const QString& text, F&& at)
{
    qsizetype lines = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        if (at(i, lines))
            break;
        ++lines;
        if (i + 1 < text.size() && (text.at(i + 1) == QLatin1Char('\r') || text.at(i + 1) == QLatin1Char('\n')) &&
            text.at(i + 1) != c)
            ++i; // a pair of different break characters is one break
    }
    return lines;
}

qsizetype LineCount(const QString& text)
{
    return ForEachLineEnd(text, [](qsizetype, qsizetype) { return false; });
}

// Latin text breaks after a space or a punctuation mark, whatever stands next; other scripts
// also where the line-breaking rules of Unicode allow it (between ideographs, between Thai
// words, after an Arabic comma and its space), so that a text without spaces is wrapped.
bool BreaksAfter(QTextBoundaryFinder& opportunities, const QString& text, qsizetype pos)
{
    const QChar c = text.at(pos - 1);
    if (c == QLatin1Char(' ') || c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char(';'))
        return true;
    if (pos >= text.size() || c.unicode() < 32)
        return false; // a line break in the text is no place for a second one
    auto latin = [](QChar ch) {
        const QChar::Script s = ch.script();
        return s == QChar::Script_Common || s == QChar::Script_Latin || s == QChar::Script_Greek ||
               s == QChar::Script_Cyrillic || s == QChar::Script_Inherited;
    };
    if (latin(c) && latin(text.at(pos)))
        return false; // a hyphen or a slash between Latin words stays as it was
    opportunities.setPosition(pos);
    return opportunities.isAtBoundary() && (opportunities.boundaryReasons() & QTextBoundaryFinder::BreakOpportunity);
}

// Widths of a run of clusters added up one by one, by kind.
struct Sums {
    double grid = 0;
    double simple = 0;
    double complex = 0;
    double borrowed = 0;
    double Guess() const { return grid + simple + complex + borrowed; }
    double Low() const { return grid + kSimpleShrink * simple; }
    double High() const
    {
        return grid + kSimpleGrowth * simple + kComplexGrowth * complex + kBorrowedGrowth * borrowed;
    }
};

// The text as grapheme clusters (a letter with its marks, a surrogate pair), each measured
// once on its own per font. A run of clusters (one line of the text, as far as it goes) is
// then judged from those widths; only when they cannot tell the answer is the run shaped
// and measured as a whole, as the toolkit would.
class Wrapper {
public:
    Wrapper(const QString& text, const WrapLimits& limits, qsizetype shown)
        : text_(text), limits_(limits), shown_(shown), metrics_{QFontMetricsF(limits.measured), QFontMetricsF(limits.shown)},
          budget_(16 * text.size() + 65536)
    {
        Scan();
    }

    QString Wrap();

private:
    // An exact width of clusters [from, to) of the current line, to judge longer runs from.
    struct Known {
        qsizetype from = -1;
        qsizetype to = -1;
        double px = 0;
    };

    void Scan();
    void CheckGrid();
    qsizetype Start(qsizetype cluster) const { return starts_[static_cast<size_t>(cluster)]; }
    Kind KindAt(qsizetype cluster) const { return kinds_[static_cast<size_t>(cluster)]; }
    qsizetype Count() const { return static_cast<qsizetype>(kinds_.size()); }
    QStringView Text(qsizetype from, qsizetype to) const { return QStringView(text_).mid(Start(from), Start(to) - Start(from)); }
    Sums SumsOf(int font, qsizetype from, qsizetype to) const;
    static bool Holds(const std::vector<qsizetype>& clusters, qsizetype from, qsizetype to);
    bool HasStrong(qsizetype from, qsizetype to) const
    {
        return strongs_[static_cast<size_t>(to)] > strongs_[static_cast<size_t>(from)];
    }

    double Exact(int font, qsizetype from, qsizetype to);
    // Whether clusters [from, to) of `font`, in whole pixels as the toolkit measures them,
    // are below `twips` (`below`) or above it; measured only as far as that needs.
    bool Compare(int font, qsizetype from, qsizetype to, double twips, bool below, Known* known);
    bool Below(int font, qsizetype from, qsizetype to, double twips, Known* known = nullptr)
    {
        return Compare(font, from, to, twips, true, known);
    }
    bool Above(int font, qsizetype from, qsizetype to, double twips, Known* known = nullptr)
    {
        return Compare(font, from, to, twips, false, known);
    }

    // The line that is being filled, with cluster `k` added.
    bool BelowLimitWith(qsizetype k);
    bool TooWideWith(qsizetype k);
    void Append(qsizetype k);
    void StartLine(qsizetype k);
    // Whether clusters [k, end) fit as they stand: every line of the text below the limit,
    // none too wide.
    bool FitsFrom(qsizetype k);
    bool Fits(qsizetype from, qsizetype to);
    bool ParagraphsFitFrom(size_t paragraph);

    const QString& text_;
    const WrapLimits& limits_;
    const qsizetype shown_; // lines that are shown; negative: all
    std::array<QFontMetricsF, 2> metrics_;
    std::vector<qsizetype> starts_; // per cluster, and the end of the text
    std::vector<Kind> kinds_;
    // Per font, the widths of the clusters of each kind before each cluster.
    std::array<std::vector<Sums>, 2> sums_;
    std::vector<qsizetype> stops_;   // clusters that are U+009C
    std::vector<qsizetype> returns_; // clusters that hold a CR
    std::vector<qsizetype> turns_;   // bidirectional overrides
    std::vector<qsizetype> tabs_;
    std::vector<qint32> strongs_; // clusters of a script of their own before each cluster
    bool gridAddsUp_ = true;
    // Characters that may still be shaped: a text made to defeat the estimates gets them
    // instead of quadratic work.
    qsizetype budget_;
    std::optional<QTextBoundaryFinder> opportunities_;

    // The line being filled: clusters [lineStart_, k); its own lines from subStart_ on.
    qsizetype lineStart_ = 0;
    qsizetype subStart_ = 0;
    bool reached_ = false; // an earlier line of the text within it is as wide as the limit
    bool tooWide_ = false; // an earlier line of the text within it is too wide
    std::array<Known, 2> known_;

    // Lines of the text after the first that were judged: all fit from scanFrom_ to bad_.
    size_t scanFrom_ = 0;
    size_t bad_ = 0;
};

void Wrapper::Scan()
{
    const std::array<QRawFont, 2> own{QRawFont::fromFont(limits_.measured), QRawFont::fromFont(limits_.shown)};
    struct Seen {
        Class cls;
        std::array<double, 2> px;
    };
    std::vector<Seen> distinct;
    std::vector<qint32> which; // per cluster, its entry in `distinct`
    which.reserve(static_cast<size_t>(text_.size()));
    starts_.reserve(static_cast<size_t>(text_.size()) + 1);
    QHash<QStringView, qint32> index;
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text_);
    qsizetype from = 0;
    while (from < text_.size()) {
        qsizetype to = clusters.toNextBoundary();
        if (to < 0 || to > text_.size())
            to = text_.size();
        const QStringView c = QStringView(text_).mid(from, to - from);
        auto it = index.constFind(c);
        if (it == index.constEnd()) {
            const Class cls = ClassOf(c, own);
            std::array<double, 2> px{0, 0};
            if (cls.kind == Kind::Grid || cls.kind == Kind::Simple || cls.kind == Kind::Complex) {
                const QString s = c.toString();
                px = {metrics_[kMeasured].horizontalAdvance(s), metrics_[kShown].horizontalAdvance(s)};
            }
            it = index.insert(c, static_cast<qint32>(distinct.size()));
            distinct.push_back(Seen{cls, px});
        }
        starts_.push_back(from);
        which.push_back(*it);
        from = to;
    }
    starts_.push_back(text_.size());

    // Blanks and punctuation between Latin letters stay in the font; beside characters of
    // another script they may come from that script's font.
    const size_t count = which.size();
    kinds_.resize(count);
    std::vector<bool> foreignBefore(count, false);
    bool foreign = false;
    for (size_t i = 0; i < count; ++i) {
        const Class& c = distinct[static_cast<size_t>(which[i])].cls;
        kinds_[i] = c.kind;
        if (c.kind == Kind::Return)
            foreign = false;
        else if (c.strong)
            foreign = c.kind != Kind::Simple;
        foreignBefore[i] = foreign;
    }
    foreign = false;
    for (size_t i = count; i-- > 0;) {
        const Class& c = distinct[static_cast<size_t>(which[i])].cls;
        if (c.kind == Kind::Return)
            foreign = false;
        else if (c.strong)
            foreign = c.kind != Kind::Simple;
        else if ((c.kind == Kind::Simple || c.kind == Kind::Complex) && (foreign || foreignBefore[i]))
            kinds_[i] = Kind::Borrowed;
    }

    for (auto& s : sums_) {
        s.reserve(count + 1);
        s.push_back(Sums{});
    }
    strongs_.reserve(count + 1);
    strongs_.push_back(0);
    for (size_t i = 0; i < count; ++i) {
        const Seen& seen = distinct[static_cast<size_t>(which[i])];
        const Kind kind = kinds_[i];
        const auto at = static_cast<qsizetype>(i);
        switch (kind) {
        case Kind::Stop: stops_.push_back(at); break;
        case Kind::Return: returns_.push_back(at); break;
        case Kind::Turn: turns_.push_back(at); break;
        case Kind::Tab: tabs_.push_back(at); break;
        default: break;
        }
        strongs_.push_back(strongs_.back() + (seen.cls.strong ? 1 : 0));
        for (int f = 0; f < 2; ++f) {
            Sums next = sums_[f].back();
            const double px = seen.px[static_cast<size_t>(f)];
            if (kind == Kind::Grid)
                next.grid += px;
            else if (kind == Kind::Simple)
                next.simple += px;
            else if (kind == Kind::Complex)
                next.complex += px;
            else if (kind == Kind::Borrowed)
                next.borrowed += px;
            sums_[f].push_back(next);
        }
    }
    CheckGrid();
}

// Full-width characters add up in the fonts one knows; a font that kerns them anyway shows
// it on the first of them, and then they are judged like the rest.
void Wrapper::CheckGrid()
{
    QString sample;
    double sum[2] = {0, 0};
    for (qsizetype i = 0; i < Count() && sample.size() < 128; ++i) {
        if (KindAt(i) != Kind::Grid)
            continue;
        sample += Text(i, i + 1);
        for (int f = 0; f < 2; ++f)
            sum[f] += SumsOf(f, i, i + 1).grid;
    }
    if (sample.isEmpty())
        return;
    for (int f = 0; f < 2; ++f)
        if (metrics_[f].horizontalAdvance(sample) != sum[f])
            gridAddsUp_ = false;
}

Sums Wrapper::SumsOf(int font, qsizetype from, qsizetype to) const
{
    const auto& s = sums_[static_cast<size_t>(font)];
    const Sums& a = s[static_cast<size_t>(from)];
    const Sums& b = s[static_cast<size_t>(to)];
    Sums d{b.grid - a.grid, b.simple - a.simple, b.complex - a.complex, b.borrowed - a.borrowed};
    if (!gridAddsUp_) {
        d.complex += d.grid;
        d.grid = 0;
    }
    return d;
}

bool Wrapper::Holds(const std::vector<qsizetype>& clusters, qsizetype from, qsizetype to)
{
    const auto it = std::lower_bound(clusters.begin(), clusters.end(), from);
    return it != clusters.end() && *it < to;
}

double Wrapper::Exact(int font, qsizetype from, qsizetype to)
{
    QString s = Text(from, to).toString();
    s.remove(QLatin1Char('\n'));
    budget_ -= s.size() + 16;
    return metrics_[font].horizontalAdvance(s);
}

bool Wrapper::Compare(int font, qsizetype from, qsizetype to, double twips, bool below, Known* known)
{
    const double tpp = limits_.twipsPerPixel;
    auto answer = [&](double px) {
        const double w = RoundPx(px) * tpp;
        return below ? w < twips : w > twips;
    };
    if (known && known->from == from && known->to == to)
        return answer(known->px);

    // The toolkit measures only up to a U+009C.
    const auto stop = std::lower_bound(stops_.begin(), stops_.end(), from);
    const qsizetype cut = stop != stops_.end() && *stop < to ? *stop : to;
    const Sums all = SumsOf(font, from, cut);
    // Tabs and turned text cannot be judged from widths on their own; a tab can from what
    // was measured before it.
    const bool turned = Holds(turns_, from, cut);
    double low = turned ? 0 : all.Low();
    double high = turned || Holds(tabs_, from, cut) ? std::numeric_limits<double>::infinity() : all.High();
    double guess = all.Guess();
    // What was measured stays as it was, but for its last glyph meeting the next one (and
    // for punctuation before any letter, which takes the font of the first letter after it).
    // After a U+009C nothing more counts, yet what follows still decides the direction of
    // blanks and punctuation before it.
    if (known && known->from == from && known->to < to && !turned && HasStrong(from, std::min(cut, known->to))) {
        const qsizetype end = std::min(cut, known->to);
        qsizetype last = end - 1;
        while (last > from && end - last < 4 && SumsOf(font, last, last + 1).Guess() == 0)
            --last;
        const Sums meeting = SumsOf(font, last, last + 1);
        const double slack = meeting.High() - meeting.Guess() + 1.0 / 64;
        const Sums more = cut > known->to ? SumsOf(font, known->to, cut) : Sums{};
        if (!Holds(tabs_, known->to, cut))
            high = std::min(high, known->px + more.High() + slack);
        guess = known->px + more.Guess();
    }
    if (answer(below ? high : low))
        return true;
    if (!answer(below ? low : high))
        return false;
    if (budget_ <= 0)
        return answer(guess);
    if (!known) {
        // A long run is at least as wide as its first stretch (but for a change of form where
        // the two meet): that stretch measured may tell that it is too wide.
        const double margin = metrics_[font].height();
        const double wanted = 2 * (twips / tpp + margin + 1);
        const auto& s = sums_[static_cast<size_t>(font)];
        const double base = s[static_cast<size_t>(from)].Guess();
        const auto end = s.begin() + cut + 1;
        const auto at = std::partition_point(s.begin() + from, end, [&](const Sums& x) { return x.Guess() - base < wanted; });
        if (at != end && !turned && HasStrong(from, at - s.begin())) {
            const qsizetype part = at - s.begin();
            const double px = Exact(font, from, part) - margin;
            if (RoundPx(px) * tpp >= twips && (below || RoundPx(px) * tpp > twips))
                return !below;
        }
    }
    const double px = Exact(font, from, to);
    if (known)
        *known = Known{from, to, px};
    return answer(px);
}

void Wrapper::StartLine(qsizetype k)
{
    lineStart_ = subStart_ = k;
    reached_ = tooWide_ = false;
    known_ = {};
}

bool Wrapper::BelowLimitWith(qsizetype k)
{
    if (reached_)
        return false;
    if (KindAt(k) == Kind::Return) // its own line and the empty one after it
        return Below(kMeasured, subStart_, k, limits_.limitTwips, &known_[kMeasured]) && 0 < limits_.limitTwips;
    return Below(kMeasured, subStart_, k + 1, limits_.limitTwips, &known_[kMeasured]);
}

bool Wrapper::TooWideWith(qsizetype k)
{
    if (tooWide_)
        return true;
    if (KindAt(k) == Kind::Return)
        return Above(kShown, subStart_, k, limits_.widestTwips, &known_[kShown]) || 0 > limits_.widestTwips;
    return Above(kShown, subStart_, k + 1, limits_.widestTwips, &known_[kShown]);
}

void Wrapper::Append(qsizetype k)
{
    if (KindAt(k) != Kind::Return)
        return;
    reached_ = reached_ || !Below(kMeasured, subStart_, k, limits_.limitTwips, &known_[kMeasured]);
    tooWide_ = tooWide_ || Above(kShown, subStart_, k, limits_.widestTwips, &known_[kShown]);
    subStart_ = k + 1;
    known_ = {};
}

bool Wrapper::Fits(qsizetype from, qsizetype to)
{
    return Below(kMeasured, from, to, limits_.limitTwips) && !Above(kShown, from, to, limits_.widestTwips);
}

bool Wrapper::FitsFrom(qsizetype k)
{
    const auto next = std::lower_bound(returns_.begin(), returns_.end(), k);
    if (!Fits(k, next == returns_.end() ? Count() : *next))
        return false;
    return next == returns_.end() || ParagraphsFitFrom(static_cast<size_t>(next - returns_.begin()) + 1);
}

// Line p of the text (p ≥ 1) runs from after the p-th CR to the next. The lines asked about
// only move on, so each is judged once.
bool Wrapper::ParagraphsFitFrom(size_t paragraph)
{
    const size_t count = returns_.size() + 1;
    if (paragraph < scanFrom_ || paragraph > bad_) {
        scanFrom_ = bad_ = paragraph;
        while (bad_ < count) {
            const qsizetype from = returns_[bad_ - 1] + 1;
            const qsizetype to = bad_ < returns_.size() ? returns_[bad_] : Count();
            if (!Fits(from, to))
                break;
            ++bad_;
        }
    }
    return bad_ >= count;
}

QString Wrapper::Wrap()
{
    const qsizetype count = Count();
    QString result;
    qsizetype k = 0; // the next cluster
    qsizetype ended = 0;
    auto endLine = [&] {
        result += Text(lineStart_, k);
        result += QLatin1Char('\r');
        StartLine(k);
        if (FitsFrom(k) || (shown_ >= 0 && ++ended > shown_ && LineCount(result) > shown_)) {
            // All of it fits, or the lines that are shown are complete: the rest stays.
            result += Text(k, count);
            k = count;
            StartLine(k);
        }
    };
    while (k < count) {
        if (k > lineStart_ && TooWideWith(k)) {
            endLine(); // cluster k starts the next line
            continue;
        }
        const bool below = BelowLimitWith(k);
        Append(k++);
        if (below)
            continue;
        // On to the end of the word: at least one more cluster, up to and including the
        // next break, unless the line would be too wide.
        while (k < count) {
            if (TooWideWith(k))
                break;
            Append(k++);
            if (!opportunities_)
                opportunities_.emplace(QTextBoundaryFinder::Line, text_);
            if (BreaksAfter(*opportunities_, text_, Start(k)))
                break;
        }
        endLine();
    }
    // A remainder that never reached the limit is kept, not dropped.
    result += Text(lineStart_, count);
    return result;
}

} // namespace

QString NormaliseLineBreaks(const QString& text)
{
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QString(QChar(0)));
    normal.replace(QStringLiteral("\n\r"), QString(QChar(0)));
    normal.replace(QChar(0), QLatin1Char('\r'));
    return normal;
}

QString KeepLines(const QString& text, qsizetype count)
{
    qsizetype cut = -1;
    ForEachLineEnd(text, [&](qsizetype at, qsizetype line) {
        if (line < count)
            return false;
        cut = at;
        return true;
    });
    return cut < 0 ? text : text.left(cut) + QChar(0x2026);
}

QString WrapMessage(const QString& text, const WrapLimits& limits, qsizetype shownLines)
{
    const QString normal = NormaliseLineBreaks(text);
    return Wrapper(normal, limits, shownLines).Wrap();
}

} // namespace hbctl
