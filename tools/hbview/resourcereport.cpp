// SPDX-License-Identifier: MIT
#include "resourcereport.h"

#include "platform/numeric.h"
#include "platform/picture.h"
#include "shared/textroutines.h"
#include "speech/visemes.h"
#include "storage/resourcecheck.h"
#include "storage/storage.h"
#include "storage/streamreaders.h"

#include <QRegularExpression>

#include <cmath>

namespace hbview {

namespace {

const QString kInfo = QStringLiteral("INFO");
const QString kSpeech = QStringLiteral("SPEECH");

// Dir is called once with the path and then with an empty string until it returns an empty name;
// any exception empties the list, so a missing folder and an unreadable one look the same to
// callers.
QStringList ElementsOf(storage::Storage& s, const QString& path)
{
    QStringList names;
    try {
        for (QString e = s.Dir(path); !e.isEmpty(); e = s.Dir(QString()))
            names << e;
    } catch (const std::exception&) {
        names.clear();
    }
    return names;
}

// Text of the file quoted in a sentence: on one line, and not a page long.
QString Quoted(const QString& text)
{
    // Example: "Hi\r\nthere" becomes "Hi / there"; text longer than 60 characters is cut to 60
    // plus an ellipsis, and each control character becomes U+FFFD.
    QString shown = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" / "));
    if (shown.size() > 60)
        shown = shown.left(60) + QChar(0x2026);
    for (QChar& c : shown)
        if (c.category() == QChar::Other_Control)
            c = QChar(0xFFFD);
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

// Element names from the file are compared without regard to case throughout the checks.
bool Contains(const QStringList& names, const QString& name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

// A waveform file as the sound routines take it: RIFF, WAVE, with fmt and data chunks.
QString WaveProblem(const QString& bytes)
{
    // Only the outline is tested: RIFF at byte 0 and WAVE at byte 8 of a header of at least 12
    // bytes, and the two chunk names found anywhere in the data.
    if (bytes.isEmpty())
        return QStringLiteral("is empty");
    if (bytes.size() < 12 || bytes.left(4) != u"RIFF" || bytes.mid(8, 4) != u"WAVE")
        return QStringLiteral("is no RIFF WAVE file");
    if (!bytes.contains(QLatin1String("fmt ")) || !bytes.contains(QLatin1String("data")))
        return QStringLiteral("has no fmt or data chunk");
    return QString();
}

// Builds one AnimationEntry and appends it to r.animations even when its course is missing, so the
// speech and queue checks see every name under ANIMATIONS. Problems read "animation NAME: ...".
// frameW and frameH are 0 when INFO gave no usable size, which turns off the frame-count and
// height tests.
void CheckAnimation(storage::Storage& s, const QString& name, int frameW, int frameH, ResourceReport& r)
{
    AnimationEntry a;
    a.name = name;
    auto problem = [&](const QString& text) { r.problems << QStringLiteral("animation %1: %2").arg(name, text); };
    const QString folder = QStringLiteral("ANIMATIONS");
    a.bitmap = storage::ReadStreamText(s, folder, name + QStringLiteral("\\Bitmap")).trimmed();
    a.course = storage::ReadStreamText(s, folder, name + QStringLiteral("\\Course"));
    const QString defaultTime = storage::ReadStreamText(s, folder, name + QStringLiteral("\\DefaultTime"));

    platform::Picture strip;
    if (a.bitmap.isEmpty())
        problem(QStringLiteral("Bitmap names no strip picture"));
    else if (!storage::ReadStreamPicture(s, QStringLiteral("BITMAPS"), a.bitmap, strip))
        problem(QStringLiteral("strip picture BITMAPS\\%1 is missing or unreadable").arg(a.bitmap));
    if (!strip.IsEmpty() && frameW > 0) {
        // The count rounds down: a 250 pixel strip with 64 pixel frames holds 3 frames.
        a.frames = strip.WidthPx() / frameW;
        if (strip.HeightPx() < frameH)
            problem(QStringLiteral("strip BITMAPS\\%1 is %2 pixels high, frames are %3").arg(a.bitmap).arg(strip.HeightPx()).arg(frameH));
    }
    // The strip of twice the resolution is optional; when there is one it must hold the same
    // frames at twice the width and height, or a 200 % screen would cut it wrong.
    // One the window cannot decode is passed over there without a word: it is said here.
    const QString doubled = QString::fromLatin1(storage::kDoubleBitmaps);
    QByteArray twiceBytes;
    // The doubled strip is looked for only once the normal strip was read, under the same element
    // name.
    if (!strip.IsEmpty() && storage::ReadStreamBytes(s, doubled, a.bitmap, twiceBytes) && !twiceBytes.isEmpty()) {
        const platform::Picture twice = platform::Picture::FromBytes(twiceBytes);
        if (twice.IsEmpty())
            problem(QStringLiteral("strip %1\\%2 is no picture (PNG or BMP) that can be read").arg(doubled, a.bitmap));
        else if (twice.WidthPx() != 2 * strip.WidthPx() || twice.HeightPx() != 2 * strip.HeightPx())
            problem(QStringLiteral("strip %1\\%2 is %3 x %4 pixels, twice BITMAPS\\%2 is %5 x %6")
                        .arg(doubled, a.bitmap).arg(twice.WidthPx()).arg(twice.HeightPx())
                        .arg(2 * strip.WidthPx()).arg(2 * strip.HeightPx()));
    }
    // A missing DefaultTime is fine; one that is present must pass IsValidTime.
    if (!defaultTime.isEmpty() && !IsValidTime(defaultTime))
        problem(QStringLiteral("DefaultTime \"%1\" is no time from 0 to 65535 ms").arg(defaultTime));

    // With no course the entry keeps its default items and repeats, and no item checks run.
    if (a.course.isEmpty()) {
        problem(QStringLiteral("Course is empty or missing"));
        r.animations << a;
        return;
    }
    // Items are separated by commas: "1;100,2,*Hello" has two commas, so 3 items.
    const int count = shared::CountOf(a.course, QStringLiteral(",")) + 1;
    a.items = count;
    // Frames without a time of their own show DefaultTime, or 100 ms.
    const double fallbackMs = IsValidTime(defaultTime) ? platform::RoundHalfEven(platform::Val(defaultTime)) : 100;
    bool halts = false;
    for (int i = 1; i <= count; ++i) {
        const QString item = shared::FieldOf(a.course, QStringLiteral(","), i);
        // An item is "frame;time" or "*wave"; FieldOf counts fields from 1.
        const QString first = shared::FieldOf(item, QStringLiteral(";"), 1);
        auto itemProblem = [&](const QString& text) {
            problem(QStringLiteral("course item %1 (\"%2\"): %3").arg(i).arg(item, text));
        };
        // A sound item first in the course marks startsWithSound; a sound item last makes the
        // animation halt rather than repeat.
        if (first.startsWith(u'*')) {
            if (i == 1)
                a.startsWithSound = true;
            if (i == count)
                halts = true;
            const QString wave = first.mid(1).trimmed();
            // A bare "*" needs no WAVS stream.
            if (wave.isEmpty())
                continue; // a stop-sound item
            const QString bytes = storage::ReadStreamData(s, QStringLiteral("WAVS"), wave);
            const QString why = WaveProblem(bytes);
            if (!why.isEmpty())
                itemProblem(bytes.isEmpty() ? QStringLiteral("sound WAVS\\%1 is missing, unreadable or empty").arg(wave)
                                            : QStringLiteral("sound WAVS\\%1 %2").arg(wave, why));
            continue;
        }
        const QString time = shared::FieldOf(item, QStringLiteral(";"), 2);
        if (!time.isEmpty() && !IsValidTime(time))
            itemProblem(QStringLiteral("time \"%1\" is no time from 0 to 65535 ms").arg(time));
        // Example: "2;0" shows frame 2 for 0 ms, and any such zero-time frame makes the animation
        // halt.
        const double shownMs = time.isEmpty() ? fallbackMs : platform::RoundHalfEven(platform::Val(time));
        if (shownMs == 0)
            halts = true;
        const double frame = platform::Val(first);
        // Frame numbers must be whole and at least 1, so "0" and "2.5" are both reported.
        if (frame < 1 || frame != static_cast<double>(static_cast<long long>(frame))) {
            itemProblem(QStringLiteral("names no frame (frames are whole numbers from 1)"));
        } else if (!strip.IsEmpty() && frameW > 0 && frame > a.frames) {
            itemProblem(QStringLiteral("names frame %1, but BITMAPS\\%2 holds %3 frame(s)")
                            .arg(static_cast<long long>(frame)).arg(a.bitmap).arg(a.frames));
        }
    }
    // repeats holds only when no frame item has a time of 0 and the last item is no sound.
    a.repeats = !halts;
    r.animations << a;
}

// A whole number as the assistant reads it (leniently), within low to high.
bool NumberIn(const QString& text, int low, int high)
{
    // Val reads the text leniently; the finiteness test keeps infinities and NaN out before the
    // inclusive range test.
    const double v = platform::Val(text);
    return std::isfinite(v) && v >= low && v <= high;
}

// The alpha byte is dropped: 0xFF00FF00 gives "#00FF00".
QString ColourName(QRgb c) { return QStringLiteral("#%1").arg(c & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper(); }

// Checks one mouth-set folder below SPEECH: each element must be a viseme name or Position,
// Position must be x,y, and each present shape must be a readable picture inside the frame.
// present takes its names from VisemeNames, in that list's order and spelling.
void CheckMouthSet(storage::Storage& s, const QString& folder, int frameW, int frameH, ResourceReport& r)
{
    const QString label = QStringLiteral("mouth set SPEECH\\%1").arg(folder);
    const QStringList shapeNames = speech::VisemeNames();
    const QStringList elements = ElementsOf(s, kSpeech + QLatin1Char('\\') + folder);
    QStringList present;
    for (const QString& e : elements) {
        if (e.compare(QLatin1String("Position"), Qt::CaseInsensitive) == 0)
            continue;
        if (!Contains(shapeNames, e))
            r.problems << QStringLiteral("%1: %2 is no mouth shape (the shapes are %3)").arg(label, e, shapeNames.join(QStringLiteral(", ")));
    }
    for (const QString& shape : shapeNames)
        if (Contains(elements, shape))
            present << shape;

    // With no Position none of the set's pictures is shown, so it is a problem only when pictures
    // exist.
    const QString position = storage::ReadStreamText(s, kSpeech, folder + QStringLiteral("\\Position")).trimmed();
    if (position.isEmpty()) {
        if (!present.isEmpty())
            r.problems << QStringLiteral("%1 has no Position, so none of its pictures is shown").arg(label);
        return;
    }
    // Accepts "3,-4" or "3 , 4"; spaces are allowed only around the comma, the text being trimmed
    // already.
    static const QRegularExpression xy(QStringLiteral("^(-?[0-9]+) *, *(-?[0-9]+)$"));
    const QRegularExpressionMatch at = xy.match(position);
    // A malformed Position is reported, yet the pictures are still read below, with the placement
    // test skipped.
    if (!at.hasMatch())
        r.problems << QStringLiteral("%1: Position %2 is not x,y in pixels").arg(label, Quoted(position));
    if (present.isEmpty()) {
        r.problems << QStringLiteral("%1 has a Position but no mouth picture").arg(label);
        return;
    }
    if (!present.contains(QStringLiteral("Rest")))
        r.problems << QStringLiteral("%1 has no Rest picture: no mouth is drawn between words, nor for the shapes it lacks").arg(label);
    QStringList missing;
    for (const QString& shape : shapeNames)
        if (!present.contains(shape) && shape != u"Rest")
            missing << shape;
    // Missing shapes are only a note when Rest exists; without Rest the problem above already
    // covers them.
    if (!missing.isEmpty() && present.contains(QStringLiteral("Rest")))
        r.notes << QStringLiteral("%1 has no %2: Rest is shown for them").arg(label, missing.join(QStringLiteral(", ")));

    // 0,0 stands in only when Position did not match, and then the fit test is not made.
    const long long x = at.hasMatch() ? at.captured(1).toLongLong() : 0;
    const long long y = at.hasMatch() ? at.captured(2).toLongLong() : 0;
    for (const QString& shape : std::as_const(present)) {
        platform::Picture picture;
        if (!storage::ReadStreamPicture(s, kSpeech, folder + QLatin1Char('\\') + shape, picture) || picture.IsEmpty()) {
            r.problems << QStringLiteral("%1: %2 is no readable picture").arg(label, shape);
            continue;
        }
        const QImage& image = picture.Image();
        // Worked: a 20 x 10 mouth at 50,40 in a 64 x 48 frame reaches x 70, past 64, so it is
        // reported.
        if (at.hasMatch() && frameW > 0 && frameH > 0
            && (x < 0 || y < 0 || x + image.width() > frameW || y + image.height() > frameH))
            r.problems << QStringLiteral("%1: %2 (%3 x %4 pixels) at %5,%6 does not fit in the %7 x %8 pixel frame")
                              .arg(label, shape).arg(image.width()).arg(image.height()).arg(x).arg(y).arg(frameW).arg(frameH);
        // Pictures with an alpha channel are passed over; for the others the colour at 0,0 is
        // taken as see-through, as KeyFringePixels does.
        if (!image.hasAlphaChannel()) {
            if (const int fringe = KeyFringePixels(image); fringe > 0)
                r.notes << QStringLiteral("%1: %2 has %3 edge pixel(s) blending its see-through colour %4 into the mouth; "
                                          "they show as a fringe")
                               .arg(label, shape).arg(fringe).arg(ColourName(image.pixel(0, 0)));
        }
    }
}

// Runs after every animation has been checked, since SPEECH\ANIMATIONS sets are matched against
// r.animations.
void CheckSpeech(storage::Storage& s, int frameW, int frameH, ResourceReport& r)
{
    const QStringList elements = ElementsOf(s, kSpeech);
    if (elements.isEmpty()) {
        r.notes << QStringLiteral("no SPEECH storage: the character speaks with the standard voice and shows no mouth");
        return;
    }
    for (const QString& e : elements)
        if (!Contains({QStringLiteral("Voice"), QStringLiteral("Rate"), QStringLiteral("Pitch"), QStringLiteral("MOUTH"),
                       QStringLiteral("ANIMATIONS")},
                      e))
            r.problems << QStringLiteral("SPEECH\\%1 is not read (SPEECH holds Voice, Rate, Pitch, MOUTH and ANIMATIONS)").arg(e);
    if (Contains(elements, QStringLiteral("Voice"))) {
        const QString voice = storage::ReadStreamText(s, kSpeech, QStringLiteral("Voice")).trimmed();
        if (const QString why = VoiceNameProblem(voice); !why.isEmpty())
            r.problems << QStringLiteral("SPEECH\\Voice %1 %2").arg(Quoted(voice), why);
    }
    // standard is the value reported as used in place of an out-of-range one; e.g. Rate "500" is
    // over 450, so 175 is named.
    const struct {
        const char* stream;
        int low, high, standard;
        const char* what;
    } numbers[] = {{"Rate", 80, 450, 175, "rate in words per minute"}, {"Pitch", 1, 100, 50, "pitch"}};
    for (const auto& n : numbers) {
        const QString name = QString::fromLatin1(n.stream);
        if (!Contains(elements, name))
            continue;
        const QString text = storage::ReadStreamText(s, kSpeech, name).trimmed();
        if (!NumberIn(text, n.low, n.high))
            r.problems << QStringLiteral("SPEECH\\%1 %2 is no %3 from %4 to %5 (%6 is used)")
                              .arg(name, Quoted(text), QString::fromLatin1(n.what))
                              .arg(n.low).arg(n.high).arg(n.standard);
    }

    // anySet records whether any mouth set exists at all, for the note at the end.
    bool anySet = false;
    if (Contains(elements, QStringLiteral("MOUTH"))) {
        anySet = true;
        CheckMouthSet(s, QStringLiteral("MOUTH"), frameW, frameH, r);
    }
    QStringList animationNames;
    for (const AnimationEntry& a : std::as_const(r.animations))
        animationNames << a.name;
    // Each set is still checked when no animation of its name exists, so its own problems are
    // reported too.
    for (const QString& name : ElementsOf(s, QStringLiteral("SPEECH\\ANIMATIONS"))) {
        anySet = true;
        if (!Contains(animationNames, name))
            r.problems << QStringLiteral("SPEECH\\ANIMATIONS\\%1: the file has no animation %1, so this mouth set is never shown").arg(name);
        CheckMouthSet(s, QStringLiteral("ANIMATIONS\\") + name, frameW, frameH, r);
    }
    if (!anySet)
        r.notes << QStringLiteral("no mouth set (SPEECH\\MOUTH or SPEECH\\ANIMATIONS\\name): no mouth moves while the character speaks");
}

// The names the request queue (walks, gestures) and idling play, when the file has them.
void CheckQueueNames(ResourceReport& r)
{
    // First match without regard to case.
    auto find = [&](const QString& name) -> const AnimationEntry* {
        for (const AnimationEntry& a : std::as_const(r.animations))
            if (a.name.compare(name, Qt::CaseInsensitive) == 0)
                return &a;
        return nullptr;
    };
    QStringList noWalk, noGesture;
    // For each of the four directions both MoveWAY and GestureWAY are looked up, and the missing
    // ones are gathered into a single note each.
    for (const char* way : {"Left", "Right", "Up", "Down"}) {
        const QString walk = QStringLiteral("Move") + QLatin1String(way);
        if (const AnimationEntry* a = find(walk)) {
            if (!a->repeats)
                r.notes << QStringLiteral("%1 plays once, but a walk should repeat while the window glides (give its last item a time above 0)").arg(a->name);
            if (a->startsWithSound)
                r.notes << QStringLiteral("%1 begins with a sound item; its first item should be the frame the character stands in when the walk ends").arg(a->name);
        } else {
            noWalk << walk;
        }
        const QString gesture = QStringLiteral("Gesture") + QLatin1String(way);
        if (const AnimationEntry* a = find(gesture)) {
            if (a->repeats)
                r.notes << QStringLiteral("%1 repeats: GestureAt counts it done after one pass and it goes on playing (end it with a time of 0)").arg(a->name);
        } else {
            noGesture << gesture;
        }
    }
    if (!noWalk.isEmpty())
        r.notes << QStringLiteral("no %1: MoveTo glides that way on the frame shown").arg(noWalk.join(QStringLiteral(", ")));
    if (!noGesture.isEmpty())
        r.notes << QStringLiteral("no %1: GestureAt that way fails with a reason").arg(noGesture.join(QStringLiteral(", ")));
    // Any animation whose name begins with "Idle", in any case, counts.
    const bool idles = std::any_of(r.animations.cbegin(), r.animations.cend(), [](const AnimationEntry& a) {
        return a.name.startsWith(QLatin1String("Idle"), Qt::CaseInsensitive);
    });
    if (!idles)
        r.notes << QStringLiteral("no Idle... animation: with IdleSeconds above 0 the character stands still when nobody needs it");
}

} // namespace

// Accepts one or more words, separated by single spaces, of letters, digits and - _ . ( ) /, with
// at most one "+variant" of the same form: "en-us", "gmw/en" and "en+f3" pass; "en+f3+x" does not,
// and neither does "en+", whose empty part matches no word. Returns an empty string when the name
// passes.
QString VoiceNameProblem(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("is empty (the standard voice is used)");
    if (text.size() > 80)
        return QStringLiteral("is too long for a voice name");
    static const QRegularExpression base(QStringLiteral("^[A-Za-z0-9_.()/-]+( [A-Za-z0-9_.()/-]+)*$"));
    const QStringList parts = text.split(QLatin1Char('+'));
    if (parts.size() > 2)
        return QStringLiteral("has more than one +variant");
    for (const QString& part : parts)
        if (!base.match(part).hasMatch())
            return QStringLiteral("is no voice name (a name, a path such as gmw/en or a language such as en-us, "
                                  "of letters, digits and - _ . ( ) /, and at most one +variant)");
    return QString();
}

// Counts pixels that are not the key colour (the colour at 0,0), touch a key pixel in one of the
// four directions, and lie partway between the key and a colour one or two steps further in. The
// size bound is computed in 64 bits, so width times height cannot overflow int.
int KeyFringePixels(const QImage& source)
{
    // Mouths are small; a huge picture is not searched (and is a problem of its own).
    if (source.isNull() || static_cast<qint64>(source.width()) * source.height() > 4096 * 4096)
        return 0;
    // RGB32 makes each scanline entry one QRgb, and the key and every pixel are masked to their
    // colour bytes.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const QRgb key = image.pixel(0, 0) & 0xFFFFFFu;
    const int w = image.width();
    const int h = image.height();
    auto at = [&](int x, int y) { return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x] & 0xFFFFFFu; };
    // p lies on the way from the key to c, well away from both ends.
    auto between = [key](QRgb p, QRgb c) {
        const double k[3] = {double(qRed(key)), double(qGreen(key)), double(qBlue(key))};
        const double d[3] = {qRed(c) - k[0], qGreen(c) - k[1], qBlue(c) - k[2]};
        const double q[3] = {qRed(p) - k[0], qGreen(p) - k[1], qBlue(p) - k[2]};
        // length is the squared distance from the key to c; colours less than 48 levels apart are
        // too alike to tell a blend.
        const double length = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        if (length < 48 * 48)
            return false;
        // Worked: key (255,0,255), c (0,0,0), p (128,0,128): d = (-255,0,-255), q = (-127,0,-127),
        // t = 64770 / 130050, about 0.498, and each q[i] - t*d[i] is about 0, within 16, so p
        // counts as a blend.
        const double t = (q[0] * d[0] + q[1] * d[1] + q[2] * d[2]) / length;
        if (t < 0.15 || t > 0.85)
            return false;
        for (int i = 0; i < 3; ++i)
            if (std::abs(q[i] - t * d[i]) > 16)
                return false;
        return true;
    };
    int count = 0;
    const int dx[4] = {1, -1, 0, 0};
    const int dy[4] = {0, 0, 1, -1};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QRgb p = at(x, y);
            if (p == key)
                continue;
            // Only pixels at the edge of the key area can be a fringe.
            bool touchesKey = false;
            bool blend = false;
            for (int i = 0; i < 4; ++i) {
                const int nx = x + dx[i], ny = y + dy[i];
                if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                    continue;
                touchesKey = touchesKey || at(nx, ny) == key;
            }
            if (!touchesKey)
                continue;
            // The colour it was meant to be: a neighbour across from the key, or further in.
            for (int i = 0; i < 4 && !blend; ++i) {
                for (int step = 1; step <= 2 && !blend; ++step) {
                    const int nx = x + dx[i] * step, ny = y + dy[i] * step;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                        break;
                    const QRgb c = at(nx, ny);
                    if (c != key && c != p)
                        blend = between(p, c);
                }
            }
            if (blend)
                ++count;
        }
    }
    return count;
}

