// SPDX-License-Identifier: MIT
#include "aboutbox.h"

#include "controls/version.h"
#include "controls/common/funktionen.h"
#include "platform/commandbutton.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/screen.h"
#include "platform/usermode.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace hbctl {

QImage LibraryIcon()
{
    // A speech bubble with a small glossy face: the assistant and its bubble in one.
    QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
    // The new image's pixels are undefined, so the corners outside the bubble must be made
    // transparent.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath bubble;
    // The 1.5 inset leaves room for half of the 1.5-wide pen on every side of the 32-pixel image.
    bubble.addRoundedRect(QRectF(1.5, 1.5, 29, 21), 6, 6);
    QPainterPath tail;
    tail.moveTo(8, 21);
    tail.lineTo(6, 30);
    tail.lineTo(15, 21);
    tail.closeSubpath();
    p.setPen(QPen(QColor(30, 60, 120), 1.5));
    p.setBrush(QColor(255, 255, 192));
    // The united path is stroked as one outline, so no seam shows where the tail joins the bubble.
    p.drawPath(bubble.united(tail));
    // The gradient's centre (14, 9) sits above and left of the face's centre (16, 11), which puts
    // the highlight off-centre.
    QRadialGradient ball(QPointF(14, 9), 9);
    ball.setColorAt(0, QColor(170, 210, 255));
    ball.setColorAt(1, QColor(30, 90, 200));
    p.setPen(Qt::NoPen);
    p.setBrush(ball);
    p.drawEllipse(QRectF(9, 4, 14, 14));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(12.5, 9, 2.5, 3));
    p.drawEllipse(QRectF(17, 9, 2.5, 3));
    p.setPen(QPen(Qt::white, 1.2));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree: the arc runs from 200° to 340°, the lower part of the
    // ellipse, a smile.
    p.drawArc(QRectF(12.5, 10, 7, 5), 200 * 16, 140 * 16);
    return img;
}

QString AboutDialog::WebLink()
{
    return QString::fromLatin1(maker::kWebsite);
}

QString AboutDialog::MailLink()
{
    // A mail link is "mailto:" and the address; a "//" after the colon would become part of
    // the address for mail programs that follow the URI rules.
    return QStringLiteral("mailto:") + QString::fromLatin1(maker::kMail);
}

AboutDialog::AboutDialog(bool designer, QWidget* parent) : platform::Form(parent)
{
    setBorderStyle(BorderStyle::FixedDialog);
    setShowInTaskbar(false);
    setWindowTitle(tr("About"));
    setWindowIcon(QIcon(QPixmap::fromImage(LibraryIcon())));
    setDeleteOnUnload(true);
    Build(designer);
}

