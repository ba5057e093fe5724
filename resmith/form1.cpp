// SPDX-License-Identifier: MIT
#include "form1.h"

#include "platform/events.h"
#include "platform/geometry.h"
#include "platform/screen.h"

#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QThread>
#include <QWindow>

namespace resmith {

namespace {

constexpr int kWidthTwips = 8490;
constexpr int kHeightTwips = 6795;

// The program's icon: a log page, white lines on the console's dark blue.
QIcon ProgramIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 48}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        const qreal u = size / 16.0;
        p.setPen(QPen(QColor(192, 192, 192), u));
        p.setBrush(QColor(0, 0, 128));
        p.drawRect(QRectF(1.5 * u, 0.5 * u, 13 * u, 15 * u));
        p.setPen(QPen(Qt::white, u));
        for (int line = 0; line < 5; ++line) {
            const qreal y = (3.5 + 2.5 * line) * u;
            p.drawLine(QPointF(4 * u, y), QPointF((line % 2 ? 9 : 12) * u, y));
        }
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace

Form1::Form1(QWidget* parent) : platform::Form(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Velmora Animation Resource Maker"));
    setWindowIcon(ProgramIcon());
    setBorderStyle(BorderStyle::FixedSingle);

    text1_ = new QPlainTextEdit(this);
    text1_->setObjectName(QStringLiteral("Text1"));
    // Qt's text box reads the log to screen readers as it grows; nothing on the screen names it.
    text1_->setAccessibleName(QStringLiteral("Log"));
    text1_->setReadOnly(true);
    text1_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text1_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text1_->setFrameShape(QFrame::NoFrame);
    QPalette pal = text1_->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Base, QColor(0, 0, 128));
        pal.setColor(group, QPalette::Text, QColor(255, 255, 255));
    }
    text1_->setPalette(pal);
    text1_->setAutoFillBackground(true);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(9.75);
    font.setStyleHint(QFont::SansSerif);
    text1_->setFont(font);
    text1_->installEventFilter(this);
    text1_->viewport()->installEventFilter(this);

    Move(0, 0, kWidthTwips, kHeightTwips);
    setUnattended(NobodyToAnswer());
    Load();
    ResetConsole();
    PlaceText1();
}

Form1::~Form1() = default;

bool Form1::NobodyToAnswer()
{
    const QString platformName = QGuiApplication::platformName();
    if (platformName == u"offscreen" || platformName == u"minimal")
        return true;
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void Form1::PlaceText1()
{
    // The box fills the window's inner area. (Taking the old fixed allowance of 120 by 420
    // twips for border and caption off the outer size left a grey band here, where the window
    // manager's frame has other sizes.)
    text1_->setGeometry(rect());
}

void Form1::Present()
{
    if (Closed() || isVisible())
        return;
    if (!everShown_) {
        everShown_ = true;
        Move((platform::Screen::Width() - Width()) / 2.0, (platform::Screen::Height() - Height()) / 2.0,
             kWidthTwips, kHeightTwips);
    }
    Show();
    // Keys reach the box only: it takes the focus as the window comes up.
    activateWindow();
    text1_->setFocus();
    // Give the window system a moment to map and paint the window, so that a timed pause
    // right after does not leave an empty frame on screen.
    if (QWindow* handle = windowHandle())
        platform::WaitUntil([handle] { return handle->isExposed(); }, 1000);
    // The frame is known only now: the window's outer size is what counts.
    if (frameGeometry().size() != geometry().size()) {
        Move((platform::Screen::Width() - kWidthTwips) / 2.0, (platform::Screen::Height() - kHeightTwips) / 2.0,
             kWidthTwips, kHeightTwips);
    }
    setFixedSize(size());
    platform::DoEvents();
}

void Form1::Display(const QString& text, bool newLine)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QTextCursor cursor(text1_->document());
    cursor.movePosition(QTextCursor::End);
    if (newLine)
        cursor.insertBlock();
    cursor.insertText(shown);
    // The caret at the end keeps the last line in view.
    text1_->setTextCursor(cursor);
    text1_->ensureCursorVisible();
}

void Form1::ClearDisplay() { text1_->clear(); }

void Form1::ProcessEvents() { platform::DoEvents(); }

void Form1::Block(int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }

void Form1::WaitFor(const std::function<bool()>& done) { platform::WaitUntil(done); }

void Form1::OnUnload(bool& cancel)
{
    Q_UNUSED(cancel);
    OnWindowClosed();
}

void Form1::resizeEvent(QResizeEvent* event)
{
    platform::Form::resizeEvent(event);
    if (text1_)
        PlaceText1();
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == text1_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        OnKeyDown(key->key());
        if (!key->text().isEmpty() && key->text().at(0).isPrint())
            OnKeyPress(key->text());
    } else if (watched == text1_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        OnClick();
    }
    return platform::Form::eventFilter(watched, event);
}

} // namespace resmith
