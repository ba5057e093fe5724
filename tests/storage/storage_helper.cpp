// SPDX-License-Identifier: MIT
// A second process for the storage tests.
//   storage_helper hold FILE        opens FILE, prints "held", keeps it until stdin closes
//   storage_helper holdread FILE    the same, read only
//   storage_helper killsave FILE N  opens FILE, writes an N-byte stream "big", and saves;
//                                   the process kills itself after 1 MB of the new file
//   storage_helper large FILE MB    writes a new document FILE with a stream "big" of MB
//                                   MiB (byte i is i * 7 % 251) and a small stream
//                                   "INFO\\Version", then saves it
//   storage_helper sha1 FILE STREAM prints the SHA-1 of the stream's bytes, read through
//                                   Input a MiB at a time
//   storage_helper killdirect FILE N  opens FILE in direct mode, writes an N-byte stream
//                                   "big" and a small one "small"; the process kills
//                                   itself as the change's header is about to be written
#include "storage/cfb/fileio.h"
#include "storage/storage.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

int KillAfterOneMegabyte(std::uint64_t written)
{
    if (written >= (1u << 20))
        std::raise(SIGKILL);
    return 0;
}

// The header is the only write that ends at byte 512.
int KillAtTheHeader(std::uint64_t lengthAfterWrite)
{
    if (lengthAfterWrite == 512)
        std::raise(SIGKILL);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const std::string mode = argv[1];
    storage::Storage s;
    try {
        if (mode == "killdirect")
            s.setSaveMode(0);
        if (mode == "sha1" || mode == "holdread")
            s.setFlagReadWrite(0);
        s.Open(QString::fromLocal8Bit(argv[2]));
        if (mode == "hold" || mode == "holdread") {
            std::cout << "held" << std::endl;
            std::string line;
            while (std::getline(std::cin, line)) {
            }
            s.Close();
            return 0;
        }
        if (mode == "killsave" && argc > 3) {
            const qsizetype n = std::stoll(argv[3]);
            QByteArray bytes(n, 'k');
            s.OpenStream(1, QStringLiteral("big"));
            s.WriteData(1, QString::fromLatin1(bytes), static_cast<std::int32_t>(n));
            s.CloseStream(1);
            cfb::testing::SetWriteHook(&KillAfterOneMegabyte);
            s.Save();
            return 3; // not reached
        }
        if (mode == "killsaveimport" && argc > 3) {
            // The stream waits in the spill file, which the save turns into the new file.
            s.FileToStream(QString::fromLocal8Bit(argv[3]), QStringLiteral("big"));
            cfb::testing::SetWriteHook(&KillAfterOneMegabyte);
            s.Save();
            return 3; // not reached
        }
        if (mode == "sha1" && argc > 3) {
            QCryptographicHash hash(QCryptographicHash::Sha1);
            s.OpenStream(1, QString::fromLocal8Bit(argv[3]));
            while (!s.Eof(1))
                hash.addData(s.Input(1, 1 << 20).toLatin1());
            s.CloseStream(1);
            std::cout << hash.result().toHex().toStdString() << std::endl;
            return 0;
        }
        if (mode == "large" && argc > 3) {
            const int pieces = std::stoi(argv[3]);
            constexpr qsizetype kPiece = 1 << 20;
            QString piece(kPiece, Qt::Uninitialized);
            s.MkDir(QStringLiteral("INFO"));
            s.OpenStream(2, QStringLiteral("INFO\\Version"));
            s.WriteLine(2, QStringLiteral("Velmora Hintbox 1.0"));
            s.CloseStream(2);
            s.OpenStream(1, QStringLiteral("big"));
            for (qint64 at = 0, k = 0; k < pieces; ++k) {
                for (qsizetype i = 0; i < kPiece; ++i, ++at)
                    piece[i] = QChar(static_cast<char16_t>(at * 7 % 251));
                s.WriteData(1, piece, static_cast<std::int32_t>(kPiece));
            }
            s.CloseStream(1);
            s.Save();
            s.Close();
            return 0;
        }
        if (mode == "killdirect" && argc > 3) {
            const qsizetype n = std::stoll(argv[3]);
            cfb::testing::SetWriteHook(&KillAtTheHeader);
            s.OpenStream(1, QStringLiteral("big"));
            s.WriteData(1, QString(n, u'k'), static_cast<std::int32_t>(n));
            s.OpenStream(2, QStringLiteral("small"));
            s.WriteLine(2, QStringLiteral("tiny"));
            s.CloseStream(0);
            return 3; // not reached
        }
    } catch (const storage::StorageFailure& f) {
        std::cout << "error " << f.number() << std::endl;
        return 1;
    }
    return 2;
}
