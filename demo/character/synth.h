// SPDX-License-Identifier: MIT
#pragma once

// Small sound synthesiser for the demo characters: mono 16-bit PCM at 22,050 Hz.

#include <QString>

#include <vector>

namespace synth {

inline constexpr int kRate = 22050;
using Samples = std::vector<float>; // -1 .. 1

Samples Pop();   // a bubble bursting
Samples Magic(); // a rising sparkle
Samples Bye();   // a two-note goodbye chime

// Pim's sounds: a bird's.
Samples Poof();  // a soft burst of feathers
Samples Trill(); // a rising warble
Samples Chirp(); // two falling chirps, its goodbye

// Writes a RIFF WAVE file; false when it cannot be written.
bool WriteWave(const QString& path, const Samples& samples);

} // namespace synth
