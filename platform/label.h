// SPDX-License-Identifier: MIT
#pragma once

// A label: text with CR, LF or CR LF line breaks, optionally sizing itself to its text,
// on a transparent or opaque background.

#include "colour.h"
#include "control.h"

namespace platform {

class Label : public Control {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)

public:
    enum class BackStyle { Transparent = 0, Opaque = 1 };
    enum class Alignment { Left = 0, Right = 1, Center = 2 };

    explicit Label(QWidget* parent = nullptr);

    const QString& Caption() const { return caption_; }
    void setCaption(const QString& caption);
    // Sizes the label to its text now and whenever text or font change.
    bool AutoSize() const { return autoSize_; }
    void setAutoSize(bool on);
    // Breaks lines at word boundaries to the label's width (with AutoSize: grows downwards).
    bool WordWrap() const { return wordWrap_; }
    void setWordWrap(bool on);
    BackStyle backStyle() const { return backStyle_; }
    void setBackStyle(BackStyle style);
    Colour BackColor() const { return back_; }
    void setBackColor(Colour c);
    Colour ForeColor() const { return fore_; }
    void setForeColor(Colour c);
    Alignment alignment() const { return align_; }
    void setAlignment(Alignment a);
    // "&" marks the access key, "&&" is a literal "&".
    bool UseMnemonic() const { return mnemonic_; }
    void setUseMnemonic(bool on);
    void setLabelFont(const QFont& font);

    // The lines as drawn: the caption split at its line breaks.
    QStringList Lines() const;
    // The text as drawn and read aloud: the lines joined by new lines, without access-key marks.
    QString Text() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ApplyAutoSize();
    QString Displayed(const QString& line) const;

    QString caption_;
    bool autoSize_ = false;
    bool wordWrap_ = false;
    bool mnemonic_ = false;
    BackStyle backStyle_ = BackStyle::Opaque;
    Colour back_ = syscolour::ButtonFace;
    Colour fore_ = syscolour::ButtonText;
    Alignment align_ = Alignment::Left;
};

} // namespace platform
