// SPDX-License-Identifier: MIT
#pragma once

// The About box that all four public controls show: product, rights, version, the
// storage credit and links to the maker. dlgAboutrun is shown to a running program,
// dlgAbout inside a designer; both carry the same contents.

#include "platform/form.h"

#include <QImage>

namespace platform {
class CommandButton;
class Image;
class Label;
} // namespace platform

namespace hbctl {

namespace maker {
inline constexpr const char* kRights = "\xC2\xA9 2026 Velmora Software";
inline constexpr const char* kStorageFile = "libhbctl.so.1";
inline constexpr const char* kStorageCredit = "Compound files by the Velmora Hintbox team";
inline constexpr const char* kWebsite = "https://www.velmora.example/hintbox";
inline constexpr const char* kMail = "hintbox@velmora.example";
} // namespace maker

// The library's icon: the picture the About box and the assistant control show.
QImage LibraryIcon();

class AboutDialog : public platform::Form {
    Q_OBJECT

public:
    // The maker's links, as the labels open them.
    static QString WebLink();
    static QString MailLink();

    platform::Label* Ver = nullptr;
    platform::Label* http = nullptr;
    platform::Label* Mail = nullptr;
    platform::CommandButton* Command1 = nullptr;

protected:
    // Builds the items; the larger designer dialog places them differently.
    AboutDialog(bool designer, QWidget* parent);
    void OnLoad() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Build(bool designer);
};

class dlgAboutrun : public AboutDialog {
    Q_OBJECT
public:
    explicit dlgAboutrun(QWidget* parent = nullptr);
};

class dlgAbout : public AboutDialog {
    Q_OBJECT
public:
    explicit dlgAbout(QWidget* parent = nullptr);
};

// Shows the About box modally for a control: dlgAboutrun at run time, dlgAbout in a
// designer. Returns when the dialog has closed; every call builds a fresh dialog.
void ShowAboutBox(const QWidget* control);

} // namespace hbctl
