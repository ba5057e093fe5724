// SPDX-License-Identifier: MIT
#pragma once

// What goes wrong in the codec, by kind. Each failure carries the container's published
// status code (STG_E_…), so the component above can report it by number.
//
// CorruptFile: the bytes contradict the format. Misuse: the caller asked for something
// the document cannot do. IoFailure: the operating system refused.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace cfb {

enum class Status : std::uint32_t {
    InvalidFunction = 0x80030001,
    FileNotFound = 0x80030002,
    TooManyOpenFiles = 0x80030004,
    AccessDenied = 0x80030005,
    InsufficientMemory = 0x80030008,
    InvalidPointer = 0x80030009,
    WriteFault = 0x8003001D,
    ReadFault = 0x8003001E,
    ShareViolation = 0x80030020,
    LockViolation = 0x80030021,
    FileAlreadyExists = 0x80030050,
    InvalidParameter = 0x80030057,
    MediumFull = 0x80030070,
    InvalidHeader = 0x800300FB,
    InvalidName = 0x800300FC,
    InvalidFlag = 0x800300FF,
    NotCurrent = 0x80030101,
    Reverted = 0x80030102,
    CantSave = 0x80030103,
    DocfileCorrupt = 0x80030109,
    DocfileTooLarge = 0x80030111,
};

class Failure : public std::runtime_error {
public:
    Failure(Status status, const std::string& message) : std::runtime_error(message), status_(status) {}
    Status status() const noexcept { return status_; }

private:
    Status status_;
};

class CorruptFile : public Failure {
public:
    explicit CorruptFile(const std::string& message, Status status = Status::DocfileCorrupt)
        : Failure(status, message) {}
};

class Misuse : public Failure {
public:
    using Failure::Failure;
};

class IoFailure : public Failure {
public:
    IoFailure(Status status, int err, const std::string& message) : Failure(status, message), errno_(err) {}
    int error() const noexcept { return errno_; }

private:
    int errno_;
};

// The status that an errno stands for; `writing` picks the fault of the direction.
Status StatusFromErrno(int err, bool writing);
[[noreturn]] void ThrowIo(int err, bool writing, const std::string& what);

// "17 (ENDOFCHAIN)" and the like, for messages that show a sector number.
std::string SectorText(std::uint32_t sector);

} // namespace cfb
