// SPDX-License-Identifier: MIT
#include "designsupport.h"

#include "taskmenu.h"

#include "hbctl/controlfactory.h"
#include "hbctl/enums.h"
#include "hbctl/helpassistent.h"
#include "hbctl/helpbubble.h"
#include "hbctl/helpbutton.h"
#include "hbctl/helplabel.h"
#include "hbctl/designmode.h"

#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtDesigner/QDesignerFormWindowInterface>
#include <QtDesigner/QDesignerFormWindowManagerInterface>
#include <QtDesigner/QDesignerPropertyEditorInterface>
#include <QtDesigner/QDesignerPropertySheetExtension>
#include <QtDesigner/QExtensionManager>

#include <QHash>
#include <QMetaProperty>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace hbctl::designer {

namespace {

// Lives as long as the core: after every change of a form (an edit in the property editor,
// an undo, the task menu's dialog), settings that are back at their defaults are dropped.
class Watcher : public QObject {
public:
    // Found by this name: the class has no meta-object of its own to be cast to.
    static constexpr const char* kName = "hbctl_designer_watcher";

    explicit Watcher(QDesignerFormEditorInterface* core) : QObject(core), core_(core)
    {
        setObjectName(QLatin1String(kName));
        QDesignerFormWindowManagerInterface* manager = core->formWindowManager();
        if (!manager)
            return;
        for (int i = 0; i < manager->formWindowCount(); ++i)
            Follow(manager->formWindow(i));
        connect(manager, &QDesignerFormWindowManagerInterface::formWindowAdded, this,
                [this](QDesignerFormWindowInterface* form) { Follow(form); });
    }

    // After Designer has finished its own command, which marks the setting changed.
    void SweepLater(QWidget* scope)
    {
        QPointer<QWidget> target(scope);
        QTimer::singleShot(0, this, [this, target] {
            if (!target)
                return;
            if (QDesignerFormWindowInterface* form = QDesignerFormWindowInterface::findFormWindow(target))
                VelmoraHintbox::SetDesignedForm(form->mainContainer());
            if (IsControl(target))
                ForgetDefaults(core_, target);
            const QList<QWidget*> widgets = target->findChildren<QWidget*>();
            for (QWidget* w : widgets)
                if (IsControl(w))
                    ForgetDefaults(core_, w);
        });
    }

private:
    void Follow(QDesignerFormWindowInterface* form)
    {
        if (!form)
            return;
        // The designed form is the main container, not the designer window around it.
        VelmoraHintbox::SetDesignedForm(form->mainContainer());
        connect(form, &QDesignerFormWindowInterface::mainContainerChanged, this,
                [](QWidget* top) { VelmoraHintbox::SetDesignedForm(top); });
        connect(form, &QDesignerFormWindowInterface::changed, this, [this, form] { SweepLater(form); });
    }

    QDesignerFormEditorInterface* core_;
};

Watcher* WatcherOf(QDesignerFormEditorInterface* core)
{
    return static_cast<Watcher*>(
        core->findChild<QObject*>(QLatin1String(Watcher::kName), Qt::FindDirectChildrenOnly));
}

// The class's own settings: readable, writable, stored, declared by the control itself.
QList<QMetaProperty> OwnSettings(const QMetaObject* mo)
{
    QList<QMetaProperty> list;
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        if (p.isReadable() && p.isWritable() && p.isStored() && p.isDesignable())
            list.append(p);
    }
    return list;
}

const QMetaObject* MetaObjectOf(const QString& className)
{
    for (const QMetaObject* mo : {&HelpAssistent::staticMetaObject, &HelpBubble::staticMetaObject,
                                  &HelpButton::staticMetaObject, &HelpLabel::staticMetaObject})
        if (className == QLatin1String(mo->className()))
            return mo;
    return nullptr;
}

} // namespace

bool IsControl(const QObject* object)
{
    return qobject_cast<const HelpAssistent*>(object) || qobject_cast<const HelpBubble*>(object) ||
           qobject_cast<const HelpButton*>(object) || qobject_cast<const HelpLabel*>(object);
}

void InstallDesignerSupport(QDesignerFormEditorInterface* core)
{
    if (!core || WatcherOf(core))
        return;
    new Watcher(core);
    if (QExtensionManager* manager = core->extensionManager())
        manager->registerExtensions(new TaskMenuFactory(core, manager), Q_TYPEID(QDesignerTaskMenuExtension));
}

void PrepareForDesigner(QDesignerFormEditorInterface* core, QWidget* control)
{
    VelmoraHintbox::SetDesignMode(control, true);
    if (QDesignerFormWindowInterface* form = QDesignerFormWindowInterface::findFormWindow(control))
        VelmoraHintbox::SetDesignedForm(form->mainContainer());
    if (qobject_cast<HelpAssistent*>(control)) {
        // Designer's handles respect the fixed size the control gave itself, which it would
        // snap back to anyway.
        control->setFixedSize(control->minimumSize());
    }
    InstallDesignerSupport(core);
    if (Watcher* watcher = WatcherOf(core)) {
        // A loaded form's settings are applied right after creation; explicit defaults among
        // them are dropped too.
        watcher->SweepLater(control);
    }
}

QVariantMap DefaultSettings(const QString& className)
{
    static QHash<QString, QVariantMap> cache;
    const auto it = cache.constFind(className);
    if (it != cache.constEnd())
        return it.value();
    QVariantMap defaults;
    std::unique_ptr<QWidget> fresh(VelmoraHintbox::CreateControl(QStringLiteral("VelmoraHintbox.") + className));
    if (!fresh)
        return defaults;
    for (const QMetaProperty& p : OwnSettings(fresh->metaObject()))
        defaults.insert(QString::fromLatin1(p.name()), p.read(fresh.get()));
    cache.insert(className, defaults);
    return defaults;
}

QStringList ColourSettings(const QString& className)
{
    QStringList names;
    if (const QMetaObject* mo = MetaObjectOf(className))
        for (const QMetaProperty& p : OwnSettings(mo))
            if (p.metaType().id() == QMetaType::UInt && QLatin1String(p.name()).contains(QLatin1String("Color")))
                names.append(QString::fromLatin1(p.name()));
    return names;
}

QString EnumerationOf(const QString& className, const QString& setting)
{
    // The enumerated settings name their enumeration; any number is accepted and stored all
    // the same.
    const QMetaObject* mo = MetaObjectOf(className);
    if (!mo)
        return {};
    const int index = mo->indexOfProperty(setting.toLatin1().constData());
    if (index < mo->propertyOffset())
        return {};
    const QMetaProperty p = mo->property(index);
    return p.isEnumType() ? QString::fromLatin1(p.enumerator().name()) : QString();
}

void ForgetDefaults(QDesignerFormEditorInterface* core, QWidget* control)
{
    if (!core || !control || !core->extensionManager())
        return;
    auto* sheet = qt_extension<QDesignerPropertySheetExtension*>(core->extensionManager(), control);
    if (!sheet)
        return;
    const QVariantMap defaults = DefaultSettings(QString::fromLatin1(control->metaObject()->className()));
    QDesignerPropertyEditorInterface* editor = core->propertyEditor();
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it) {
        const int index = sheet->indexOf(it.key());
        if (index < 0 || !sheet->isChanged(index))
            continue;
        const QVariant value = control->property(it.key().toLatin1().constData());
        if (value != it.value())
            continue;
        sheet->setChanged(index, false);
        if (editor && editor->object() == control)
            editor->setPropertyValue(it.key(), sheet->property(index), false);
    }
}

} // namespace hbctl::designer
