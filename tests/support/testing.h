#pragma once

// Small helpers the tests share.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <ostream>

// Lets GoogleTest print texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace testing_support {

// Sets the defaults and then this test program's own variables (HB_TEST_ENV, "K=V|K=V").
inline void ApplyTestEnvironment()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
#ifdef HB_TEST_ENV
    for (const QByteArray& item : QByteArray(HB_TEST_ENV).split('|')) {
        const qsizetype eq = item.indexOf('=');
        if (eq > 0)
            qputenv(item.left(eq).constData(), item.mid(eq + 1));
    }
#endif
}

// "#" for pixels equal to the colour, "." for others: a picture as rows of text.
inline QString Ascii(const QImage& img, QRgb on)
{
    QString out;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x)
            out += (img.pixel(x, y) & 0xFFFFFFu) == (on & 0xFFFFFFu) ? QLatin1Char('#') : QLatin1Char('.');
        out += QLatin1Char('\n');
    }
    return out;
}

} // namespace testing_support
