// SPDX-License-Identifier: MIT
#include "characterparts.h"

#include "frmstorage.h"

#include "controls/common/funktionen.h"

namespace hbctl {

frmStorage* CharacterParts::Storage() const
{
    return shared ? frmStorage::Existing() : ownStorage.data();
}

bool CharacterParts::PlayWave(const QString& wave) const
{
    return sound ? sound->Play(wave) : hbctl::PlayWave(wave);
}

bool CharacterParts::StopSound() const
{
    return sound ? sound->Stop() : hbctl::StopSoundNow();
}

// Here, beside the shared parts, so that the list itself needs nothing of the window.
BitmapsDefs& BitmapsDefs::Instance() { return CharacterParts::Shared()->courses; }

const std::shared_ptr<CharacterParts>& CharacterParts::Shared()
{
    static const std::shared_ptr<CharacterParts> parts = [] {
        auto p = std::make_shared<CharacterParts>();
        p->shared = true;
        return p;
    }();
    return parts;
}

} // namespace hbctl
