// SPDX-License-Identifier: MIT
#include "resourcecheck.h"

#include "errors.h"
#include "streamreaders.h"

namespace storage {

namespace {

// Numbers of container statuses that have no number of their own in the component's list.
constexpr int kShareViolation = 1200 + 0x20;
// Each constant equals what NumberForStatus returns for such a status, so the switch below can
// match them like any other number. For example, 0xFB gives 1451 and 0x109 gives 1465.
constexpr int kInvalidHeader = 1200 + 0xFB;
constexpr int kReadFault = 1200 + 0x1E;
constexpr int kDocfileCorrupt = 1200 + 0x109;
constexpr int kDocfileTooLarge = 1200 + 0x111;

} // namespace

QString OpenFailureReason(const QString& fileName, const std::exception& e)
{
    // An exception that is not a StorageFailure has no number to sort by, so its what() text is
    // shown, decoded in the local 8-bit encoding.
    const auto* failure = dynamic_cast<const StorageFailure*>(&e);
    if (!failure)
        return QStringLiteral("Cannot open %1: %2").arg(fileName, QString::fromLocal8Bit(e.what()));
    // The detail gets a leading space and parentheses only when present, so a message never ends
    // in an empty " ()".
    const QString detail = failure->detail().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(failure->detail());
    switch (failure->number()) {
    case errors::FileNotFound:
        return QStringLiteral("File missing: %1 does not exist").arg(fileName);
    case errors::InvalidFilename:
        return QStringLiteral("File missing: no file name given");
    case errors::AccessDenied:
        return QStringLiteral("Access denied: %1 cannot be read").arg(fileName);
    case errors::DocumentAlreadyOpen:
        return QStringLiteral("Another resource file was open (both are closed now); call CloseResource first");
    case errors::LockViolation:
    case kShareViolation:
        return QStringLiteral("Locked: %1 is held open by another program (Resmith still running?)").arg(fileName);
    case kInvalidHeader:
    case errors::FileAlreadyExists: // an existing file that is not a compound file
        return QStringLiteral("Not a compound file: %1 is no animation resource file%2").arg(fileName, detail);
    case kDocfileCorrupt:
    case kReadFault:
    case kDocfileTooLarge:
        return QStringLiteral("Corrupt: %1 is a damaged compound file%2").arg(fileName, detail);
    default:
        // Each chained arg fills the lowest placeholder still open. For example, number 1112 with
        // detail "x" gives "Cannot open f: 1112 Medium Full (x)".
        return QStringLiteral("Cannot open %1: %2 %3%4").arg(fileName).arg(failure->number()).arg(failure->text(), detail);
    }
}

QString VersionProblem(Storage& storage)
{
    // Any empty result from the read is reported below as a missing marker, whatever made it
    // empty.
    const QString version = ReadStreamText(storage, QStringLiteral("INFO"), QStringLiteral("Version"));
    const QString expected = QString::fromLatin1(kResourceVersion);
    // The comparison is exact and case-sensitive, so a marker with different case or trailing
    // spaces counts as wrong.
    if (version == expected)
        return QString();
    if (version.isEmpty())
        return QStringLiteral("Version marker missing: INFO\\Version must hold \"%1\"").arg(expected);
    return QStringLiteral("Version marker wrong: INFO\\Version holds \"%1\", expected \"%2\"").arg(version, expected);
}

} // namespace storage
