// SPDX-License-Identifier: MIT
#pragma once

// The plugin Qt Designer and QUiLoader load: the four public controls of the library.

#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>

namespace hbctl::designer {

class ControlCollection : public QObject, public QDesignerCustomWidgetCollectionInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetCollectionInterface")
    Q_INTERFACES(QDesignerCustomWidgetCollectionInterface)

public:
    explicit ControlCollection(QObject* parent = nullptr);

    QList<QDesignerCustomWidgetInterface*> customWidgets() const override { return widgets_; }

private:
    QList<QDesignerCustomWidgetInterface*> widgets_;
};

} // namespace hbctl::designer
