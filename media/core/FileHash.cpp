#include "FileHash.h"

#include "NativePath.h"

#include <QFile>

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <memory>

QByteArray fileSha256(const QString &path, QString *error, const WorkProgress *progress)
{
    QFile file;
    if (!openNativeForReading(file, path)) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return {};
    }
    // OpenSSL's digest: Qt's own SHA-256 is a tenth of its speed, and a clip hashes every source whole.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> hash(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!hash || EVP_DigestInit_ex(hash.get(), EVP_sha256(), nullptr) != 1) {
        *error = QStringLiteral("no SHA-256");
        return {};
    }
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
        EVP_DigestUpdate(hash.get(), buffer.constData(), size_t(got));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(hash.get(), digest, &length) != 1) {
        *error = QStringLiteral("no SHA-256");
        return {};
    }
    return QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex();
}
