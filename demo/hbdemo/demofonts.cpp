#include "demofonts.h"

#include <QStringList>

namespace hbdemo {

QFont DialogFont(double pointSize, bool bold, bool italic)
{
    QFont font;
    // Liberation Sans has Arial's metrics, the closest to the dialog face among free fonts.
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                      QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

QFont ArialFont(double pointSize)
{
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(pointSize);
    return font;
}

} // namespace hbdemo
