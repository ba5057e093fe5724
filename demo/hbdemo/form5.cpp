// SPDX-License-Identifier: MIT
#include "form5.h"

#include "demofonts.h"

#include "controls/assistant/helpassistent.h"
#include "platform/commandbutton.h"
#include "platform/geometry.h"
#include "platform/image.h"
#include "platform/label.h"

#include <QImage>

#include <algorithm>

namespace hbdemo {

namespace {

// Margin around the content and between the text and the Ok button, in the same twips as the other
// layout constants.
constexpr int kMargin = 240;
constexpr int kGap = 180;       // between the picture and the texts
constexpr int kLineStep = 270;  // twips from one text line to the next
constexpr int kButtonWidth = 1215;
constexpr int kButtonHeight = 375;

// A value the file lacks shows as "-", like the main window's empty fields.
QString Shown(const QVariant& value) { return value.isNull() ? QStringLiteral("-") : value.toString(); }

} // namespace

Form5::Form5(HelpAssistent& assistant) : assistant_(assistant)
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Ressource-Copyright"));
    setBorderStyle(BorderStyle::FixedDialog);
    setShowInTaskbar(false);
    setFont(DialogFont());
    // Together with the palette below, this fills the dialog's background with white.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    Image1 = new platform::Image(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAccessibleName(QStringLiteral("Resource picture"));
    // The picture starts empty with zero size; OnLoad decides whether it is shown.
    platform::MoveTo(Image1, kMargin, kMargin, 0, 0);
    for (int i = 0; i < 5; ++i) {
        auto* label = new platform::Label(this);
        label->setObjectName(QStringLiteral("Label1"));
        label->setProperty("Index", i);
        label->setForeColor(0x00000000);
        // The five lines are stacked kLineStep apart, with tops at 240, 510, 780, 1050 and 1320.
        platform::MoveTo(label, kMargin, kMargin + i * kLineStep, 3000, 240);
        Label1[i] = label;
    }
    // Only the first line, the company name, is bold.
    Label1[0]->setLabelFont(DialogFont(8.25, true));
    Command1 = new platform::CommandButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setCaption(QStringLiteral("Ok"));
    connect(Command1, &platform::CommandButton::Click, this, [this] { Unload(); });
}

void Form5::OnLoad()
{
    Label1[0]->setCaption(Shown(assistant_.ResCompanyName()));
    Label1[1]->setCaption(Shown(assistant_.ResFileDescription()));
    Label1[2]->setCaption(Shown(assistant_.ResLegalCopyright()));
    Label1[3]->setCaption(Shown(assistant_.ResProductName()));
    const QVariant major = assistant_.ResVersionMajor();
    const QVariant minor = assistant_.ResVersionMinor();
    const QVariant revision = assistant_.ResVersionRevision();
    // Each part falls back to "-" on its own, so a file without a revision shows, for example,
    // "Version 1.2.-".
    Label1[4]->setCaption(QStringLiteral("Version ") + Shown(major) + QLatin1Char('.') + Shown(minor) + QLatin1Char('.') +
                          Shown(revision));
    const QImage legal = assistant_.ResLegalBitmap().value<QImage>();
    // Without a legal bitmap the picture is hidden and shrunk back to zero size, so the text
    // starts at the margin.
    Image1->setVisible(!legal.isNull());
    if (legal.isNull())
        platform::MoveTo(Image1, kMargin, kMargin, 0, 0);
    else
        Image1->setPicture(legal);

    // Example: with no picture this gives 240 + 0 + 0 = 240; with a picture 1000 wide it gives 240
    // + 1000 + 180 = 1420.
    const int textLeft = Image1->Left() + Image1->Width() + (legal.isNull() ? 0 : kGap);
    int right = textLeft;
    for (platform::Label* label : Label1) {
        label->setBackStyle(platform::Label::BackStyle::Transparent);
        label->setAutoSize(true);
        label->setLeft(textLeft);
        // right ends up as the largest right edge among the auto-sized labels.
        right = std::max(right, label->Left() + label->Width());
    }
    const int textBottom = Label1[4]->Top() + Label1[4]->Height();
    const int bottom = std::max(textBottom, Image1->Top() + Image1->Height());
    // The window is at least wide enough for the button with a margin on each side: 240 + 1215 +
    // 240 = 1695. The Ok button is right-aligned below whichever of the text and the picture ends
    // lower.
    const int width = std::max(right + kMargin, kMargin + kButtonWidth + kMargin);
    platform::MoveTo(Command1, width - kMargin - kButtonWidth, bottom + kMargin, kButtonWidth, kButtonHeight);
    // A previous load's setFixedSize pinned both the minimum and the maximum size. Both are
    // released before resizing; otherwise the new size could not take effect.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    platform::MoveTo(this, Left(), Top(), width, bottom + 2 * kMargin + kButtonHeight);
    // A fixed dialog: the window manager offers no resizing or maximizing.
    setFixedSize(size());
    // CentreWindows is called only after the final size has been set.
    assistant_.CentreWindows(this);
}

} // namespace hbdemo
