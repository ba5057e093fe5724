// SPDX-License-Identifier: MIT
#include "errors.h"

#include "cfb/failure.h"

namespace storage {

namespace {

struct Known {
    int number;
    const char* text;
};

constexpr Known kTexts[] = {
    {1001, "Document Already Open"}, {1002, "No Document Open"},   {1003, "Document Unnamed"},
    {1004, "Invalid Filename"},      {1005, "Stream Already Open"}, {1006, "Stream Not Open"},
    {1007, "Invalid Stream Number"}, {1008, "Any Stream Is Open"},  {1009, "Invalid Parameter"},
    {1101, "Access Denied"},         {1102, "File Not Found"},      {1103, "Insufficient Memory"},
    {1104, "Invalid Flag"},          {1105, "Invalid Function"},    {1106, "Invalid Name"},
    {1107, "Invalid Pointer"},       {1108, "Invalid Parameter"},   {1109, "Reverted"},
    {1110, "Too Many Open Files"},   {1111, "Not Current"},         {1112, "Medium Full"},
    {1113, "File Already Exists"},   {1114, "Can't Save"},          {1115, "Write Fault"},
    {1116, "Lock Violation"},
};

struct Mapped {
    cfb::Status status;
    int number;
};

constexpr Mapped kStatuses[] = {
    {cfb::Status::AccessDenied, 1101},     {cfb::Status::FileNotFound, 1102},
    {cfb::Status::InsufficientMemory, 1103}, {cfb::Status::InvalidFlag, 1104},
    {cfb::Status::InvalidFunction, 1105},  {cfb::Status::InvalidName, 1106},
    {cfb::Status::InvalidPointer, 1107},   {cfb::Status::InvalidParameter, 1108},
    {cfb::Status::Reverted, 1109},         {cfb::Status::TooManyOpenFiles, 1110},
    {cfb::Status::NotCurrent, 1111},       {cfb::Status::MediumFull, 1112},
    {cfb::Status::FileAlreadyExists, 1113}, {cfb::Status::CantSave, 1114},
    {cfb::Status::WriteFault, 1115},       {cfb::Status::LockViolation, 1116},
};

} // namespace

QString ErrorText(int number)
{
    for (const Known& k : kTexts)
        if (k.number == number)
            return QString::fromLatin1(k.text);
    return QStringLiteral("???");
}

int NumberForStatus(std::uint32_t status)
{
    for (const Mapped& m : kStatuses)
        if (static_cast<std::uint32_t>(m.status) == status)
            return m.number;
    // Statuses outside the table keep only their low 16 bits, so any two statuses that share those
    // bits get the same number. For example, low bits 0x20 give 1200 + 32 = 1232.
    return 1200 + static_cast<int>(status & 0xFFFFu);
}

// The text always comes from ErrorText, so the caller supplies only the number and an optional
// detail.
StorageFailure Failure(int number, const QString& detail) { return StorageFailure(number, ErrorText(number), detail); }

} // namespace storage
