// SPDX-License-Identifier: MIT
// The Qt Quick bubble with any text, captions, icon name, shown length and body: the window
// stays on the screen and no larger than it, a word bubble shows a bounded text, and the
// keys that answer a message answer it once; a caption's markup is its text escaped, with
// one underline at most and no other tag.
//
// Input: a kind byte, a default-button byte, a flags byte (bit 0: right-to-left application,
// bit 1: press Return, bit 2: press Escape), the shown length (16 bits), the body's x, y,
// width and height (16 bits each, signed), the icon name and up to four captions (a length
// byte and UTF-8 each, the count in the kind byte's upper bits), and the rest: the text, UTF-8.
#include "qml/bubbles/bubblelayout.h"
#include "qml/bubbles/bubblewindow.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct Reader {
    const std::uint8_t* p;
    std::size_t n;
    std::uint8_t Take() { return n ? (--n, *p++) : 0; }
    int Take16() { return static_cast<std::int16_t>(Take() | Take() << 8); }
    QString Utf8(std::size_t count)
    {
        count = std::min(count, n);
        const QString s = QString::fromUtf8(reinterpret_cast<const char*>(p), static_cast<qsizetype>(count));
        p += count;
        n -= count;
        return s;
    }
};

[[noreturn]] void Fail(const char* what, const QRect& got, const QRect& area)
{
    std::fprintf(stderr, "%s: window %d,%d %dx%d, screen %d,%d %dx%d\n", what, got.x(), got.y(), got.width(),
                 got.height(), area.x(), area.y(), area.width(), area.height());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using Kind = hbqml::BubbleWindow::Kind;
    // One window for all inputs, as a character keeps its bubble.
    static auto* bubble = new hbqml::BubbleWindow;
    Reader in{data, size};
    const int kindByte = in.Take();
    const Kind kind = static_cast<Kind>(kindByte % 3);
    const int defaultButton = static_cast<std::int8_t>(in.Take());
    const int flags = in.Take();
    const int shown = in.Take16();
    const int bx = in.Take16(), by = in.Take16(), bw = in.Take16(), bh = in.Take16();
    const QString icon = in.Utf8(in.Take());
    QStringList captions;
    for (int i = 0; i < (kindByte >> 2) % 5; ++i)
        captions << in.Utf8(in.Take());
    const QString text = in.Utf8(in.n);
    for (const QString& c : captions) {
        QString markup = hbqml::CaptionMarkup(c);
        if (markup.count(QLatin1String("<u>")) > 1)
            std::abort();
        markup.remove(QLatin1String("<u>"));
        markup.remove(QLatin1String("</u>"));
        if (markup.contains(QLatin1Char('<')) || markup.contains(QLatin1Char('>')) || markup.contains(QLatin1Char('"')))
            std::abort(); // host text read as markup
        markup.replace(QLatin1String("&lt;"), QLatin1String("<"));
        markup.replace(QLatin1String("&gt;"), QLatin1String(">"));
        markup.replace(QLatin1String("&quot;"), QLatin1String("\""));
        markup.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
        markup.replace(QLatin1String("&amp;"), QLatin1String("&"));
        QString bare = hbqml::BareCaption(c);
        for (QChar& ch : bare)
            if (ch.isSpace())
                ch = QLatin1Char(' ');
        if (markup != bare)
            std::abort(); // the caption shown is not the caption given
    }

    QGuiApplication::setLayoutDirection(flags & 1 ? Qt::RightToLeft : Qt::LeftToRight);
    const QRect body(bx, by, bw, bh);
    bubble->pointAt(body);
    bubble->show(kind, text, captions, defaultButton, icon);
    if (shown >= 0)
        bubble->setShownLength(shown);
    QQuickWindow* w = bubble->window();
    if (!w)
        std::abort(); // the bubble's own QML failed
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect g = w->geometry();
    if (g.width() > area.width() || g.height() > area.height())
        Fail("larger than the screen", g, area);
    if (!area.contains(g))
        Fail("off the screen", g, area);
    if (kind == Kind::Speak && hbqml::ShownWords(text, shown).size() > 281)
        std::abort();

    int answers = 0;
    const auto link = QObject::connect(bubble, &hbqml::BubbleWindow::answered, [&answers] { ++answers; });
    if (flags & 2)
        QMetaObject::invokeMethod(w->contentItem()->childItems().value(0), "answer", Q_ARG(int, 1));
    if (flags & 4)
        QMetaObject::invokeMethod(w->contentItem()->childItems().value(0), "answer", Q_ARG(int, 2));
    QCoreApplication::processEvents();
    QObject::disconnect(link);
    if (answers > (kind == Kind::Message ? 1 : 0))
        std::abort(); // answered twice, or a bubble without buttons answered
    bubble->close();
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    return 0;
}
