#pragma once

#include "SettingRecord.h"

#include <QByteArray>
#include <QString>

#include <optional>

class TRVFileWriter;

// Up to maxBytes from the start of the file at path. Only a regular file (or a link to one) is read:
// a FIFO or a device would block or never end. Null with a reason in *error otherwise.
std::optional<QByteArray> readRegularFile(const QString &path, qint64 maxBytes, QString *error = nullptr);

// Fills the record from the settings file at path. The record is left untouched (false) when the
// file cannot be read, is not a regular file or is not exactly one record long.
bool readSettingFile(const QString &path, _FILEDATA &record);

// Writes the record as it is (no fix-ups) over the file at path. Null on success, else the
// unlocalised key "msg.file_open_fail". A failure leaves any previous file at path whole.
QString writeSettingFile(const _FILEDATA &record, const QString &path, TRVFileWriter *writer = nullptr);

// Writes a fresh default record (checksum placeholder and plate flag as the defaults have them).
QString writeDefaultSettingFile(const QString &path, TRVFileWriter *writer = nullptr);
