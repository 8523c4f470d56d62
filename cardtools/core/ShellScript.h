#pragma once

#include <QStringList>
#include <QVariantMap>

// Keys of the error record of runShellScript.
inline const QString kShellErrorNumberKey = QStringLiteral("NSAppleScriptErrorNumber");
inline const QString kShellErrorMessageKey = QStringLiteral("NSAppleScriptErrorMessage");

// Runs the program arguments.first() with the remaining arguments, without a shell, and waits for it.
// With administrator privileges it runs through pkexec unless the process is already root.
// Returns an empty record when the program ran and exited with status 0; otherwise the record holds
// kShellErrorNumberKey (the exit status, or -1 when the program could not start or crashed) and
// kShellErrorMessageKey (its standard error, or why it could not start).
QVariantMap runShellScript(const QStringList &arguments, bool withAdministratorPrivileges);
