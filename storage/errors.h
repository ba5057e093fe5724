// SPDX-License-Identifier: MIT
#pragma once

// The component's error numbers and texts, and how the container's status codes map
// onto them.

#include "storage.h"

#include <QString>

#include <cstdint>

namespace storage {

namespace errors {
inline constexpr int DocumentAlreadyOpen = 1001;
inline constexpr int NoDocumentOpen = 1002;
inline constexpr int DocumentUnnamed = 1003;
inline constexpr int InvalidFilename = 1004;
inline constexpr int StreamAlreadyOpen = 1005;
inline constexpr int StreamNotOpen = 1006;
inline constexpr int InvalidStreamNumber = 1007;
inline constexpr int AnyStreamIsOpen = 1008;
inline constexpr int InvalidParameter = 1009;
inline constexpr int AccessDenied = 1101;
inline constexpr int FileNotFound = 1102;
inline constexpr int InsufficientMemory = 1103;
inline constexpr int InvalidFlag = 1104;
inline constexpr int InvalidFunction = 1105;
inline constexpr int InvalidName = 1106;
inline constexpr int InvalidPointer = 1107;
inline constexpr int StgInvalidParameter = 1108;
inline constexpr int Reverted = 1109;
inline constexpr int TooManyOpenFiles = 1110;
inline constexpr int NotCurrent = 1111;
inline constexpr int MediumFull = 1112;
inline constexpr int FileAlreadyExists = 1113;
inline constexpr int CantSave = 1114;
inline constexpr int WriteFault = 1115;
inline constexpr int LockViolation = 1116;
} // namespace errors

// The text of a number; "???" for numbers outside the component's list.
QString ErrorText(int number);

// The number a container status stands for: those of the list by the list, any other
// as 1200 plus the status's low 16 bits.
int NumberForStatus(std::uint32_t status);

StorageFailure Failure(int number, const QString& detail = QString());

} // namespace storage