// Digits with an optional decimal part and surrounding spaces; no sign, so "-5" fails. "65535.4"
// rounds to 65535 and passes, while "65535.5" rounds half to even to 65536 and fails.
bool IsValidTime(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^ *[0-9]+(\\.[0-9]*)? *$"));
    if (!number.match(text).hasMatch())
        return false;
    const double ms = platform::RoundHalfEven(platform::Val(text));
    return ms >= 0 && ms <= 65535;
}

// The storage is set up before Open: backslash paths, as every path here uses, read-write flag 0,
// share flag 1, and errors not routed as events. When Open throws, the report keeps opened false
// and holds the reason as its only problem.
ResourceReport CheckResourceFile(const QString& path)
{
    ResourceReport r;
    storage::Storage s;
    s.setPathSeparator(QStringLiteral("\\"));
    s.setErrorToEvent(false);
    s.setFlagReadWrite(0);
    s.setFlagShare(1);
    try {
        s.Open(path);
    } catch (const std::exception& e) {
        r.problems << storage::OpenFailureReason(path, e);
        return r;
    }
    r.opened = true;
    const QString version = storage::VersionProblem(s);
    if (!version.isEmpty())
        r.problems << version;
    const QStringList infoNames = ElementsOf(s, kInfo);
    // Only these INFO streams are listed, in this fixed order, and only those present.
    for (const char* key : {"Version", "Width", "Height", "CompanyName", "FileDescription", "LegalCopyright",
                            "ProductName", "VersionMajor", "VersionMinor", "VersionRevision"}) {
        const QString name = QString::fromLatin1(key);
        if (Contains(infoNames, name))
            r.info << qMakePair(name, storage::ReadStreamText(s, kInfo, name));
    }
    platform::Picture legal;
    if (Contains(infoNames, QStringLiteral("LegalBitmap"))) {
        r.hasLegalBitmap = storage::ReadStreamPicture(s, kInfo, QStringLiteral("LegalBitmap"), legal);
        if (!r.hasLegalBitmap)
            r.problems << QStringLiteral("INFO\\LegalBitmap is no readable picture");
    }
    const double w = platform::Val(storage::ReadStreamText(s, kInfo, QStringLiteral("Width")));
    const double h = platform::Val(storage::ReadStreamText(s, kInfo, QStringLiteral("Height")));
    // A size of 0 or less is reported and leaves the frame size unknown to the checks below.
    if (w <= 0 || h <= 0)
        r.problems << QStringLiteral("INFO\\Width and INFO\\Height must give the frame size in pixels (found %1 x %2)")
                          .arg(w).arg(h);
    const QStringList names = ElementsOf(s, QStringLiteral("ANIMATIONS"));
    if (names.isEmpty())
        r.problems << QStringLiteral("ANIMATIONS holds no animation");
    // Bounded: the sizes are used only to compare with picture sizes.
    const int frameW = w > 0 && w < 1e6 ? static_cast<int>(w) : 0;
    const int frameH = h > 0 && h < 1e6 ? static_cast<int>(h) : 0;
    for (const QString& name : names)
        CheckAnimation(s, name, frameW, frameH, r);
    const QString doubled = QString::fromLatin1(storage::kDoubleBitmaps);
    const QStringList strips = ElementsOf(s, QStringLiteral("BITMAPS"));
    // A doubled strip with no strip of the same name is a note, not a problem.
    for (const QString& e : ElementsOf(s, doubled))
        if (!Contains(strips, e))
            r.notes << QStringLiteral("%1\\%2 doubles no strip of BITMAPS, so it is never shown").arg(doubled, e);
    // Both checks read r.animations, so they must come after every CheckAnimation.
    CheckSpeech(s, frameW, frameH, r);
    CheckQueueNames(r);
    // The report is complete here; a failing Close changes nothing in it.
    try {
        s.Close();
    } catch (const std::exception&) {
    }
    return r;
}

