#pragma once

#include <QString>
#include <QStringList>

// The files of one piece of work, each written under a temporary name beside its final one (a
// hidden ".NAME.part-XXXXXX") and renamed only when all are whole. Whatever has not been committed
// is removed when the set goes away, so a failure or a cancel leaves nothing behind.
class OutputFiles
{
public:
    explicit OutputFiles(const QString &folder);
    ~OutputFiles(); // removes the temporary files not committed
    OutputFiles(const OutputFiles &) = delete;
    OutputFiles &operator=(const OutputFiles &) = delete;

    QString folder() const { return m_folder; }
    // A temporary file for the final name (made empty, mode 0644 less the umask); empty with the
    // reason when it cannot be made or the final name is taken.
    QString add(const QString &finalName, QString *error);
    QString temporaryPath(const QString &finalName) const;
    QStringList finalNames() const;

    // Renames every temporary file to its final name, refusing to replace anything. On failure the
    // ones renamed already are removed again and false comes with the reason.
    bool commit(QString *error);

private:
    struct Entry
    {
        QString finalName;
        QString temporary;
    };
    QString m_folder;
    QList<Entry> m_entries;
    bool m_committed = false;
};
