// SPDX-License-Identifier: MIT
#include "previewwindow.h"

#include "controls/assistant/helpassistent.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace hbview {

// Builds the whole form from a report that has already been made, so the list holds exactly the
// animations the check found, in the order it found them; the assistant control is created here
// but opens nothing until Start is called.
PreviewWindow::PreviewWindow(const QString& path, const ResourceReport& report, QWidget* parent)
    : QWidget(parent), path_(path)
{
    setWindowTitle(QStringLiteral("hbview - %1").arg(QFileInfo(path).fileName()));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Animations (double-click to play):"), this));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("Animations"));
    for (const AnimationEntry& a : report.animations)
        list_->addItem(a.name);
    left->addWidget(list_);
    auto* play = new QPushButton(QStringLiteral("&Play"), this);
    auto* stop = new QPushButton(QStringLiteral("&Stop sound"), this);
    left->addWidget(play);
    left->addWidget(stop);
    layout->addLayout(left, 1);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("Report"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The pane shows the full report, problems and notes alike, whatever --quiet said for the
    // terminal.
    text_->setPlainText(FormatReport(path, report));
    layout->addWidget(text_, 2);
    // The control sits on this form as on any host's; the character appears in its own window.
    assistant_ = new HelpAssistent(this);
    assistant_->setObjectName(QStringLiteral("HelpAssistent1"));
    assistant_->setAssistTitle(QFileInfo(path).completeBaseName());
    // Only its window is of interest here, not the control's own picture on the form.
    assistant_->hide();
    resize(640, 360);

    // Both a double-click (itemActivated) and the Play button act on the current row; with no
    // current item nothing is played.
    auto playSelected = [this] {
        if (const QListWidgetItem* item = list_->currentItem())
            Play(item->text());
    };
    connect(list_, &QListWidget::itemActivated, this, playSelected);
    connect(play, &QPushButton::clicked, this, playSelected);
    connect(stop, &QPushButton::clicked, assistant_, [this] { assistant_->StopSound(); });
}

PreviewWindow::~PreviewWindow() = default;

// Call once after construction and before Play: the resource is opened first, then the form is
// shown so that its frame geometry is real, and only then is the assistant window placed beside
// it.
bool PreviewWindow::Start(QString* why)
{
    if (!assistant_->OpenResource(path_)) {
        if (why)
            *why = assistant_->ResourceError();
        return false;
    }
    move(screen()->availableGeometry().topLeft() + QPoint(40, 40));
    show();
    // Positions are twips (1440 per inch): the assistant stands at the window's right edge.
    const double twipsPerPixel = 1440.0 / logicalDpiX();
    const int right = static_cast<int>((frameGeometry().right() + 10) * twipsPerPixel);
    const int top = static_cast<int>(frameGeometry().top() * twipsPerPixel);
    if (!assistant_->AssistOpen(this, right, top)) {
        if (why)
            *why = QStringLiteral("the assistant window did not open");
        return false;
    }
    // A current row gives the Play button something to act on straight away.
    if (list_->count() > 0)
        list_->setCurrentRow(0);
    return true;
}

bool PreviewWindow::Play(const QString& name)
{
    // MatchFixedString compares without regard to case, so "idle1" selects "Idle1" in the list;
    // the selection is only for show, and the result comes from ShowAnimation alone, given the
    // name as typed.
    const QList<QListWidgetItem*> found = list_->findItems(name, Qt::MatchFixedString);
    if (!found.isEmpty())
        list_->setCurrentItem(found.first());
    return assistant_->ShowAnimation(name);
}

void PreviewWindow::closeEvent(QCloseEvent* event)
{
    // The sound is stopped, the assistant window destroyed and the resource closed, in that order,
    // before the close is accepted.
    assistant_->StopSound();
    assistant_->AssistDestroy();
    assistant_->CloseResource();
    event->accept();
}

} // namespace hbview
