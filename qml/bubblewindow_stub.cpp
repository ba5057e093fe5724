// SPDX-License-Identifier: MIT
// A plain bubble for builds without the Qt Quick bubbles: a rounded box with the text and,
// for a message, a row of buttons answered with the mouse or the keyboard (Left/Right or
// Tab to choose, Return or Space to answer, Escape to close without an answer).
#include "bubbles/bubblewindow.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QQuickWindow>

#include <algorithm>

namespace hbqml {

namespace {

constexpr int kPad = 10;
constexpr int kButtonHeight = 24;
// Both the wrap width for measuring the text and the bubble's fixed width: Needed always asks for
// kMaxTextWidth + 2 * kPad, 300 pixels.
constexpr int kMaxTextWidth = 280;

// Paints the whole bubble: the rounded box, the text and the row of buttons. show sets the answer
// and dismiss callbacks before any key or mouse event can call them.
class BubbleItem : public QQuickPaintedItem {
public:
    explicit BubbleItem(QQuickItem* parent) : QQuickPaintedItem(parent)
    {
        setAcceptedMouseButtons(Qt::LeftButton);
        // A focus scope that takes focus, so the keys reach keyPressEvent once show forces the
        // focus onto a message.
        setFlag(ItemIsFocusScope);
        setActiveFocusOnTab(true);
    }
    std::function<void(int)> answer;
    std::function<void()> dismiss;
    BubbleWindow::Kind kind = BubbleWindow::Kind::Speak;
    QString text;
    QStringList buttons;
    // How many characters of the text are drawn; -1 draws all of it.
    int shown = -1;
    // The chosen button, counted from 0; it is drawn darker, and framed again while the item has
    // the keyboard focus.
    int current = 0;
    QColor back = QColor(255, 255, 225), line = Qt::black, ink = Qt::black;
    QFont font;

