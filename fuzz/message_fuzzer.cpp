// SPDX-License-Identifier: MIT
// The built-in message bubble with any text: the wrap on its own with any limits and fonts,
// held against the wrap that measures the whole rest at every line end (for texts short
// enough for it), and the whole layout of the bubble (icon, text, line, one to three
// buttons with access keys, its shape) with the control's settings from the input, drawn
// off the screen.
//
// Input: an icon byte (its top bit: the wrap only, no bubble), a buttons byte (count,
// default), two font sizes, the limit and the widest line in pixels (16 bits each), the
// lines shown, a font family, three button captions (a length byte and UTF-8), and the
// rest: the text, UTF-8.
#include "controls/assistant/helpassistent.h"
#include "controls/assistant/helpassistent_p.h"
#include "controls/assistant/messagewrap.h"
#include "controls/bubble/frmbubble.h"
#include "controls/bubble/helpbubble.h"
#include "platform/form.h"
#include "tests/support/wrapreference.h"

#include <QApplication>
#include <QImage>
#include <QStringView>
#include <QTextBoundaryFinder>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

struct Reader {
    const std::uint8_t* p;
    std::size_t n;
    std::uint8_t Take() { return n ? (--n, *p++) : 0; }
    int Take16() { return Take() | Take() << 8; }
    QString Utf8(std::size_t count)
    {
        count = std::min(count, n);
        const QString s = QString::fromUtf8(reinterpret_cast<const char*>(p), static_cast<qsizetype>(count));
        p += count;
        n -= count;
        return s;
    }
};

[[noreturn]] void Fail(const char* what, const QString& text, const QString& got, const QString& want)
{
    auto shown = [](QString s) { return s.replace(QLatin1Char('\r'), QStringLiteral("<CR>")).replace(QLatin1Char('\n'), QStringLiteral("<LF>")); };
    std::fprintf(stderr, "%s\ntext: %s\ngot:  %s\nwant: %s\n", what, qPrintable(shown(text)), qPrintable(shown(got)),
                 qPrintable(shown(want)));
    std::abort();
}

// The wrap only puts CRs between grapheme clusters of the text with its breaks normalised.
// Matched cluster by cluster: a CR LF of the text is one cluster, and a CR put in before it
// must not be taken for its first half.
void CheckOnlyBreaksAdded(const QString& text, const QString& wrapped)
{
    const QString normal = hbctl::NormaliseLineBreaks(text);
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, normal);
    qsizetype i = 0; // in `wrapped`
    for (qsizetype from = 0; from < normal.size();) {
        qsizetype to = clusters.toNextBoundary();
        if (to < 0 || to > normal.size())
            to = normal.size();
        const QStringView cluster = QStringView(normal).mid(from, to - from);
        while (!QStringView(wrapped).mid(i).startsWith(cluster)) {
            if (i >= wrapped.size())
                Fail("the wrap lost text", text, wrapped, normal);
            if (wrapped[i] != QLatin1Char('\r'))
                Fail("the wrap changed the text", text, wrapped, normal);
            ++i;
        }
        i += cluster.size();
        from = to;
    }
    for (; i < wrapped.size(); ++i)
        if (wrapped[i] != QLatin1Char('\r'))
            Fail("the wrap added text", text, wrapped, normal);
}

void Wrap(const QString& text, const hbctl::WrapLimits& limits, qsizetype shown)
{
    const QString wrapped = hbctl::WrapMessage(text, limits);
    CheckOnlyBreaksAdded(text, wrapped);
    if (shown > 0) {
        const QString part = hbctl::KeepLines(hbctl::WrapMessage(text, limits, shown), shown);
        if (part != hbctl::KeepLines(wrapped, shown))
            Fail("the lines shown differ from the whole wrap", text, part, hbctl::KeepLines(wrapped, shown));
    }
    if (text.size() <= 160) {
        const QString want = wrap_reference::Wrap(text, limits);
        if (wrapped != want)
            Fail("the wrap differs from measuring the whole rest", text, wrapped, want);
    }
}

// The control's message bubble laid out, shaped and drawn, as AssistMessage shows it.
void LayOut(HelpAssistent& control, const QString& text)
{
    hbctl::frmBubble* form = hbctl::frmBubble::Instance();
    hbctl::AssistantData::Message m = hbctl::DataOf(&control)->BuiltInMessage(text);
    HelpBubble* bubble = m.layOut(form);
    bubble->setAutoSize(true);
    bubble->MakeRoundedForm();
    bubble->Refresh();
    const QSize size = form->size();
    if (size.width() > 0 && size.height() > 0 && size.width() <= 8192 && size.height() <= 8192) {
        QImage canvas(size, QImage::Format_ARGB32);
        form->render(&canvas);
    }
    form->Unload();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    new QApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const char* const kFamilies[] = {"DejaVu Sans", "DejaVu Serif", "Liberation Serif", "Lohit Devanagari",
                                            "No Such Family"};
    static const int kIcons[] = {msNone, msCriticals, msExclamations, msInformations, msQuestions, 7};
    Reader in{data, size};
    const std::uint8_t iconByte = in.Take();
    const int icon = kIcons[(iconByte & 0x7F) % std::size(kIcons)];
    const bool bubble = !(iconByte & 0x80); // drawing a bubble takes most of a run
    const std::uint8_t buttons = in.Take();
    const int measuredPt = 1 + in.Take() % 48;
    const int shownPt = 1 + in.Take() % 72;
    const int limitPx = in.Take16();
    const int widestPx = static_cast<std::int16_t>(in.Take16());
    const qsizetype shown = in.Take() % 64;
    const char* family = kFamilies[in.Take() % std::size(kFamilies)];
    QString captions[3];
    for (QString& caption : captions)
        caption = in.Utf8(in.Take());
    const QString text = in.Utf8(in.n);

    hbctl::WrapLimits limits;
    limits.measured = QFont(QString::fromLatin1(family), measuredPt);
    limits.shown = QFont(QString::fromLatin1(family), shownPt);
    limits.twipsPerPixel = 15;
    limits.limitTwips = limitPx * 15.0;
    limits.widestTwips = widestPx * 15.0;
    Wrap(text, limits, shown);
    if (!bubble)
        return 0;

    platform::Form host;
    HelpAssistent control(&host);
    control.setBubbleIcon(static_cast<MessageIcons>(icon));
    control.setBubbleButtons(static_cast<ButtonTyps>(buttons % 5));
    control.setBubbleDefaultButton(static_cast<ButtonTyps>(buttons / 5 % 5));
    control.setBubbleFont(limits.shown);
    control.setBubbleBtn1Caption(captions[0]);
    control.setBubbleBtn2Caption(captions[1]);
    control.setBubbleBtn3Caption(captions[2]);
    LayOut(control, text);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
