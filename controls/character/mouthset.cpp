// SPDX-License-Identifier: MIT
#include "mouthset.h"

#include "platform/numeric.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace hbctl {

namespace {

const QString kSpeech = QStringLiteral("SPEECH");

// A picture of the file as drawn over the frame: with alpha as it is, otherwise its
// top-left pixel's colour see-through.
QImage MouthImage(const platform::Picture& picture)
{
    const QImage& image = picture.Image();
    if (image.isNull() || image.hasAlphaChannel())
        return image;
    return platform::KeyedTransparent(image, image.pixel(0, 0));
}

// "x,y" in pixels; a missing or unreadable one gives 0.
QPoint PositionOf(const QString& text)
{
    auto coordinate = [](const QString& field) {
        const double v = platform::Val(field);
        return std::isfinite(v) ? static_cast<int>(std::clamp(v, -16384.0, 16384.0)) : 0;
    };
    return {coordinate(text.section(QLatin1Char(','), 0, 0)), coordinate(text.section(QLatin1Char(','), 1, 1))};
}

// A set is there when its Position is: a file without mouths costs one read per set.
MouthSet ReadSet(const QString& folder, AnimationSource& source)
{
    MouthSet set;
    const QString position = source.ReadText(kSpeech, folder + QStringLiteral("\\Position"));
    if (position.trimmed().isEmpty())
        return set;
    const QStringList names = speech::VisemeNames();
    for (int i = 0; i < speech::kVisemeCount; ++i) {
        platform::Picture picture;
        if (source.ReadPicture(kSpeech, folder + QLatin1Char('\\') + names[i], picture) && !picture.IsEmpty())
            set.shapes[static_cast<size_t>(i)] = MouthImage(picture);
    }
    set.position = PositionOf(position);
    return set;
}

} // namespace

bool MouthSet::IsEmpty() const
{
    return std::all_of(shapes.begin(), shapes.end(), [](const QImage& i) { return i.isNull(); });
}

QImage MouthSet::Shape(speech::Viseme v) const
{
    const QImage& shape = shapes[static_cast<size_t>(v)];
    return shape.isNull() ? shapes[static_cast<size_t>(speech::Viseme::Rest)] : shape;
}

MouthSet ReadMouthSet(const QString& name, AnimationSource& source)
{
    MouthSet own = ReadSet(QStringLiteral("ANIMATIONS\\") + name, source);
    return own.IsEmpty() ? ReadSet(QStringLiteral("MOUTH"), source) : own;
}

CharacterVoice ReadCharacterVoice(AnimationSource& source)
{
    CharacterVoice v;
    v.voice = source.ReadText(kSpeech, QStringLiteral("Voice")).trimmed();
    auto number = [&](const QString& stream, int low, int high) {
        const double value = platform::Val(source.ReadText(kSpeech, stream));
        return std::isfinite(value) && value >= low && value <= high ? static_cast<int>(value) : 0;
    };
    v.rate = number(QStringLiteral("Rate"), 80, 450);
    v.pitch = number(QStringLiteral("Pitch"), 1, 100);
    return v;
}

} // namespace hbctl
