// SPDX-License-Identifier: MIT
#include "taskmenu.h"

#include "designsupport.h"
#include "settingsdialog.h"

#include <QAction>
#include <QWidget>

namespace hbctl::designer {

TaskMenu::TaskMenu(QDesignerFormEditorInterface* core, QWidget* control, QObject* parent)
    : QObject(parent), core_(core), control_(control)
{
    settings_ = new QAction(tr("Colours and Styles..."), this);
    connect(settings_, &QAction::triggered, this, [this] {
        // The dialog is modal and lives on the stack, parented to the control's window; it applies
        // its own changes when OK is pressed.
        SettingsDialog dialog(core_, control_, control_->window());
        dialog.exec();
    });
    about_ = new QAction(tr("About Velmora Hintbox..."), this);
    // The call is made by name through the meta-object, so a control without an invokable
    // ShowAboutBox makes the action do nothing.
    connect(about_, &QAction::triggered, this, [this] {
        // Modal: returns when the dialog has closed.
        QMetaObject::invokeMethod(control_, "ShowAboutBox");
    });
}

// Designer runs this action on a double-click of the control.
QAction* TaskMenu::preferredEditAction() const { return settings_; }

QList<QAction*> TaskMenu::taskActions() const { return {settings_, about_}; }

TaskMenuFactory::TaskMenuFactory(QDesignerFormEditorInterface* core, QExtensionManager* parent)
    : QExtensionFactory(parent), core_(core)
{
}

QObject* TaskMenuFactory::createExtension(QObject* object, const QString& iid, QObject* parent) const
{
    // Only task-menu requests for the public controls get an extension; for any other object
    // Designer gets null.
    if (iid != Q_TYPEID(QDesignerTaskMenuExtension) || !IsControl(object))
        return nullptr;
    // IsControl has already matched the object, so it is taken as a widget here.
    return new TaskMenu(core_, static_cast<QWidget*>(object), parent);
}

} // namespace hbctl::designer
