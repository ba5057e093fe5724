// SPDX-License-Identifier: MIT
#include "bubblewindow.h"

#include "bubbleitems.h"
#include "bubblelayout.h"

#include <QBitmap>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegion>
#include <QScreen>
#include <QSurfaceFormat>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>

// The module's type registration; referring to it keeps it in a program that links the
// static library.
void qml_register_types_VelmoraHintbox_Bubbles();

namespace hbqml {

namespace {

QString IconFile(const QString& icon)
{
    static const std::pair<const char*, int> icons[] = {
        {"critical", 600}, {"exclamation", 601}, {"information", 602}, {"question", 603}};
    for (const auto& [name, id] : icons)
        if (icon.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return QStringLiteral("qrc:/hbqml/art/icon%1.ico").arg(id);
    return QString();
}

QRect ScreenArea(const QRect& body)
{
    const QScreen* screen = body.isValid() ? QGuiApplication::screenAt(body.center()) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
}

// The outline's pixels, line included, as the window's shape.
QRegion MaskOf(const QPainterPath& outline, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::black);
    p.drawPath(outline);
    p.end();
    return QRegion(QBitmap::fromImage(image.createAlphaMask()));
}

} // namespace

// Hands the bubble's answer signal, a QML one, to the window.
class AnswerRelay : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    std::function<void(int)> deliver;

public slots:
    void relay(int button)
    {
        if (deliver)
            deliver(button);
    }
};

struct BubbleWindow::Impl {
    BubbleWindow* q = nullptr;
    // The window is destroyed before the engine whose items it shows.
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    QPointer<QQuickItem> root;

    Kind kind = Kind::Speak;
    QString text;
    int shownLength = -1;
    QColor back{255, 255, 192}, line{Qt::black}, textColour{Qt::black};
    QFont font = QGuiApplication::font();
    QRect body;
    bool shown = false;
    bool mirrored = false;
    bool configuring = false; // one layout after all the settings, not one per setting
    // Counts the bubbles shown, so that an answer given to one never reaches the next.
    quint64 generation = 0;

    bool Make();
    void Configure(const QStringList& buttons, int defaultButton, const QString& icon);
    void Relayout();
    void Answer(quint64 forGeneration, int button);
};

bool BubbleWindow::Impl::Make()
{
    if (root)
        return true;
    static const bool registered = (qml_register_types_VelmoraHintbox_Bubbles(), true);
    Q_UNUSED(registered);
    engine = std::make_unique<QQmlEngine>();
    engine->addImportPath(QStringLiteral("qrc:/hbqml"));
    QQmlComponent component(engine.get(), QUrl(QStringLiteral("qrc:/hbqml/VelmoraHintbox/Bubbles/Bubble.qml")));
    QObject* made = component.create();
    auto* item = qobject_cast<QQuickItem*>(made);
    if (!item) {
        qWarning("hbqml: the bubble could not be made: %s", qPrintable(component.errorString()));
        delete made;
        engine.reset();
        return false;
    }
    window = std::make_unique<QQuickWindow>();
    // See-through around the outline where a compositor blends windows.
    QSurfaceFormat format = window->format();
    format.setAlphaBufferSize(8);
    window->setFormat(format);
    window->setColor(Qt::transparent);
    window->setTitle(QStringLiteral("Bubble"));
    item->setParentItem(window->contentItem());
    item->setParent(window.get());
    root = item;
    const auto relayout = [this] { Relayout(); };
    QObject::connect(item, &QQuickItem::implicitWidthChanged, q, relayout);
    QObject::connect(item, &QQuickItem::implicitHeightChanged, q, relayout);
    // From inside QML only the answer is noted; it is given from the event loop, where a
    // handler may delete this object together with the engine.
    auto* relay = new AnswerRelay(item);
    relay->deliver = [this](int button) {
        const quint64 forGeneration = generation;
        QTimer::singleShot(0, q, [this, forGeneration, button] { Answer(forGeneration, button); });
    };
    QObject::connect(item, SIGNAL(answer(int)), relay, SLOT(relay(int)));
    return true;
}

