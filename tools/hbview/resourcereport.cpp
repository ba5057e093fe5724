// SPDX-License-Identifier: MIT
#include "resourcereport.h"

#include "platform/numeric.h"
#include "platform/picture.h"
#include "shared/textroutines.h"
#include "storage/resourcecheck.h"
#include "storage/storage.h"
#include "storage/streamreaders.h"

#include <QRegularExpression>

namespace hbview {

namespace {

const QString kInfo = QStringLiteral("INFO");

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

bool Contains(const QStringList& names, const QString& name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

// A waveform file as the sound routines take it: RIFF, WAVE, with fmt and data chunks.
QString WaveProblem(const QString& bytes)
{
    if (bytes.isEmpty())
        return QStringLiteral("is empty");
    if (bytes.size() < 12 || bytes.left(4) != u"RIFF" || bytes.mid(8, 4) != u"WAVE")
        return QStringLiteral("is no RIFF WAVE file");
    if (!bytes.contains(QLatin1String("fmt ")) || !bytes.contains(QLatin1String("data")))
        return QStringLiteral("has no fmt or data chunk");
    return QString();
}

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
        a.frames = strip.WidthPx() / frameW;
        if (strip.HeightPx() < frameH)
            problem(QStringLiteral("strip BITMAPS\\%1 is %2 pixels high, frames are %3").arg(a.bitmap).arg(strip.HeightPx()).arg(frameH));
    }
    if (!defaultTime.isEmpty() && !IsValidTime(defaultTime))
        problem(QStringLiteral("DefaultTime \"%1\" is no time from 0 to 65535 ms").arg(defaultTime));

    if (a.course.isEmpty()) {
        problem(QStringLiteral("Course is empty or missing"));
        r.animations << a;
        return;
    }
    const int count = shared::CountOf(a.course, QStringLiteral(",")) + 1;
    a.items = count;
    for (int i = 1; i <= count; ++i) {
        const QString item = shared::FieldOf(a.course, QStringLiteral(","), i);
        const QString first = shared::FieldOf(item, QStringLiteral(";"), 1);
        auto itemProblem = [&](const QString& text) {
            problem(QStringLiteral("course item %1 (\"%2\"): %3").arg(i).arg(item, text));
        };
        if (first.startsWith(u'*')) {
            const QString wave = first.mid(1).trimmed();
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
        const double frame = platform::Val(first);
        if (frame < 1 || frame != static_cast<double>(static_cast<long long>(frame))) {
            itemProblem(QStringLiteral("names no frame (frames are whole numbers from 1)"));
        } else if (!strip.IsEmpty() && frameW > 0 && frame > a.frames) {
            itemProblem(QStringLiteral("names frame %1, but BITMAPS\\%2 holds %3 frame(s)")
                            .arg(static_cast<long long>(frame)).arg(a.bitmap).arg(a.frames));
        }
    }
    r.animations << a;
}

} // namespace

bool IsValidTime(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^ *[0-9]+(\\.[0-9]*)? *$"));
    if (!number.match(text).hasMatch())
        return false;
    const double ms = platform::RoundHalfEven(platform::Val(text));
    return ms >= 0 && ms <= 65535;
}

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
    if (w <= 0 || h <= 0)
        r.problems << QStringLiteral("INFO\\Width and INFO\\Height must give the frame size in pixels (found %1 x %2)")
                          .arg(w).arg(h);
    const QStringList names = ElementsOf(s, QStringLiteral("ANIMATIONS"));
    if (names.isEmpty())
        r.problems << QStringLiteral("ANIMATIONS holds no animation");
    for (const QString& name : names)
        CheckAnimation(s, name, static_cast<int>(w), static_cast<int>(h), r);
    try {
        s.Close();
    } catch (const std::exception&) {
    }
    return r;
}

QString FormatReport(const QString& path, const ResourceReport& report)
{
    QString out;
    if (report.opened) {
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
    out += report.problems.isEmpty() ? QStringLiteral("%1: no problems found\n").arg(path)
                                     : QStringLiteral("%1: %2 problem(s)\n").arg(path).arg(report.problems.size());
    return out;
}

} // namespace hbview
