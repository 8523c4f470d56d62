/*
 * Gives the tests their paths from the environment, event-loop waiting, file creation, child
 * processes and a look at open message boxes. Waiting and process running both work against a
 * timeout and report failure through the return value. runProgram blocks without running the event
 * loop, whereas waitUntil keeps it turning.
 */
#include "TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QThread>

namespace testsupport {

QString sourceDir()
{
    return QString::fromLocal8Bit(qgetenv("TORVA_SOURCE_DIR"));
}

QString toolPath()
{
    return QString::fromLocal8Bit(qgetenv("TORVA_TOOL"));
}

bool waitUntil(const std::function<bool()> &pred, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The predicate is tested before the deadline, so a condition that already holds succeeds even
    // with a timeout of zero.
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

QString touchFile(const QString &root, const QString &relativePath, const QByteArray &content)
{
    const QString path = QDir(root).filePath(relativePath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return path;
}

int runProgram(const QString &program, const QStringList &args, QString *out, QString *err, int timeoutMs)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted(10000))
        return -1;
    // Closing stdin gives a child that reads it end-of-file instead of letting it wait until the
    // timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return -2;
    }
    if (out)
        *out = QString::fromUtf8(process.readAllStandardOutput());
    if (err)
        *err = QString::fromUtf8(process.readAllStandardError());
    // Negative results stay apart from exit codes: -1 not started, -2 timed out, -3 crashed.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -3;
}

} // namespace testsupport

QList<QMessageBox *> testsupport::visibleMessageBoxes()
{
    QList<QMessageBox *> boxes;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            boxes << box;
    }
    return boxes;
}
