/*
 * Hooks Qt's process-wide message handler to copy messages of one category into the live object's
 * list, then passes each message on to the handler installed before it. The handler is static, so
 * it reaches the list through file-level pointers. A mutex guards the list.
 */
#include "LogCapture.h"

#include <QMutex>

#include <cstring>

namespace {
// Lines may come from the window's background threads while a test reads them.
QMutex linesMutex;
LogCapture *current = nullptr;
QStringList *currentLines = nullptr;
QtMessageHandler previousHandler = nullptr;
} // namespace

LogCapture::LogCapture()
{
    current = this;
    currentLines = &m_lines;
    m_previous = qInstallMessageHandler(&LogCapture::handler);
    previousHandler = m_previous;
}

LogCapture::~LogCapture()
{
    // Unhook first: a call still running on another thread then either appends before the lock is
    // taken or finds a null list.
    qInstallMessageHandler(m_previous);
    const QMutexLocker lock(&linesMutex);
    current = nullptr;
    currentLines = nullptr;
}

QStringList LogCapture::lines() const
{
    const QMutexLocker lock(&linesMutex);
    return m_lines;
}

bool LogCapture::contains(const QString &line) const
{
    return lines().contains(line);
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && std::strcmp(context.category, "torva") == 0) {
        const QMutexLocker lock(&linesMutex);
        if (currentLines)
            currentLines->append(message);
    }
    if (previousHandler)
        previousHandler(type, context, message);
}
