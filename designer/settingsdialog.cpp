// SPDX-License-Identifier: MIT
#include "settingsdialog.h"

#include "designsupport.h"

#include "hbctl/enums.h"
#include "hbctl/colours.h"

#include <QtDesigner/QDesignerFormWindowCursorInterface>
#include <QtDesigner/QDesignerFormWindowInterface>

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace hbctl::designer {

namespace {

QMetaEnum Enumeration(const QString& name)
{
    const QMetaObject& mo = VelmoraHintbox::staticMetaObject;
    const int index = mo.indexOfEnumerator(name.toLatin1().constData());
    return index < 0 ? QMetaEnum() : mo.enumerator(index);
}

} // namespace

// Each colour setting of the class gets a row with a swatch button, a text field and a Default
// button, and each enumerated setting gets a combo box; nothing reaches the control until Apply.
SettingsDialog::SettingsDialog(QDesignerFormEditorInterface* core, QWidget* control, QWidget* parent)
    : QDialog(parent), core_(core), control_(control)
{
    const QString className = QString::fromLatin1(control->metaObject()->className());
    setWindowTitle(tr("%1 - Colours and Styles").arg(control->objectName()));
    const QVariantMap defaults = DefaultSettings(className);

    auto* form = new QFormLayout;
    for (const QString& setting : ColourSettings(className)) {
        auto* row = new QHBoxLayout;
        auto* swatch = new QToolButton(this);
        swatch->setObjectName(setting + QStringLiteral("Swatch"));
        swatch->setToolTip(tr("Choose a colour"));
        auto* text = new QLineEdit(this);
        text->setObjectName(setting);
        text->setToolTip(tr("0x00BBGGRR, or a system colour 0x800000nn"));
        auto* reset = new QPushButton(tr("Default"), this);
        row->addWidget(swatch);
        row->addWidget(text, 1);
        row->addWidget(reset);
        form->addRow(setting, row);
        colours_.insert(setting, {swatch, text});
        // The row starts from the control's current value, not from the default.
        ShowColour(setting, control->property(setting.toLatin1().constData()).toUInt());

        // If the field holds text that does not parse, the colour dialog opens on colour 0.
        connect(swatch, &QToolButton::clicked, this, [this, setting] {
            quint32 current = 0;
            ParseColour(colours_[setting].text->text(), &current);
            const QColor chosen = QColorDialog::getColor(VelmoraHintbox::ColourToQColor(current), this, setting);
            if (chosen.isValid())
                ShowColour(setting, VelmoraHintbox::ColourFromQColor(chosen));
        });
        // Text that does not parse is left as typed rather than reformatted, and Values then omits
        // that setting.
        connect(text, &QLineEdit::editingFinished, this, [this, setting] {
            quint32 value = 0;
            if (ParseColour(colours_[setting].text->text(), &value))
                ShowColour(setting, value);
        });
        // The default is read once, here, so Default always restores the value the class had when
        // the dialog was built.
        const quint32 byDefault = defaults.value(setting).toUInt();
        connect(reset, &QPushButton::clicked, this, [this, setting, byDefault] { ShowColour(setting, byDefault); });
    }
    // A combo is made only where EnumerationOf names an enumeration that Enumeration finds, so a
    // class without these settings gets no rows for them.
    for (const char* name : {"Style", "Aligment"}) {
        const QString setting = QString::fromLatin1(name);
        const QMetaEnum e = Enumeration(EnumerationOf(className, setting));
        if (!e.isValid())
            continue;
        auto* combo = new QComboBox(this);
        combo->setObjectName(setting);
        for (int i = 0; i < e.keyCount(); ++i)
            combo->addItem(QString::fromLatin1(e.key(i)), e.value(i));
        const int current = control->property(name).toInt();
        // A number outside the enumeration gets its own item, so it shows and Apply sees it as
        // unchanged.
        if (combo->findData(current) < 0)
            combo->addItem(QString::number(current), current); // kept as it is: any number is valid
        combo->setCurrentIndex(combo->findData(current));
        form->addRow(setting, combo);
        styles_.insert(setting, combo);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        Apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    // Without this label a control with no rows would show only the buttons.
    if (colours_.isEmpty() && styles_.isEmpty())
        layout->addWidget(new QLabel(tr("This control has no colours or styles."), this));
    layout->addLayout(form);
    layout->addWidget(buttons);
}

QVariantMap SettingsDialog::Values() const
{
    QVariantMap values;
    // A colour whose text does not parse is left out, so Apply does not touch that setting.
    for (auto it = colours_.constBegin(); it != colours_.constEnd(); ++it) {
        quint32 value = 0;
        if (ParseColour(it.value().text->text(), &value))
            values.insert(it.key(), QVariant::fromValue<quint32>(value));
    }
    for (auto it = styles_.constBegin(); it != styles_.constEnd(); ++it)
        values.insert(it.key(), it.value()->currentData().toInt());
    return values;
}

bool SettingsDialog::SetValue(const QString& setting, const QVariant& value)
{
    // A colour must convert to an unsigned number; a style must match the data of an existing
    // item, so numbers outside the list are refused.
    if (colours_.contains(setting)) {
        bool ok = false;
        const uint colour = value.toUInt(&ok);
        if (!ok)
            return false;
        ShowColour(setting, colour);
        return true;
    }
    if (QComboBox* combo = styles_.value(setting)) {
        const int index = combo->findData(value.toInt());
        if (index < 0)
            return false;
        combo->setCurrentIndex(index);
        return true;
    }
    return false;
}

void SettingsDialog::Apply()
{
    // This is null when the control is not in a form window; the property is then set directly,
    // without an undo command.
    QDesignerFormWindowInterface* form = QDesignerFormWindowInterface::findFormWindow(control_);
    const QVariantMap values = Values();
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const QByteArray name = it.key().toLatin1();
        // The dialog's numbers against the enumerated settings' own type.
        const QVariant current = control_->property(name.constData());
        QVariant wanted = it.value();
        // The conversion lets, for example, a quint32 from the dialog compare equal to the
        // property's own unsigned or enumerated type; if it fails, the original value is restored
        // for the comparison.
        if (current.metaType() != wanted.metaType() && !wanted.convert(current.metaType()))
            wanted = it.value();
        // Unchanged settings are skipped, so no empty commands are pushed onto the undo stack.
        if (current == wanted)
            continue;
        if (form)
            form->cursor()->setWidgetProperty(control_, it.key(), it.value());
        else
            control_->setProperty(name.constData(), it.value());
    }
    // This runs after the changes so that a setting put back to its default is marked as not
    // changed and left out of the saved form.
    ForgetDefaults(core_, control_);
}

QString SettingsDialog::ColourText(quint32 colour)
{
    // The field is padded to eight hex digits and then upper-cased; the prefix is put back to
    // lower case, so 0xc0ffff gives "0x00C0FFFF".
    return QStringLiteral("0x%1").arg(colour, 8, 16, QLatin1Char('0')).toUpper().replace(QLatin1String("0X"), QLatin1String("0x"));
}

bool SettingsDialog::ParseColour(const QString& text, quint32* colour)
{
    // This accepts "0x" or "&H" followed by one to eight hex digits, with an optional trailing
    // "&", in any letter case; "&H00FF00&" gives 0xFF00. Any other text is read as decimal.
    static const QRegularExpression hex(QStringLiteral("^\\s*(?:0x|&H)([0-9A-Fa-f]{1,8})&?\\s*$"),
                                        QRegularExpression::CaseInsensitiveOption);
    bool ok = false;
    qulonglong value = 0;
    const QRegularExpressionMatch m = hex.match(text);
    if (m.hasMatch())
        value = m.captured(1).toULongLong(&ok, 16);
    else
        value = text.trimmed().toULongLong(&ok, 10);
    // Decimal text above 0xFFFFFFFF, such as "4294967296", is refused.
    if (!ok || value > 0xFFFFFFFFull)
        return false;
    *colour = static_cast<quint32>(value);
    return true;
}

void SettingsDialog::ShowColour(const QString& setting, quint32 colour)
{
    // An unknown setting yields a default row with no text field, and then nothing is shown.
    const ColourRow row = colours_.value(setting);
    if (!row.text)
        return;
    row.text->setText(ColourText(colour));
    // A 28×14 image filled with the colour serves as the swatch icon.
    QPixmap swatch(28, 14);
    swatch.fill(VelmoraHintbox::ColourToQColor(colour));
    row.swatch->setIcon(QIcon(swatch));
    row.swatch->setIconSize(swatch.size());
}

} // namespace hbctl::designer
