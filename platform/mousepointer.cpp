// SPDX-License-Identifier: MIT
#include "mousepointer.h"

#include <QCursor>
#include <QPixmap>
#include <QWidget>

namespace platform {

void ApplyMousePointer(QWidget* widget, int pointer, const QImage& icon)
{
    if (!widget)
        return;
    // An arrow is the starting value; each listed case sets its shape, and the others return
    // early.
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (pointer) {
    case 1: shape = Qt::ArrowCursor; break;
    case 2: shape = Qt::CrossCursor; break;
    case 3: shape = Qt::IBeamCursor; break;
    case 4: shape = Qt::ArrowCursor; break; // "icon": a small square in the old system
    case 5: shape = Qt::SizeAllCursor; break;
    case 6: shape = Qt::SizeBDiagCursor; break;
    case 7: shape = Qt::SizeVerCursor; break;
    case 8: shape = Qt::SizeFDiagCursor; break;
    case 9: shape = Qt::SizeHorCursor; break;
    case 10: shape = Qt::UpArrowCursor; break;
    // Values 4 and 15 reuse shapes that 1 and 5 already give, so only their number differs.
    case 11: shape = Qt::WaitCursor; break;
    case 12: shape = Qt::ForbiddenCursor; break;
    case 13: shape = Qt::BusyCursor; break;
    case 14: shape = Qt::WhatsThisCursor; break;
    case 15: shape = Qt::SizeAllCursor; break;
    case mousepointer::Custom:
        // A custom pointer without an icon falls back to the parent's cursor, the same as Default.
        if (!icon.isNull()) {
            widget->setCursor(QCursor(QPixmap::fromImage(icon)));
            return;
        }
        widget->unsetCursor();
        return;
    default: // 0 and unknown values: whatever the parent shows
        widget->unsetCursor();
        return;
    }
    // Qt's cursor shapes come from the platform, so the drawn pointer follows the desktop theme.
    widget->setCursor(QCursor(shape));
}

} // namespace platform
