// SPDX-License-Identifier: MIT
#include "animationsource.h"

#include "storage/streamreaders.h"

namespace hbctl {

// Only a reference is kept, so the storage must outlive this source.
StorageSource::StorageSource(storage::Storage& storage) : storage_(storage) {}

// Each reader hands the folder and stream names unchanged to the matching storage stream reader.
QString StorageSource::ReadText(const QString& folder, const QString& stream)
{
    return storage::ReadStreamText(storage_, folder, stream);
}

QString StorageSource::ReadData(const QString& folder, const QString& stream)
{
    return storage::ReadStreamData(storage_, folder, stream);
}

bool StorageSource::ReadPicture(const QString& folder, const QString& stream, platform::Picture& picture)
{
    return storage::ReadStreamPicture(storage_, folder, stream, picture);
}

} // namespace hbctl
