// SPDX-License-Identifier: MIT
#include "inspector.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QMenu>
#include <QSaveFile>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

namespace hbdemo {

namespace {

// Controls of an array carry their index: "IntMsg(1)".
QString NameOf(const QObject* object)
{
    // A control without an Index property is reported under its plain object name.
    const QVariant index = object->property("Index");
    return index.isValid() ? object->objectName() + QStringLiteral("(%1)").arg(index.toInt()) : object->objectName();
}

QJsonObject RectOf(const QRect& r)
{
    return {{QStringLiteral("x"), r.x()}, {QStringLiteral("y"), r.y()}, {QStringLiteral("w"), r.width()},
            {QStringLiteral("h"), r.height()}};
}

QJsonObject DescribeWidget(const QWidget* w)
{
    QJsonObject o;
    o.insert(QStringLiteral("name"), NameOf(w));
    o.insert(QStringLiteral("class"), QString::fromLatin1(w->metaObject()->className()));
    o.insert(QStringLiteral("visible"), w->isVisible());
    o.insert(QStringLiteral("enabled"), w->isEnabled());
    // The position is the widget's top-left corner mapped to screen coordinates, so controls of
    // different windows share one coordinate space.
    o.insert(QStringLiteral("rect"), RectOf(QRect(w->mapToGlobal(QPoint(0, 0)), w->size())));
    // Every control of the project names its text "Caption".
    const QVariant caption = w->property("Caption");
    if (caption.isValid())
        o.insert(QStringLiteral("text"), caption.toString());
    // These branches exclude one another and are checked in this order. A combo's current text
    // replaces any Caption text, and a widget of none of these types keeps only its Caption.
    if (const auto* box = qobject_cast<const QComboBox*>(w)) {
        QJsonArray items;
        for (int i = 0; i < box->count(); ++i)
            items.append(box->itemText(i));
        o.insert(QStringLiteral("items"), items);
        o.insert(QStringLiteral("current"), box->currentIndex());
        o.insert(QStringLiteral("text"), box->currentText());
    } else if (const auto* list = qobject_cast<const QListWidget*>(w)) {
        QJsonArray items;
        for (int i = 0; i < list->count(); ++i)
            items.append(list->item(i)->text());
        o.insert(QStringLiteral("items"), items);
        o.insert(QStringLiteral("current"), list->currentRow());
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        o.insert(QStringLiteral("text"), button->text());
        // For a push button that is not checkable, checked is always false.
        o.insert(QStringLiteral("checked"), button->isChecked());
    } else if (const auto* frame = qobject_cast<const QGroupBox*>(w)) {
        o.insert(QStringLiteral("text"), frame->title());
    } else if (const auto* edit = qobject_cast<const QTextEdit*>(w)) {
        o.insert(QStringLiteral("text"), edit->toPlainText());
    }
    return o;
}

QJsonObject DescribeWindow(const QWidget* window)
{
    QJsonObject o = DescribeWidget(window);
    o.insert(QStringLiteral("title"), window->windowTitle());
    o.insert(QStringLiteral("frame"), RectOf(window->frameGeometry()));
    o.insert(QStringLiteral("active"), window->isActiveWindow());
    QJsonArray controls;
    // findChildren is recursive, so controls inside frames are listed flat with their window.
    // Unnamed widgets, Qt's internal "qt_" widgets and nested windows are left out; a nested
    // window is reported as a window of its own when it is visible.
    for (const QWidget* child : window->findChildren<QWidget*>()) {
        if (child->objectName().isEmpty() || child->objectName().startsWith(QLatin1String("qt_")) || child->isWindow())
            continue;
        controls.append(DescribeWidget(child));
    }
    o.insert(QStringLiteral("controls"), controls);
    // Menus are top-level windows too. Their items are added with each entry's screen rectangle
    // and "-" for separators.
    if (const auto* menu = qobject_cast<const QMenu*>(window)) {
        QJsonArray items;
        for (QAction* action : menu->actions()) {
            const QRect r = menu->actionGeometry(action);
            items.append(QJsonObject{{QStringLiteral("text"), action->isSeparator() ? QStringLiteral("-") : action->text()},
                                     {QStringLiteral("rect"), RectOf(QRect(menu->mapToGlobal(r.topLeft()), r.size()))}});
        }
        o.insert(QStringLiteral("items"), items);
    }
    return o;
}

class Inspector : public QObject {
public:
    Inspector(const QString& path, QObject* parent) : QObject(parent), path_(path)
    {
        // A single-shot 80 ms timer, started at once, so the first snapshot is written shortly
        // after start-up.
        timer_.setSingleShot(true);
        timer_.setInterval(80);
        connect(&timer_, &QTimer::timeout, this, &Inspector::Write);
        // Installed on the application, so it sees the events of every object.
        qApp->installEventFilter(this);
        timer_.start();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Paint:
        case QEvent::EnabledChange:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
            // Only the first event of a burst starts the timer, and later ones are ignored while
            // it runs. A burst therefore yields one snapshot 80 ms after it began. Returning false
            // lets every event reach its target unchanged.
            if (watched->isWidgetType() && !timer_.isActive())
                timer_.start();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void Write()
    {
        QJsonObject state = DescribeScreen();
        const QByteArray body = QJsonDocument(state).toJson(QJsonDocument::Compact);
        // An unchanged state is not rewritten, so the file changes only when the screen
        // description does.
        if (body == last_)
            return;
        last_ = body;
        // QSaveFile writes to a temporary file and replaces the target on commit, so a reader
        // never sees a half-written snapshot. If the open fails, this snapshot is dropped.
        QSaveFile file(path_);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(body);
        file.write("\n");
        file.commit();
    }

    QString path_;
    QTimer timer_;
    QByteArray last_;
};

} // namespace

QJsonObject DescribeScreen()
{
    QJsonArray windows;
    // Only visible top-level widgets that have an object name become windows.
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->objectName().isEmpty())
            windows.append(DescribeWindow(w));
    return {{QStringLiteral("windows"), windows}};
}

void StartInspectorFromEnvironment()
{
    const QString path = qEnvironmentVariable("HBDEMO_INSPECT");
    // Nothing happens unless HBDEMO_INSPECT names an output path. The inspector is parented to the
    // application and lives as long as it does.
    if (!path.isEmpty())
        new Inspector(path, qApp);
}

} // namespace hbdemo
