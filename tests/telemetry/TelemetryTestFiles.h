#pragma once

#include "TelemetrySample.h"

#include <QByteArray>
#include <QString>
#include <QVector>

namespace telemetrytest {

// A plain sample near Seoul City Hall, varied by index.
TelemetrySample sample(int index);
QVector<TelemetrySample> samples(int count);

void putBE32(QByteArray &data, quint32 offset, quint32 value);
quint32 be32(const QByteArray &data, quint32 offset);
bool writeFile(const QString &path, const QByteArray &bytes);

} // namespace telemetrytest
