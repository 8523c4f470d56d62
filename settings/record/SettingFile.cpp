#include "SettingFile.h"

#include "TRVFileWriter.h"
#include "TRVLog.h"

#include <QFile>

bool readSettingFile(const QString &path, _FILEDATA &record)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // One byte more than a record, so that a longer file is noticed.
    const QByteArray bytes = file.read(kSettingRecordSize + 1);
    return recordFromBytes(bytes, record);
}

QString writeSettingFile(const _FILEDATA &record, const QString &path, TRVFileWriter *writer)
{
    TRVFileWriter local;
    TRVFileWriter &use = writer ? *writer : local;
    if (!use.replaceFile(path, recordToBytes(record))) {
        TRVWarn() << use.errorString();
        return QStringLiteral("msg.file_open_fail");
    }
    return QString();
}

QString writeDefaultSettingFile(const QString &path, TRVFileWriter *writer)
{
    _FILEDATA record;
    fillDefaultSettings(record);
    return writeSettingFile(record, path, writer);
}