// With problemsOnly only the problem lines are written: no header, notes or summary. An unopened
// report shows its problems and summary but no header.
QString FormatReport(const QString& path, const ResourceReport& report, bool problemsOnly)
{
    QString out;
    if (report.opened && !problemsOnly) {
        out += QStringLiteral("%1\n").arg(path);
        for (const auto& [name, text] : report.info)
            out += QStringLiteral("  INFO\\%1: %2\n").arg(name, QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" / ")));
        out += QStringLiteral("  INFO\\LegalBitmap: %1\n").arg(report.hasLegalBitmap ? QStringLiteral("yes") : QStringLiteral("no"));
        out += QStringLiteral("  %1 animation(s)\n").arg(report.animations.size());
        for (const AnimationEntry& a : report.animations)
            out += QStringLiteral("    %1: strip %2 (%3 frames), course of %4 item(s): %5\n")
                       .arg(a.name, a.bitmap).arg(a.frames).arg(a.items).arg(a.course);
    }
    for (const QString& p : report.problems)
        out += QStringLiteral("%1: %2\n").arg(path, p);
    if (problemsOnly)
        return out;
    for (const QString& n : report.notes)
        out += QStringLiteral("%1: note: %2\n").arg(path, n);
    // Example: 2 problems and 1 note end with "PATH: 2 problem(s), 1 note(s)".
    const QString notes = report.notes.isEmpty() ? QString() : QStringLiteral(", %1 note(s)").arg(report.notes.size());
    out += report.problems.isEmpty() ? QStringLiteral("%1: no problems found%2\n").arg(path, notes)
                                     : QStringLiteral("%1: %2 problem(s)%3\n").arg(path).arg(report.problems.size()).arg(notes);
    return out;
}

} // namespace hbview
