// SPDX-License-Identifier: MIT
#pragma once

// The controls' entries in Designer's context menu: their About box (shown as the designer's
// dlgAbout, since the control is in design mode) and a dialog for colours and styles.

#include <QtDesigner/QDesignerTaskMenuExtension>
#include <QtDesigner/QExtensionFactory>

class QAction;
class QDesignerFormEditorInterface;

namespace hbctl::designer {

class TaskMenu : public QObject, public QDesignerTaskMenuExtension {
    Q_OBJECT
    Q_INTERFACES(QDesignerTaskMenuExtension)

public:
    TaskMenu(QDesignerFormEditorInterface* core, QWidget* control, QObject* parent);

    QAction* preferredEditAction() const override;
    QList<QAction*> taskActions() const override;

private:
    QDesignerFormEditorInterface* core_;
    QWidget* control_;
    QAction* settings_;
    QAction* about_;
};

class TaskMenuFactory : public QExtensionFactory {
    Q_OBJECT

public:
    TaskMenuFactory(QDesignerFormEditorInterface* core, QExtensionManager* parent);

protected:
    QObject* createExtension(QObject* object, const QString& iid, QObject* parent) const override;

private:
    QDesignerFormEditorInterface* core_;
};

} // namespace hbctl::designer
