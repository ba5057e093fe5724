// SPDX-License-Identifier: MIT
#include "form.h"

#include "accessible.h"
#include "events.h"
#include "geometry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHash>
#include <QWindow>

namespace platform {

namespace {

// Loaded forms in load order. Entries read null once a form is deleted, so readers check them.
QList<QPointer<Form>>& Registry()
{
    static QList<QPointer<Form>> forms;
    return forms;
}

// Owners set through SetOwner; a window that never had one is owned by its parent.
QHash<const QWidget*, QPointer<QWidget>>& Owners()
{
    // The values are guarded pointers, so a deleted owner reads as null rather than dangling.
    static QHash<const QWidget*, QPointer<QWidget>> owners;
    return owners;
}

} // namespace

Form::Form(QWidget* parent) : QWidget(parent, Qt::Window)
{
    a11y::Install();
    // Closing a form does not count toward quitting the application on its last window. ApplyFlags
    // then sets the window flags from the default style.
    setAttribute(Qt::WA_QuitOnClose, false);
    ApplyFlags();
}

Form::~Form()
{
    // Removes itself even when the form was never unloaded.
    Registry().removeAll(QPointer<Form>(this));
}

// Calling Load twice does nothing. The form is registered before OnLoad, so handlers find it in
// Forms. The guarded pointer skips Loaded if OnLoad deleted the form.
void Form::Load()
{
    if (loaded_)
        return;
    loaded_ = true;
    Registry().append(this);
    QPointer<Form> self(this);
    OnLoad();
    if (self)
        emit Loaded();
}

// Not loaded gives true. A nested call while already unloading, such as a close during OnUnload,
// gives false. Both OnUnload and Unloading handlers may set cancel; the signal is not raised once
// OnUnload has cancelled.
bool Form::Unload()
{
    if (!loaded_)
        return true;
    if (unloading_)
        return false;
    unloading_ = true;
    QPointer<Form> self(this);
    bool cancel = false;
    OnUnload(cancel);
    if (self && !cancel)
        emit Unloading(cancel);
    // A form deleted by a handler counts as unloaded.
    if (!self)
        return true;
    unloading_ = false;
    if (cancel)
        return false;

    // Hiding the form and clearing loaded_ ends a ShowModal wait on it.
    hide();
    setWindowModality(Qt::NonModal);
    loaded_ = false;
    Registry().removeAll(QPointer<Form>(this));
    emit Unloaded();
    // Deletion is deferred, so Unloaded handlers and the caller finish first. self is checked
    // again because a handler may have deleted the form.
    if (self && deleteOnUnload_)
        deleteLater();
    return true;
}

void Form::setVisible(bool visible)
{
    // Showing an unloaded form loads it first, even when the show comes through Qt's show().
    if (visible && !loaded_)
        Load();
    QWidget::setVisible(visible);
}

void Form::Show()
{
    Load();
    setWindowModality(Qt::NonModal);
    setVisible(true);
}

// Blocks and processes events until the form is hidden, unloaded or deleted. If it still exists,
// it becomes non-modal again.
void Form::ShowModal()
{
    Load();
    setWindowModality(Qt::ApplicationModal);
    setVisible(true);
    QPointer<Form> self(this);
    WaitUntil([&] { return !self || !self->isVisible() || !self->loaded_; });
    if (self)
        setWindowModality(Qt::NonModal);
}

int Form::Left() const { return LeftOf(this); }
int Form::Top() const { return TopOf(this); }
int Form::Width() const { return WidthOf(this); }
int Form::Height() const { return HeightOf(this); }
void Form::setLeft(double twips) { SetLeft(this, twips); }
void Form::setTop(double twips) { SetTop(this, twips); }
void Form::setWidth(double twips) { SetWidth(this, twips); }
void Form::setHeight(double twips) { SetHeight(this, twips); }
void Form::Move(double left, double top, double width, double height) { MoveTo(this, left, top, width, height); }

void Form::setBorderStyle(BorderStyle style)
{
    border_ = style;
    ApplyFlags();
}

void Form::setShowInTaskbar(bool show)
{
    showInTaskbar_ = show;
    ApplyFlags();
}

void Form::setTopMost(bool on)
{
    topMost_ = on;
    ApplyFlags();
}

// The base flag is Window when the form is shown in the taskbar, and Tool otherwise. The fixed
// styles keep only a title and a close button, with a fixed-size hint; Sizable keeps the defaults.
// Unchanged flags return early, which avoids a hide and reshow.
void Form::ApplyFlags()
{
    const bool wasVisible = isVisible();
    Qt::WindowFlags f = showInTaskbar_ ? Qt::Window : Qt::Tool;
    switch (border_) {
    case BorderStyle::None:
        f |= Qt::FramelessWindowHint;
        break;
    case BorderStyle::FixedSingle:
    case BorderStyle::FixedDialog:
    case BorderStyle::FixedToolWindow:
        f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
        break;
    case BorderStyle::Sizable:
        break;
    }
    if (topMost_)
        f |= Qt::WindowStaysOnTopHint;
    if (f == windowFlags())
        return;
    // Changing the flags of a shown window hides it; bring it back as it was.
    setWindowFlags(f);
    if (wasVisible)
        QWidget::setVisible(true);
}

void Form::closeEvent(QCloseEvent* event)
{
    // The window system's close button is an unload request that handlers may refuse; a
    // form that is unloading already is going anyway (the application may be quitting).
    if (!loaded_ || unloading_ || Unload())
        event->accept();
    else
        event->ignore();
}

void Form::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
}

