// SPDX-License-Identifier: MIT
#pragma once

// Colours and styles of one control, edited the way a designer user thinks of them: a colour
// swatch and its 0x00BBGGRR (or system colour 0x800000nn) value, and the names of the
// enumerations that the control keeps as plain numbers. Accepting applies the changes as
// Designer commands (undoable), and values equal to their defaults are not saved.

#include <QDialog>
#include <QMap>

class QDesignerFormEditorInterface;
class QComboBox;
class QLineEdit;
class QToolButton;

namespace hbctl::designer {

class SettingsDialog : public QDialog {
    Q_OBJECT

public:
    SettingsDialog(QDesignerFormEditorInterface* core, QWidget* control, QWidget* parent = nullptr);

    // The values the dialog shows now, by setting name (quint32 colours, int styles).
    QVariantMap Values() const;
    // Sets one shown value, as the user would; false for an unknown setting or a bad value.
    bool SetValue(const QString& setting, const QVariant& value);
    // Applies what differs from the control through Designer (also called by OK).
    void Apply();

    // "0x00C0FFFF"; and back, from hexadecimal ("0x…", "&H…&") or decimal text.
    static QString ColourText(quint32 colour);
    static bool ParseColour(const QString& text, quint32* colour);

private:
    struct ColourRow {
        QToolButton* swatch;
        QLineEdit* text;
    };
    void ShowColour(const QString& setting, quint32 colour);

    QDesignerFormEditorInterface* core_;
    QWidget* control_;
    QMap<QString, ColourRow> colours_;
    QMap<QString, QComboBox*> styles_;
};

} // namespace hbctl::designer
