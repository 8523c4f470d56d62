#pragma once

#include <QString>

// Makes an existing flat folder read-only for the test and puts it back afterwards. Permissions do
// not stop root, so as root the folder's files are moved onto a small file system mounted there,
// which is then made read-only, as a write-protected card would be.
class ReadOnlyFolder
{
public:
    ReadOnlyFolder() = default;
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // False with the reason when no read-only folder can be made here.
    bool make(const QString &path, QString *why);

private:
    QString m_path;
    bool m_mounted = false;
};
