#pragma once

#include <QByteArray>
#include <QByteArrayList>

namespace testsupport {

struct ByteRun
{
    int status = -1; // exit code; -1 not started, -3 ended by a signal
    QByteArray out;
    QByteArray err;
};

// Runs a program with its arguments as bytes (QProcess would turn a name that is not UTF-8 into
// text first), in folder when one is given, with "NAME=value" entries added to the environment.
ByteRun runBytes(const QByteArray &program, const QByteArrayList &args, const QByteArray &folder = {},
    const QByteArrayList &environment = {});

} // namespace testsupport
