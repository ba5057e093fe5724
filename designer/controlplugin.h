// SPDX-License-Identifier: MIT
#pragma once

// One control in Designer's widget box. Created inside Designer (initialized with its core)
// a control is in design mode; created by a form loader at run time it is not.

#include <QtUiPlugin/QDesignerCustomWidgetInterface>

namespace hbctl::designer {

class ControlPlugin : public QObject, public QDesignerCustomWidgetInterface {
    Q_OBJECT
    Q_INTERFACES(QDesignerCustomWidgetInterface)

public:
    // className: "HelpAssistent", "HelpBubble", "HelpButton" or "HelpLabel".
    ControlPlugin(const QString& className, QObject* parent = nullptr);

    QString name() const override { return className_; }
    QString group() const override;
    QString toolTip() const override;
    QString whatsThis() const override;
    QString includeFile() const override;
    QIcon icon() const override;
    bool isContainer() const override;
    QString domXml() const override;
    QWidget* createWidget(QWidget* parent) override;
    bool isInitialized() const override { return core_ != nullptr; }
    void initialize(QDesignerFormEditorInterface* core) override;

private:
    QString className_;
    QDesignerFormEditorInterface* core_ = nullptr;
};

} // namespace hbctl::designer
