#pragma once

#include <QString>

namespace testsupport {

// A small tmpfs of the test's own mounted on a folder (as root only), unmounted at the end: a real
// card that is full, out of file entries or read-only.
class TmpfsMount
{
public:
    TmpfsMount() = default;
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount &) = delete;
    TmpfsMount &operator=(const TmpfsMount &) = delete;

    // Mounts it on path (made when missing) with the mount options ("size=256k"); false with the
    // reason when that cannot be done here.
    bool mount(const QString &path, const QString &options, QString *why);
    // Takes every free byte with the file "filler", until not one more byte can be written.
    bool fill(QString *why);
    // Takes every free file entry with empty files "entry-N".
    bool fillEntries(QString *why);
    bool remountReadOnly(QString *why);

private:
    QString m_path;
    bool m_mounted = false;
};

} // namespace testsupport
