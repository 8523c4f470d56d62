/*
 * Hashes a file with SHA-256 in blocks, so memory use does not grow with its size.
 */
#include "FileHash.h"

#include "NativePath.h"

#include <QCryptographicHash>
#include <QFile>

#include <cerrno>
#include <cstring>

// Returns 64 lowercase hex digits, also for an empty file; an empty array means failure or cancel,
// with the reason in *error, which must not be null.
QByteArray fileSha256(const QString &path, QString *error, const WorkProgress *progress)
{
    QFile file;
    if (!openNativeForReading(file, path)) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        if (progress && progress->cancelled()) {
            *error = QStringLiteral("cancelled");
            return {};
        }
        const qint64 got = file.read(buffer.data(), buffer.size());
        if (got < 0) {
            *error = file.errorString();
            return {};
        }
        if (got == 0)
            break;
        hash.addData(QByteArrayView(buffer.constData(), got));
    }
    return hash.result().toHex();
}