    QRect TextRect() const { return QRect(kPad, kPad, static_cast<int>(width()) - 2 * kPad, TextHeight()); }
    int TextHeight() const
    {
        // Measures the whole text, not just the part said so far, so a speak bubble keeps its size
        // while the words fill in.
        return QFontMetrics(font).boundingRect(QRect(0, 0, kMaxTextWidth, 100000), Qt::TextWordWrap, text).height();
    }
    QRect ButtonRect(int i) const
    {
        const int n = static_cast<int>(buttons.size());
        // Splits the row evenly with 6 pixels between buttons, at least 60 each. For example, a
        // width of 300 and 3 buttons give (300 - 20 - 12) / 3 = 89.
        const int w = std::max(60, (static_cast<int>(width()) - 2 * kPad - (n - 1) * 6) / std::max(1, n));
        return QRect(kPad + i * (w + 6), kPad + TextHeight() + kPad, w, kButtonHeight);
    }
    QSize Needed() const
    {
        // The text's height plus the margins, and one more button row when there are buttons. For
        // example, 30 pixels of text with buttons give 10 + 30 + 10 + 24 + 10 = 84.
        const int h = kPad + TextHeight() + kPad + (buttons.isEmpty() ? 0 : kButtonHeight + kPad);
        return QSize(kMaxTextWidth + 2 * kPad, h);
    }
    void paint(QPainter* p) override
    {
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(line);
        p->setBrush(back);
        const QRectF box = QRectF(boundingRect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // A think bubble has wider corners (18) than the others (8).
        kind == BubbleWindow::Kind::Think ? p->drawRoundedRect(box, 18, 18) : p->drawRoundedRect(box, 8, 8);
        p->setFont(font);
        p->setPen(ink);
        const QString said = shown >= 0 ? text.left(shown) : text;
        p->drawText(TextRect(), Qt::TextWordWrap, said);
        for (int i = 0; i < buttons.size(); ++i) {
            const QRect r = ButtonRect(i);
            p->setPen(line);
            p->setBrush(i == current ? back.darker(115) : back);
            p->drawRect(r);
            if (i == current && hasActiveFocus())
                p->drawRect(r.adjusted(3, 3, -3, -3));
            p->setPen(ink);
            p->drawText(r, Qt::AlignCenter, buttons[i]);
        }
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        const int n = static_cast<int>(buttons.size());
        // Without buttons the keys go to the base class, so a speak or think bubble ignores Escape
        // too.
        if (n == 0)
            return QQuickPaintedItem::keyPressEvent(e);
        switch (e->key()) {
        case Qt::Key_Left:
        case Qt::Key_Backtab:
            // Wraps around: from 0 with 3 buttons, (0 + 2) % 3 selects the last one.
            current = (current + n - 1) % n;
            update();
            break;
        case Qt::Key_Right:
        case Qt::Key_Tab:
            current = (current + 1) % n;
            update();
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // The answer counts buttons from 1.
            answer(current + 1);
            break;
        case Qt::Key_Escape:
            dismiss();
            break;
        default:
            return QQuickPaintedItem::keyPressEvent(e);
        }
        // Reached only for the keys handled above; every other key returned earlier without being
        // accepted.
        e->accept();
    }
    // Accepting the press is what routes the release to this item.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Only a release over a button answers; the return right after matters because the handler
        // may delete this object.
        for (int i = 0; i < buttons.size(); ++i)
            if (ButtonRect(i).contains(e->position().toPoint()))
                return answer(i + 1);
    }
};

} // namespace

struct BubbleWindow::Impl {
    std::unique_ptr<QQuickWindow> window;
    BubbleItem* item = nullptr;
    QRect body;
    bool shown = false;
    QColor back = QColor(255, 255, 225), line = Qt::black, text = Qt::black;
    QFont font;
};

BubbleWindow::BubbleWindow(QObject* parent) : QObject(parent), d(std::make_unique<Impl>()) {}

BubbleWindow::~BubbleWindow()
{
    // Destroyed from an answer's handler, inside the window's own key or mouse event: the
    // window goes once that is over.
    if (d->window) {
        d->window->hide();
        // Released from the unique pointer and deleted later, so the window outlives this object
        // until the event it may be handling is over.
        d->window.release()->deleteLater();
    }
}

void BubbleWindow::setLook(const QColor& back, const QColor& line, const QColor& text, const QFont& font)
{
    d->back = back;
    d->line = line;
    d->text = text;
    d->font = font;
}

// The icon is ignored here.
void BubbleWindow::show(Kind kind, const QString& text, const QStringList& buttons, int defaultButton, const QString&)
{
    // The window and item are made once, on the first show; both callbacks capture this.
    if (!d->window) {
        d->window = std::make_unique<QQuickWindow>();
        d->window->setObjectName(QStringLiteral("VelmoraHintboxBubble"));
        d->window->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        d->window->setColor(Qt::transparent);
        d->item = new BubbleItem(d->window->contentItem());
        // Hides first and then emits answered. closed follows only if the answered handler left
        // this object alive.
        d->item->answer = [this](int button) {
            d->shown = false;
            d->window->hide();
            QPointer<BubbleWindow> alive(this);
            emit answered(button);
            if (alive)
                emit closed();
        };
        d->item->dismiss = [this] { close(); };
    }
    BubbleItem* item = d->item;
    item->kind = kind;
    item->text = text;
    item->buttons = kind == Kind::Message ? buttons : QStringList();
    // Clamped into the buttons there are: a default of 5 with 2 buttons selects index 1, and with
    // no buttons it selects 0.
    item->current = std::clamp(defaultButton - 1, 0, std::max(0, static_cast<int>(item->buttons.size()) - 1));
    // A speak bubble starts empty until setShownLength; the others show all their text.
    item->shown = kind == Kind::Speak ? 0 : -1;
    item->back = d->back;
    item->line = d->line;
    item->ink = d->text;
    item->font = d->font;
    const QSize size = item->Needed();
    item->setSize(size);
    d->window->resize(size);
    // Placed after the resize, since the position depends on the window's height.
    pointAt(d->body);
    d->shown = true;
    d->window->show();
    if (kind == Kind::Message) {
        d->window->requestActivate();
        item->forceActiveFocus();
    }
    item->update();
}

void BubbleWindow::setShownLength(int count)
{
    if (d->item && d->item->kind == Kind::Speak) {
        // Negative counts become 0.
        d->item->shown = std::max(0, count);
        d->item->update();
    }
}

void BubbleWindow::pointAt(const QRect& body)
{
    d->body = body;
    if (d->window)
        d->window->setPosition(body.left(), body.top() - d->window->height() - 4);
}

void BubbleWindow::close()
{
    // Closing a hidden bubble emits nothing.
    if (!d->shown)
        return;
    d->shown = false;
    d->window->hide();
    emit closed();
}

bool BubbleWindow::isShown() const { return d->shown; }

QQuickWindow* BubbleWindow::window() const { return d->window.get(); }

} // namespace hbqml
