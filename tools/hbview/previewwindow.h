// SPDX-License-Identifier: MIT
#pragma once

// The previewer's window: the file's INFO block and problems, its animations in a list,
// and the real assistant window beside it playing the chosen one.

#include "resourcereport.h"

#include <QWidget>

class HelpAssistent;
class QListWidget;
class QPlainTextEdit;

namespace hbview {

class PreviewWindow : public QWidget {
    Q_OBJECT

public:
    explicit PreviewWindow(const QString& path, const ResourceReport& report, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    // Opens the resource file and the assistant; false (and the reason) when it cannot.
    bool Start(QString* why);
    // Plays the named animation; false when the file has none of that name.
    bool Play(const QString& name);
    HelpAssistent* Assistant() const { return assistant_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString path_;
    HelpAssistent* assistant_ = nullptr;
    QListWidget* list_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
};

} // namespace hbview
