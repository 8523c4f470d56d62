/*
 * Runs a program to its end and turns its failures into a record of number and message. The
 * calling thread is blocked with no time limit, and the outcome is logged even when the record is
 * empty.
 */
#include "ShellScript.h"

#include "TRVLog.h"

#include <QProcess>

#include <unistd.h>

namespace {

QVariantMap errorRecord(int number, const QString &message)
{
    QVariantMap record;
    record.insert(kShellErrorNumberKey, number);
    record.insert(kShellErrorMessageKey, message);
    return record;
}

QVariantMap runArguments(QStringList arguments, bool withAdministratorPrivileges)
{
    // Checked before pkexec is put in front, which would make an empty list look runnable.
    if (arguments.isEmpty() || arguments.first().isEmpty())
        return errorRecord(-1, QStringLiteral("no program to run"));
    if (withAdministratorPrivileges && geteuid() != 0)
        arguments.prepend(QStringLiteral("pkexec"));

    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // A program that reads its input gets end of file at once instead of waiting for text nobody
    // sends.
    process.setStandardInputFile(QProcess::nullDevice());
    const QString program = arguments.takeFirst();
    process.start(program, arguments);
    if (!process.waitForStarted(-1))
        return errorRecord(-1, program + QStringLiteral(": ") + process.errorString());
    process.waitForFinished(-1);

    const QString standardError = QString::fromLocal8Bit(process.readAllStandardError());
    // Tested before the exit code, which means nothing after a crash.
    if (process.exitStatus() != QProcess::NormalExit)
        return errorRecord(-1, standardError.isEmpty() ? process.errorString() : standardError);
    if (process.exitCode() != 0)
        return errorRecord(process.exitCode(), standardError);
    return {};
}

} // namespace

QVariantMap runShellScript(const QStringList &arguments, bool withAdministratorPrivileges)
{
    const QVariantMap record = runArguments(arguments, withAdministratorPrivileges);
    TRVLog().nospace() << "ERROR=" << record;
    return record;
}
