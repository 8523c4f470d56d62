#pragma once

#include <QLoggingCategory>

// Diagnostic lines go to stderr or the journal and are never shown to the user.
Q_DECLARE_LOGGING_CATEGORY(lcTorva)

#define TRVLog() qCInfo(lcTorva).noquote()
#define TRVWarn() qCWarning(lcTorva).noquote()
