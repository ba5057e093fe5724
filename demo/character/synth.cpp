// SPDX-License-Identifier: MIT
#include "synth.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <random>

namespace synth {

namespace {

constexpr double kPi = 3.14159265358979323846;

Samples Silence(double seconds)
{
    return Samples(static_cast<size_t>(seconds * kRate), 0.0f);
}

// A soft bell: a few partials with exponential decay and a short attack, so no click.
void AddBell(Samples& out, double at, double freq, double length, double gain)
{
    const size_t start = static_cast<size_t>(at * kRate);
    const size_t n = static_cast<size_t>(length * kRate);
    const double partials[][2] = {{1.0, 1.0}, {2.0, 0.35}, {3.01, 0.12}, {4.2, 0.05}};
    for (size_t i = 0; i < n && start + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double attack = std::min(1.0, t / 0.004);
        const double decay = std::exp(-t * 5.0 / length);
        double v = 0;
        for (const auto& p : partials)
            v += p[1] * std::sin(2 * kPi * freq * p[0] * t) * std::exp(-t * p[0] * 1.5);
        out[start + i] += static_cast<float>(gain * attack * decay * v);
    }
}

void Normalise(Samples& s, double peak)
{
    float max = 0;
    for (float v : s)
        max = std::max(max, std::abs(v));
    if (max <= 0)
        return;
    const float k = static_cast<float>(peak / max);
    for (float& v : s)
        v *= k;
    // Short fades at both ends keep the start and end click-free.
    const size_t fade = std::min<size_t>(s.size() / 2, kRate / 200);
    for (size_t i = 0; i < fade; ++i) {
        const float g = static_cast<float>(i) / static_cast<float>(fade);
        s[i] *= g;
        s[s.size() - 1 - i] *= g;
    }
}

} // namespace

Samples Pop()
{
    Samples out = Silence(0.28);
    std::mt19937 noise(7);
    std::uniform_real_distribution<float> white(-1.0f, 1.0f);
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // A quick downward pitch sweep gives the "pop", a burst of noise the burst itself.
        const double freq = 180 + 900 * std::exp(-t * 30);
        phase += 2 * kPi * freq / kRate;
        const double body = std::sin(phase) * std::exp(-t * 22);
        const double burst = white(noise) * std::exp(-t * 90) * 0.7;
        out[i] = static_cast<float>(body + burst);
    }
    Normalise(out, 0.8);
    return out;
}

Samples Magic()
{
    Samples out = Silence(1.3);
    // C6 E6 G6 C7 E7: a rising major arpeggio.
    const double notes[] = {1046.5, 1318.5, 1568.0, 2093.0, 2637.0};
    for (int k = 0; k < 5; ++k)
        AddBell(out, 0.09 * k, notes[k], 0.9, 0.5);
    // Shimmer: short high glints scattered over the tail.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> when(0.2, 1.0), pitch(3000, 5200);
    for (int k = 0; k < 14; ++k)
        AddBell(out, when(rng), pitch(rng), 0.15, 0.12);
    Normalise(out, 0.7);
    return out;
}

Samples Bye()
{
    Samples out = Silence(0.95);
    AddBell(out, 0.0, 783.99, 0.5, 0.6);  // G5
    AddBell(out, 0.22, 659.25, 0.7, 0.6); // E5
    AddBell(out, 0.22, 523.25, 0.7, 0.25); // C5 under it, a soft close
    Normalise(out, 0.7);
    return out;
}

Samples Poof()
{
    Samples out = Silence(0.4);
    std::mt19937 noise(5);
    std::uniform_real_distribution<float> white(-1.0f, 1.0f);
    double phase = 0, soft = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // A low thump under breathy noise that a one-pole filter keeps soft.
        const double freq = 90 + 160 * std::exp(-t * 25);
        phase += 2 * kPi * freq / kRate;
        const double thump = std::sin(phase) * std::exp(-t * 18);
        soft += (white(noise) - soft) * 0.18;
        const double breath = soft * std::min(1.0, t / 0.01) * std::exp(-t * 11) * 2.2;
        out[i] = static_cast<float>(thump + breath);
    }
    Normalise(out, 0.75);
    return out;
}

namespace {

// A bird's tone: a sine whose pitch follows `freq` (Hz over time in the note), with a
// fast vibrato and a smooth swell.
void AddWarble(Samples& out, double at, double length, double gain, double vibrato, double (*freq)(double))
{
    const size_t start = static_cast<size_t>(at * kRate);
    const size_t n = static_cast<size_t>(length * kRate);
    double phase = 0;
    for (size_t i = 0; i < n && start + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double f = freq(t / length) * (1.0 + vibrato * std::sin(2 * kPi * 28 * t));
        phase += 2 * kPi * f / kRate;
        const double swell = std::sin(kPi * t / length);
        out[start + i] += static_cast<float>(gain * swell * swell * (std::sin(phase) + 0.18 * std::sin(2 * phase)));
    }
}

} // namespace

Samples Trill()
{
    Samples out = Silence(1.15);
    AddWarble(out, 0.0, 0.75, 0.6, 0.05, [](double u) { return 1900.0 + 1300.0 * u * u; });
    // Two short high notes to finish, then a glint of the sparkles.
    AddWarble(out, 0.72, 0.12, 0.5, 0.0, [](double u) { return 3000.0 + 800.0 * u; });
    AddWarble(out, 0.86, 0.14, 0.5, 0.0, [](double u) { return 3500.0 + 900.0 * u; });
    AddBell(out, 0.9, 3951.1, 0.25, 0.12); // B7
    Normalise(out, 0.65);
    return out;
}

Samples Chirp()
{
    Samples out = Silence(0.62);
    // Each chirp sweeps up quickly and falls back; the second one lower: "bye-bye".
    AddWarble(out, 0.0, 0.16, 0.7, 0.0, [](double u) { return 2600.0 + 1600.0 * std::sin(kPi * u) - 400.0 * u; });
    AddWarble(out, 0.24, 0.22, 0.7, 0.0, [](double u) { return 2200.0 + 1300.0 * std::sin(kPi * u) - 600.0 * u; });
    Normalise(out, 0.65);
    return out;
}

bool WriteWave(const QString& path, const Samples& samples)
{
    QByteArray data(static_cast<qsizetype>(samples.size() * 2), '\0');
    for (size_t i = 0; i < samples.size(); ++i) {
        const float v = std::clamp(samples[i], -1.0f, 1.0f);
        qToLittleEndian<qint16>(static_cast<qint16>(std::lround(v * 32767.0f)), data.data() + 2 * i);
    }
    QByteArray wav;
    auto u32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    auto u16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    wav.append("RIFF");
    u32(36 + static_cast<quint32>(data.size()));
    wav.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    wav.append("data");
    u32(static_cast<quint32>(data.size()));
    wav.append(data);

    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(wav) == wav.size();
}

} // namespace synth