void BubbleWindow::Impl::Configure(const QStringList& buttons, int defaultButton, const QString& icon)
{
    mirrored = IsMirrored(text);
    QStringList given, captions, keys;
    if (kind == Kind::Message)
        for (const QString& c : buttons.mid(0, messagelook::kMaxButtons)) {
            given << c;
            captions << BareCaption(c);
            keys << AccessKey(c);
        }
    // A message with no button could never be answered.
    if (kind == Kind::Message && captions.isEmpty()) {
        captions << QCoreApplication::translate("HelpAssistent", "Ok");
        given << captions.constLast();
    }
    const QFontMetricsF fm(font);
    double widest = 0;
    for (const QString& c : captions)
        widest = std::max(widest, fm.horizontalAdvance(c));
    const QRect area = ScreenArea(body);
    // The row of buttons stays narrower than the screen: long captions end in an ellipsis.
    const int places = std::max(3, static_cast<int>(captions.size()));
    const double room = (area.width() - 2.0 * messagelook::kRadius - messagelook::kIconSize - messagelook::kGap - 23 -
                         3.0 * places) / places - 2.0 * messagelook::kButtonBall;
    widest = std::min(widest, std::max(10.0, room));
    // Elided here, not by the text item: an elided styled text loses an underline.
    QStringList markups;
    for (int i = 0; i < captions.size(); ++i) {
        qsizetype keep = -1;
        if (fm.horizontalAdvance(captions[i]) > widest) {
            const QString elided = fm.elidedText(captions[i], Qt::ElideRight, widest);
            keep = elided.endsWith(QChar(0x2026)) ? elided.size() - 1 : elided.size();
        }
        markups << CaptionMarkup(given[i], keep);
    }
    // Buttons, line and margins below the text; the text gets the rest of the screen.
    const int fixed = 2 * messagelook::kRadius + messagelook::kPointer + 3 * messagelook::kGap + messagelook::kButtonHeight + 8;
    const int lines = std::max(1, static_cast<int>((area.height() - fixed) / std::max(1.0, fm.lineSpacing())));

    root->setProperty("kind", static_cast<int>(kind));
    root->setProperty("font", font);
    root->setProperty("backColor", back);
    root->setProperty("lineColor", line);
    root->setProperty("textColor", textColour);
    root->setProperty("mirrored", mirrored);
    root->setProperty("maxTextWidth", std::max(messagelook::kMinTextWidth, area.width() / 3));
    root->setProperty("maxLines", lines);
    root->setProperty("captionWidth", std::ceil(widest));
    root->setProperty("captionMarkups", markups);
    root->setProperty("buttons", captions);
    root->setProperty("accessKeys", keys);
    root->setProperty("defaultButton", std::clamp(defaultButton, 1, std::max(1, static_cast<int>(captions.size()))));
    root->setProperty("escapeButton", kind == Kind::Message ? EscapeButton(captions) : 0);
    root->setProperty("iconSource", kind == Kind::Speak ? QString() : IconFile(icon));
    root->setProperty("text", kind == Kind::Speak ? ShownWords(text, shownLength)
                                                  : text.left(messagelook::kMaxText));
}

void BubbleWindow::Impl::Relayout()
{
    if (!root || !window || configuring)
        return;
    const QSize size(std::max(1, static_cast<int>(std::ceil(root->implicitWidth()))),
                     std::max(1, static_cast<int>(std::ceil(root->implicitHeight()))));
    const QRect area = ScreenArea(body);
    const Placement p = kind == Kind::Speak ? PlaceWordBubble(size, body, area, mirrored)
                                            : PlacePointerBubble(size, body, area, mirrored);
    root->setProperty("below", p.below);
    root->setProperty("pointerRight", p.pointerRight);
    root->setProperty("tipX", p.tipX);
    root->setSize(size);
    window->setGeometry(QRect(p.topLeft, size));
    // Shaped, so that nothing of a box shows on a desktop without a compositor either.
    // (The offscreen platform has no shapes.)
    auto* shape = root->findChild<BubbleBody*>(QStringLiteral("body"));
    if (shape && QGuiApplication::platformName() != QLatin1String("offscreen"))
        window->setMask(MaskOf(shape->Outline(), size));
}

void BubbleWindow::Impl::Answer(quint64 forGeneration, int button)
{
    if (!shown || forGeneration != generation || kind != Kind::Message)
        return;
    shown = false;
    window->hide();
    QPointer<BubbleWindow> self(q);
    emit q->answered(button);
    // A handler that showed the next bubble already has it up: that one has not closed.
    if (self && generation == forGeneration)
        emit q->closed();
}

BubbleWindow::BubbleWindow(QObject* parent) : QObject(parent), d(std::make_unique<Impl>())
{
    d->q = this;
}

BubbleWindow::~BubbleWindow()
{
    if (d->window)
        d->window->hide();
    d->window.reset();
    d->engine.reset();
}

void BubbleWindow::setLook(const QColor& back, const QColor& line, const QColor& text, const QFont& font)
{
    d->back = back;
    d->line = line;
    d->textColour = text;
    d->font = font;
    if (d->root) {
        d->root->setProperty("backColor", back);
        d->root->setProperty("lineColor", line);
        d->root->setProperty("textColor", text);
        d->root->setProperty("font", font);
    }
}

void BubbleWindow::show(Kind kind, const QString& text, const QStringList& buttons, int defaultButton,
                        const QString& icon)
{
    if (!d->Make())
        return;
    ++d->generation;
    const bool asks = kind == Kind::Message;
    if (d->shown && d->kind != kind)
        d->window->hide(); // its flags change with the kind
    d->kind = kind;
    d->text = text;
    d->shownLength = -1;
    Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    // What the character says never takes the focus or the mouse from the host.
    flags |= asks ? Qt::Tool : (Qt::ToolTip | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
    if (d->window->flags() != flags)
        d->window->setFlags(flags);
    d->configuring = true;
    d->Configure(buttons, defaultButton, icon);
    d->configuring = false;
    d->Relayout();
    d->shown = true;
    QPointer<BubbleWindow> self(this);
    d->window->show();
    if (!self)
        return;
    if (asks) {
        d->window->requestActivate();
        QMetaObject::invokeMethod(d->root, "focusDefault");
    }
}

void BubbleWindow::setShownLength(int count)
{
    d->shownLength = std::max(0, count);
    if (d->root && d->kind == Kind::Speak)
        d->root->setProperty("text", ShownWords(d->text, d->shownLength));
}

void BubbleWindow::pointAt(const QRect& body)
{
    d->body = body;
    d->Relayout();
}

void BubbleWindow::close()
{
    if (!d->shown)
        return;
    d->shown = false;
    ++d->generation;
    d->window->hide();
    emit closed();
}

bool BubbleWindow::isShown() const { return d->shown; }

QQuickWindow* BubbleWindow::window() const { return d->window.get(); }

} // namespace hbqml

#include "bubblewindow.moc"
