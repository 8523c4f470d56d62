#pragma once

#include <QList>
#include <QObject>
#include <QSignalSpy>
#include <QString>
#include <QTemporaryDir>

#include <functional>

class QMessageBox;

namespace testsupport {

// The alerts on show, of every window.
QList<QMessageBox *> visibleMessageBoxes();

// Folder of the source tree (for fixtures under tests/).
QString sourceDir();

// Path of the built torva-tool.
QString toolPath();

// Waits until pred() holds, running the event loop; false after timeoutMs.
bool waitUntil(const std::function<bool()> &pred, int timeoutMs = 10000);

// Creates an empty file (and its parent folders) at root/relativePath.
QString touchFile(const QString &root, const QString &relativePath, const QByteArray &content = {});

// Runs a program and returns its exit code; stdout/stderr go to the given strings when not null.
int runProgram(const QString &program, const QStringList &args, QString *out = nullptr,
    QString *err = nullptr, int timeoutMs = 120000);

} // namespace testsupport
