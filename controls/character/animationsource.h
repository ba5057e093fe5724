// SPDX-License-Identifier: MIT
#pragma once

// Where a character's animations are read from: the streams of its resource file. Every
// reader absorbs its failures (empty text, or false and an empty picture), so a damaged
// file plays what it can.

#include "platform/picture.h"

#include <QString>

namespace storage {
class Storage;
}

namespace hbctl {

class AnimationSource {
public:
    virtual ~AnimationSource() = default;
    // The stream's lines joined by CR LF.
    virtual QString ReadText(const QString& folder, const QString& stream) = 0;
    // All bytes of the stream, one character per byte.
    virtual QString ReadData(const QString& folder, const QString& stream) = 0;
    virtual bool ReadPicture(const QString& folder, const QString& stream, platform::Picture& picture) = 0;
};

// An open resource file.
class StorageSource : public AnimationSource {
public:
    explicit StorageSource(storage::Storage& storage);
    QString ReadText(const QString& folder, const QString& stream) override;
    QString ReadData(const QString& folder, const QString& stream) override;
    bool ReadPicture(const QString& folder, const QString& stream, platform::Picture& picture) override;

private:
    storage::Storage& storage_;
};

} // namespace hbctl
