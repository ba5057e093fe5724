// SPDX-License-Identifier: MIT
#include "visemes.h"

namespace speech {

// The order must match the Viseme enumeration, because VisemeName looks a shape up by its integer
// value in this list.
QStringList VisemeNames()
{
    return {QStringLiteral("Rest"), QStringLiteral("AI"), QStringLiteral("E"),
            QStringLiteral("O"),    QStringLiteral("U"),  QStringLiteral("MBP"),
            QStringLiteral("FV"),   QStringLiteral("L"),  QStringLiteral("Etc")};
}

QString VisemeName(Viseme v)
{
    // Built once, on the first call; value() gives an empty string for a number outside the nine
    // names instead of failing.
    static const QStringList names = VisemeNames();
    return names.value(static_cast<int>(v));
}

Viseme VisemeOfPhoneme(const QString& mnemonic)
{
    if (mnemonic.isEmpty())
        return Viseme::Rest;
    // eSpeak's mnemonics are ASCII; the first letter decides (diphthongs open with their
    // first vowel). Stress and length marks never come first.
    switch (mnemonic.at(0).toLatin1()) {
    // A first character outside Latin-1 becomes 0 under toLatin1 and lands in Etc. For example,
    // "aI" opens with 'a' and gives AI, and "_:" opens with '_' and gives Rest.
    case '_':
    case ' ':
        return Viseme::Rest;
    case 'a':
    case 'A':
    case '&':
    case 'V':
        return Viseme::AI;
    case 'e':
    case 'E':
    case 'i':
    case 'I':
    case 'y':
    case 'Y':
    case '@':
    case '3':
        return Viseme::E;
    case 'o':
    case 'O':
    case '0':
        return Viseme::O;
    case 'u':
    case 'U':
    case 'w':
        return Viseme::U;
    case 'm':
    case 'b':
    case 'p':
        return Viseme::MBP;
    case 'f':
    case 'v':
        return Viseme::FV;
    case 'l':
    // T and D take the tongue-behind-the-teeth shape of l.
    case 'T':
    case 'D':
        return Viseme::L;
    default:
        return Viseme::Etc;
    }
}

} // namespace speech
