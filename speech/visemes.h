// SPDX-License-Identifier: MIT
#pragma once

// Mouth shapes (visemes) and which one each speech-engine phoneme shows. Many phonemes
// look alike on a face; a handful of shapes is what hand-drawn characters use.

#include <QString>
#include <QStringList>

namespace speech {

enum class Viseme {
    Rest, // closed: silence, pauses, the end of speech
    AI,   // wide open: a, aI, aU, V
    E,    // half open, spread: e, E, i, I, schwa
    O,    // rounded open: o, O, 0
    U,    // rounded narrow: u, U, w
    MBP,  // lips pressed
    FV,   // lower lip under the teeth
    L,    // tongue behind the teeth: l, th
    Etc,  // other consonants: slightly open
};
inline constexpr int kVisemeCount = 9;

// The shape's name, as the resource file names its picture ("Rest", "AI", ... "Etc").
QString VisemeName(Viseme v);
// All names in the order of the enumeration.
QStringList VisemeNames();
// The shape of an eSpeak phoneme mnemonic ("aI", "m", "_:"); unknown ones give Etc,
// pauses and the empty text Rest.
Viseme VisemeOfPhoneme(const QString& mnemonic);

} // namespace speech
