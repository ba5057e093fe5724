#include "usermode.h"

#include <QVariant>
#include <QWidget>

namespace platform {

namespace {
bool g_processDesign = false;
const char* const kDesignProperty = "_hb_designMode";
} // namespace

bool UserMode(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kDesignProperty);
        if (v.isValid())
            return !v.toBool();
    }
    return !g_processDesign;
}

void SetDesignMode(QWidget* widget, bool design)
{
    if (widget)
        widget->setProperty(kDesignProperty, design);
}

void SetProcessDesignMode(bool design) { g_processDesign = design; }

} // namespace platform
