// SPDX-License-Identifier: MIT
#include "failure.h"

#include "constants.h"

#include <cerrno>
#include <cstring>

namespace cfb {

// Statuses are picked by errno; any errno not listed becomes WriteFault or ReadFault by direction,
// so EIO while writing gives WriteFault and while reading ReadFault.
Status StatusFromErrno(int err, bool writing)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return Status::FileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return Status::AccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return Status::MediumFull;
    case ENOMEM:
        return Status::InsufficientMemory;
    case EMFILE:
    case ENFILE:
        return Status::TooManyOpenFiles;
    case ENAMETOOLONG:
        return Status::InvalidName;
    // A non-blocking flock that meets another holder's lock fails with EWOULDBLOCK, so it is
    // reported as a lock conflict.
    case EWOULDBLOCK:
        return Status::LockViolation;
    case EEXIST:
        return Status::FileAlreadyExists;
    default:
        return writing ? Status::WriteFault : Status::ReadFault;
    }
}

// The message is `what`, a colon and the system's text, and the IoFailure keeps the errno itself.
void ThrowIo(int err, bool writing, const std::string& what)
{
    throw IoFailure(StatusFromErrno(err, writing), err, what + ": " + std::strerror(err));
}

// Only the four marker values get a name appended; 17 stays "17".
std::string SectorText(std::uint32_t sector)
{
    std::string s = std::to_string(sector);
    switch (sector) {
    case kFreeSect:
        return s + " (FREESECT)";
    case kEndOfChain:
        return s + " (ENDOFCHAIN)";
    case kFatSect:
        return s + " (FATSECT)";
    case kDifSect:
        return s + " (DIFSECT)";
    default:
        return s;
    }
}

} // namespace cfb
