// SPDX-License-Identifier: MIT
#include "frmaniform.h"

#include <QPainter>
#include <QPointer>
#include <QResizeEvent>

namespace hbctl {

namespace {
QPointer<frmAniForm>& Single()
{
    static QPointer<frmAniForm> instance;
    return instance;
}
} // namespace

frmAniForm::frmAniForm()
{
    setObjectName(QStringLiteral("frmAniForm"));
    setBorderStyle(BorderStyle::None);
    setShowInTaskbar(false);
    setTopMost(true);
    setDeleteOnUnload(true);
    // It only shows a picture: it must neither take the focus nor activate.
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    surface_.setForeColor(platform::Rgb(0, 0, 0));
    surface_.setFillStyle(platform::Surface::FillStyle::Transparent);
    // An unloaded window waits for its deletion in the event loop: the next zoom must not
    // be handed the one that the loop is about to free.
    connect(this, &Form::Unloaded, this, [this] {
        if (Single() == this)
            Single() = nullptr;
    });
}

frmAniForm::~frmAniForm() = default;

frmAniForm* frmAniForm::Instance()
{
    if (!Single())
        Single() = new frmAniForm();
    Single()->Load();
    return Single();
}

frmAniForm* frmAniForm::Existing() { return Single(); }

void frmAniForm::Refresh() { repaint(); }

void frmAniForm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, surface_.Image());
}

void frmAniForm::resizeEvent(QResizeEvent* event)
{
    surface_.ResizePx(event->size().width(), event->size().height());
    Form::resizeEvent(event);
}

} // namespace hbctl
