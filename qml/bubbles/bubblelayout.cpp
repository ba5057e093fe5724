// SPDX-License-Identifier: MIT
#include "bubblelayout.h"

#include "controls/bubble/bubbleoutline.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>

namespace hbqml {

QString ShownWords(const QString& text, int count)
{
    const qsizetype end = count < 0 ? text.size() : std::min<qsizetype>(count, text.size());
    const int max = hbctl::wordlook::kMaxShown;
    if (end <= max)
        return text.left(end);
    return QChar(0x2026) + text.mid(end - max, max);
}

bool IsMirrored(const QString& text)
{
    return QGuiApplication::layoutDirection() == Qt::RightToLeft || text.isRightToLeft();
}

QString BareCaption(const QString& caption)
{
    QString bare = caption;
    bare.remove(QLatin1Char('|'));
    return bare.trimmed();
}

QString AccessKey(const QString& caption)
{
    const qsizetype marker = caption.indexOf(QLatin1Char('|'));
    if (marker < 0 || marker + 1 >= caption.size() || caption.at(marker + 1).isSpace())
        return QString();
    return caption.at(marker + 1).toUpper();
}

QString CaptionMarkup(const QString& caption, qsizetype keep)
{
    QString bare = BareCaption(caption);
    const bool cut = keep >= 0 && keep < bare.size();
    if (cut) {
        // Never between the halves of a letter outside the basic plane.
        if (keep > 0 && bare.at(keep - 1).isHighSurrogate())
            --keep;
        bare.truncate(keep);
    }
    // Where the marked letter ends up in the bare caption: markers go, leading blanks too.
    qsizetype at = -1;
    if (!AccessKey(caption).isEmpty()) {
        QString joined = caption;
        joined.remove(QLatin1Char('|'));
        qsizetype lead = 0;
        while (lead < joined.size() && joined.at(lead).isSpace())
            ++lead;
        at = caption.indexOf(QLatin1Char('|')) - lead;
    }
    QString markup;
    markup.reserve(bare.size() + 16);
    bool blank = false; // the character before was white space
    for (qsizetype i = 0; i < bare.size(); ++i) {
        const bool key = i == at;
        if (key)
            markup += QLatin1String("<u>");
        // A letter outside the basic plane is two code units; both go under the line.
        const qsizetype end = bare.at(i).isHighSurrogate() && i + 1 < bare.size() ? i + 2 : i + 1;
        for (; i < end; ++i) {
            const QChar c = bare.at(i);
            if (c == QLatin1Char('&'))
                markup += QLatin1String("&amp;");
            else if (c == QLatin1Char('<'))
                markup += QLatin1String("&lt;");
            else if (c == QLatin1Char('>'))
                markup += QLatin1String("&gt;");
            else if (c == QLatin1Char('"'))
                markup += QLatin1String("&quot;");
            else if (c.isSpace() && (blank || c != QLatin1Char(' ')))
                markup += QLatin1String("&nbsp;"); // styled text would run white space into one
            else
                markup += c;
            blank = c.isSpace();
        }
        --i;
        if (key)
            markup += QLatin1String("</u>");
    }
    if (cut)
        markup += QChar(0x2026);
    return markup;
}

namespace {

QString Plain(QString caption)
{
    caption = BareCaption(caption);
    caption.remove(QLatin1Char('&'));
    while (caption.endsWith(QLatin1Char('.')) || caption.endsWith(QChar(0x2026)))
        caption.chop(1);
    return caption.trimmed();
}

// The built-in message's "Cancel" as the library's translation gives it, and Qt's own
// translations of the standard buttons of that role.
QStringList CancelCaptions()
{
    QStringList captions{QStringLiteral("Cancel"), QStringLiteral("Close"), QStringLiteral("Abort"),
                         QCoreApplication::translate("HelpAssistent", "Cancel")};
    for (const char* s : {"Cancel", "Close", "Abort"})
        captions << Plain(QCoreApplication::translate("QPlatformTheme", s));
    captions.removeDuplicates();
    return captions;
}

} // namespace

int EscapeButton(const QStringList& captions)
{
    const QStringList cancel = CancelCaptions();
    int found = 0;
    for (int i = 0; i < captions.size(); ++i) {
        if (!cancel.contains(Plain(captions[i]), Qt::CaseInsensitive))
            continue;
        if (found)
            return 0; // two of them: Escape cannot tell which is meant
        found = i + 1;
    }
    if (found)
        return found;
    return captions.size() == 1 ? 1 : 0;
}

namespace {

QRect BodyOrCentre(const QRect& body, const QRect& area)
{
    return body.isValid() ? body : QRect(area.center(), QSize(1, 1));
}

// Above when it fits; else below when that fits; else on the side with more room, kept on
// the screen (a body that fills the screen leaves no place that does not cover it).
bool Below(int height, const QRect& body, const QRect& area)
{
    const int above = body.top() - area.top();
    const int under = area.bottom() - body.bottom();
    if (height <= above)
        return false;
    if (height <= under)
        return true;
    return under > above;
}

int Top(int height, bool below, const QRect& body, const QRect& area)
{
    const int top = below ? body.bottom() + 1 : body.top() - height;
    return std::clamp(top, area.top(), std::max(area.top(), area.bottom() + 1 - height));
}

int ClampLeft(int left, int width, const QRect& area)
{
    return std::clamp(left, area.left(), std::max(area.left(), area.right() + 1 - width));
}

} // namespace

Placement PlaceWordBubble(const QSize& size, const QRect& bodyRect, const QRect& area, bool mirrored)
{
    using namespace hbctl::wordlook;
    const QRect body = BodyOrCentre(bodyRect, area);
    const int w = size.width();
    const int tip = body.left() + body.width() / 2;
    Placement p;
    p.below = Below(size.height(), body, area);
    // The tail a third of the way in, from the side the text starts on.
    const int left = ClampLeft(mirrored ? tip - (w - w / 3) : tip - w / 3, w, area);
    p.topLeft = QPoint(left, Top(size.height(), p.below, body, area));
    const int lo = kRadius + kTail / 2;
    p.tipX = std::clamp(tip - left, lo, std::max(lo, w - lo));
    return p;
}

Placement PlacePointerBubble(const QSize& size, const QRect& bodyRect, const QRect& area, bool mirrored)
{
    const QRect body = BodyOrCentre(bodyRect, area);
    const int w = size.width();
    const int tip = body.left() + body.width() / 2;
    Placement p;
    p.below = Below(size.height(), body, area);
    // The pointer's tip is on the pixel `kOffSet` in from the end it stands at.
    const int fromLeft = messagelook::kOffSet, fromRight = w - 1 - messagelook::kOffSet;
    const bool leftFits = tip - fromLeft >= area.left() && tip - fromLeft + w <= area.right() + 1;
    const bool rightFits = tip - fromRight >= area.left() && tip - fromRight + w <= area.right() + 1;
    p.pointerRight = mirrored ? (rightFits || !leftFits) : (!leftFits && rightFits);
    const int left = ClampLeft(tip - (p.pointerRight ? fromRight : fromLeft), w, area);
    p.topLeft = QPoint(left, Top(size.height(), p.below, body, area));
    p.tipX = (p.pointerRight ? fromRight : fromLeft) + 0.5;
    return p;
}

} // namespace hbqml
