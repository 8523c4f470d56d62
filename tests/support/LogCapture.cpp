#include "LogCapture.h"

#include <cstring>

namespace {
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
    qInstallMessageHandler(m_previous);
    current = nullptr;
    currentLines = nullptr;
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (currentLines && context.category && std::strcmp(context.category, "torva") == 0)
        currentLines->append(message);
    if (previousHandler)
        previousHandler(type, context, message);
}
