// SPDX-License-Identifier: MIT
#include "demofonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace hbdemo {

namespace {

// The first of the faces that is installed. One face, not a list: the bubble controls build
// their caption fonts from the family name alone.
QString InstalledFace(const QStringList& faces)
{
    for (const QString& face : faces)
        if (QFontDatabase::hasFamily(face))
            return face;
    return faces.first(); // the font system's own substitute
}

QFont Font(const QStringList& faces, double pointSize, bool bold, bool italic)
{
    QFont font(InstalledFace(faces));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

} // namespace

QFont DialogFont(double pointSize, bool bold, bool italic)
{
    // Liberation Sans has Arial's metrics, the closest to the dialog face among free fonts.
    static const QStringList faces = {QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                                      QStringLiteral("Arial"), QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")};
    return Font(faces, pointSize, bold, italic);
}

QFont ArialFont(double pointSize)
{
    static const QStringList faces = {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                                      QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")};
    return Font(faces, pointSize, false, false);
}

} // namespace hbdemo