// Activation runs OnActivate, then Activated. If either deletes the form, the event is not passed
// on to QWidget. Deactivation only raises Deactivated.
bool Form::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        QPointer<Form> self(this);
        OnActivate();
        if (self)
            emit Activated();
        if (!self)
            return true;
    } else if (event->type() == QEvent::WindowDeactivate) {
        emit Deactivated();
    }
    return QWidget::event(event);
}

// Loaded forms in registry order, skipping deleted entries.
QList<Form*> Forms::All()
{
    QList<Form*> out;
    for (const auto& f : Registry())
        if (f && f->IsLoaded())
            out.append(f.data());
    return out;
}

// Compares pointers only. The result is false for null and for forms that are unregistered or
// unloaded.
bool Forms::Contains(const QObject* form)
{
    if (!form)
        return false;
    for (const auto& f : Registry())
        if (f.data() == form && f->IsLoaded())
            return true;
    return false;
}

int Forms::Count() { return static_cast<int>(All().size()); }

// An owner set through SetOwner wins, even when it is null or since deleted. Otherwise the owner
// is the top-level window of the parent.
QWidget* OwnerOf(const QWidget* window)
{
    if (!window)
        return nullptr;
    const auto it = Owners().constFind(window);
    if (it != Owners().constEnd())
        return it->data();
    QWidget* parent = window->parentWidget();
    return parent ? parent->window() : nullptr;
}

QWidget* SetOwner(QWidget* window, QWidget* owner)
{
    if (!window)
        return nullptr;
    // Returns the owner the window had before this call.
    QWidget* previous = OwnerOf(window);
    // The cleanup is connected only the first time, so each window removes its entry once. The
    // captured pointer is used only as the key.
    if (!Owners().contains(window))
        QObject::connect(window, &QObject::destroyed, [window] { Owners().remove(window); });
    Owners().insert(window, owner);
    // A transient parent keeps the window above its owner without re-parenting it
    // (which would hide it).
    window->winId();
    if (QWindow* handle = window->windowHandle()) {
        QWindow* ownerHandle = nullptr;
        if (owner) {
            owner->window()->winId();
            ownerHandle = owner->window()->windowHandle();
        }
        // A null owner clears the transient parent.
        handle->setTransientParent(ownerHandle);
    }
    return previous;
}

} // namespace platform