namespace {

platform::Label* MakeLabel(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                           int height)
{
    auto* l = new platform::Label(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setBackStyle(platform::Label::BackStyle::Transparent);
    l->setCaption(caption);
    // A positive width fixes the label's box; the contact lines pass 0 and size themselves to
    // their captions.
    if (width > 0)
        l->Move(left, top, width, height);
    else {
        l->Move(left, top);
        l->setAutoSize(true);
    }
    return l;
}

} // namespace

void AboutDialog::Build(bool designer)
{
    // Client sizes and item places in twips; the designer dialog is larger and puts the
    // storage lines under the version and the contact lines at the bottom.
    const int clientW = designer ? 7455 : 5745;
    const int clientH = designer ? 3465 : 2430;
    // The fixed size keeps the fixed dialog from being resized; twips become pixels at the
    // screen's scale.
    setFixedSize(platform::Screen::ToPixelsX(clientW), platform::Screen::ToPixelsY(clientH));

    auto* image = new platform::Image(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->Move(75, 180, 480, 480);
    image->setPicture(LibraryIcon());

    const int labelW = designer ? 5000 : 3525;
    auto* product = MakeLabel(this, "Label1_0", QStringLiteral("Velmora Hintbox"), 675, 180, labelW, 240);
    QFont bold = product->font();
    bold.setBold(true);
    product->setFont(bold);
    MakeLabel(this, "Label1_1", QString::fromUtf8(maker::kRights), 660, 390, labelW, 240);
    // Ver is kept as a member because OnLoad appends the version to this caption.
    Ver = MakeLabel(this, "Ver", tr("Version "), 660, 585, labelW, 240);
    const int storageTop = designer ? 885 : 930;
    MakeLabel(this, "Label2", tr("Storage-Interface: ") + QString::fromLatin1(maker::kStorageFile), 660,
              storageTop, designer ? 6500 : 4800, 210);
    MakeLabel(this, "Label3", QString::fromLatin1(maker::kStorageCredit), 660, storageTop + 210,
              designer ? 6500 : 4905, 270);

    const int contactTop = designer ? 2460 : 1515;
    MakeLabel(this, "Label4", tr("Contact:"), 660, contactTop, 0, 0);

    QFont linkFont(QStringLiteral("MS Sans Serif"));
    linkFont.setPointSizeF(8.25);
    linkFont.setUnderline(true);
    auto makeLink = [&](const char* name, const QString& text, int top, const QString& tip) {
        platform::Label* l = MakeLabel(this, name, text, 660, top, 0, 0);
        l->setFont(linkFont);
        // In the 0x00BBGGRR colour value this is pure blue, the usual link colour.
        l->setForeColor(0xFF0000u);
        l->setToolTip(tip);
        return l;
    };
    // The links stand 225 twips apart under "Contact:"; in the run-time dialog, 1515 gives 1740
    // and 1965.
    http = makeLink("http", QString::fromLatin1(maker::kWebsite), contactTop + 225, tr("Goto Website"));
    Mail = makeLink("Mail", QString::fromLatin1(maker::kMail), contactTop + 450, tr("Mail to Velmora"));
    // A click opens the same text WebLink and MailLink return, so the shown and opened link agree.
    connect(http, &platform::Control::Click, this, [this] { OpenLink(this, WebLink()); });
    connect(Mail, &platform::Control::Click, this, [this] { OpenLink(this, MailLink()); });

    Command1 = new platform::CommandButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setCaption(tr("OK"));
    Command1->Move(designer ? 6180 : 4470, designer ? 2925 : 1890, 1005, 315);
    // OK just unloads the form; Enter and Esc reach here through keyPressEvent.
    connect(Command1, &platform::Control::Click, this, [this] { Unload(); });
}

void AboutDialog::OnLoad()
{
    // The design text, a blank, and the version.
    Ver->setCaption(Ver->Caption() + QLatin1Char(' ') + QString::fromLatin1(HbctlVersion()));
    // The links show the pointing hand over them.
    http->setCursor(Qt::PointingHandCursor);
    Mail->setCursor(Qt::PointingHandCursor);
    // Centred only now, once the fixed size is set, so the centre is computed from the final size.
    CentreForm(this);
    Command1->setFocus();
}

void AboutDialog::keyPressEvent(QKeyEvent* event)
{
    // OK is both the default and the cancel button.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // Emitting Click runs the same handler as a mouse click on OK.
        emit Command1->Click();
        return;
    default:
        // Any other key keeps the form's usual handling.
        platform::Form::keyPressEvent(event);
    }
}

dlgAboutrun::dlgAboutrun(QWidget* parent) : AboutDialog(false, parent)
{
    setObjectName(QStringLiteral("dlgAboutrun"));
}

dlgAbout::dlgAbout(QWidget* parent) : AboutDialog(true, parent)
{
    setObjectName(QStringLiteral("dlgAbout"));
}

void ShowAboutBox(const QWidget* control)
{
    AboutDialog* dialog = nullptr;
    // UserMode picks the smaller run-time dialog for a running program and the larger one inside a
    // designer.
    if (platform::UserMode(control))
        dialog = new dlgAboutrun;
    else
        dialog = new dlgAbout;
    // The guard goes null if the dialog was deleted while it was shown, so only a live dialog is
    // unloaded and deleted.
    QPointer<AboutDialog> guard(dialog);
    dialog->ShowModal();
    // Closed by OK, Enter, Esc or the close box: the next call builds a fresh dialog.
    if (guard) {
        // Unload only when still loaded, so a dialog already closed is not unloaded twice.
        if (guard->IsLoaded())
            guard->Unload();
        delete guard.data();
    }
}

} // namespace hbctl
