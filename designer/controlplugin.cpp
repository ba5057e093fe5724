// SPDX-License-Identifier: MIT
#include "controlplugin.h"

#include "controlicons.h"
#include "designsupport.h"

#include "hbctl/controlfactory.h"

#include <QWidget>

namespace hbctl::designer {

namespace {

// widthPx and heightPx become the starting geometry that domXml writes for a newly placed control.
struct Description {
    const char* className;
    const char* objectName; // the first one placed; Designer numbers further ones
    int widthPx;
    int heightPx;
    const char* toolTip;
    const char* whatsThis;
};

// A host bubble form's bubble must be named "Bubble": the assistant finds it by that name.
const Description kDescriptions[] = {
    {"HelpAssistent", "HelpAssistent1", 32, 32, "Animated assistant",
     "The animated on-screen assistant: opens a resource file, shows its character in a window "
     "of its own and speaks through speech bubbles. On the form it is a small fixed picture."},
    {"HelpBubble", "Bubble", 240, 160, "Speech bubble (container)",
     "A speech-bubble container. Place buttons and labels on it; on a host bubble form it "
     "is named Bubble and shapes the form's window."},
    {"HelpButton", "HelpButton1", 100, 22, "Bubble button",
     "A glossy capsule button for speech bubbles; always 22 pixels high."},
    {"HelpLabel", "HelpLabel1", 120, 22, "Link label",
     "A link label with a small glossy icon, for speech bubbles."},
};

// A linear search over the four entries; an unknown class yields null, which each caller turns
// into an empty string.
const Description* Describe(const QString& className)
{
    for (const Description& d : kDescriptions)
        if (className == QLatin1String(d.className))
            return &d;
    return nullptr;
}

} // namespace

ControlPlugin::ControlPlugin(const QString& className, QObject* parent)
    : QObject(parent), className_(className)
{
}

// The heading under which all four controls appear in the widget box.
QString ControlPlugin::group() const { return QStringLiteral("Velmora Hintbox"); }

QString ControlPlugin::toolTip() const
{
    const Description* d = Describe(className_);
    return d ? QString::fromLatin1(d->toolTip) : QString();
}

QString ControlPlugin::whatsThis() const
{
    const Description* d = Describe(className_);
    return d ? QString::fromLatin1(d->whatsThis) : QString();
}

// What uic writes into a host's generated form: the installed header's name.
QString ControlPlugin::includeFile() const { return QStringLiteral("hbctl/") + className_.toLower() + QStringLiteral(".h"); }

QIcon ControlPlugin::icon() const { return ControlIcon(className_); }

// Only HelpBubble is a container, so it alone accepts controls dropped onto it in Designer.
bool ControlPlugin::isContainer() const { return className_ == QLatin1String("HelpBubble"); }

// Only the geometry: every setting starts at the control's own default and so is not saved.
QString ControlPlugin::domXml() const
{
    const Description* d = Describe(className_);
    if (!d)
        return {};
    // For HelpButton this gives a widget of class HelpButton named HelpButton1, with a rect at 0,0
    // that is 100 by 22 pixels.
    return QStringLiteral("<ui language=\"c++\">\n"
                          " <widget class=\"%1\" name=\"%2\">\n"
                          "  <property name=\"geometry\">\n"
                          "   <rect><x>0</x><y>0</y><width>%3</width><height>%4</height></rect>\n"
                          "  </property>\n"
                          " </widget>\n"
                          "</ui>\n")
        .arg(className_, QString::fromLatin1(d->objectName))
        .arg(d->widthPx)
        .arg(d->heightPx);
}

QWidget* ControlPlugin::createWidget(QWidget* parent)
{
    // The factory key is the class name behind "VelmoraHintbox.", for example
    // "VelmoraHintbox.HelpLabel". core_ is set only by initialize, so without it the control is
    // returned untouched and stays out of design mode.
    QWidget* w = VelmoraHintbox::CreateControl(QStringLiteral("VelmoraHintbox.") + className_, parent);
    if (w && core_)
        PrepareForDesigner(core_, w);
    return w;
}

void ControlPlugin::initialize(QDesignerFormEditorInterface* core)
{
    // Only the first call with a non-null core takes effect; repeated or null calls leave the
    // stored core and its installed support unchanged.
    if (core_ || !core)
        return;
    core_ = core;
    InstallDesignerSupport(core);
}

} // namespace hbctl::designer
