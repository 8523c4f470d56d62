#pragma once

#include <QTemporaryDir>

namespace testsupport {

// While it lives, QSettings of the user scope (native and INI) read and write a private temporary
// folder, so no test sees the user's settings or another test's. Cleared at the end.
class IsolatedSettings
{
public:
    IsolatedSettings();
    ~IsolatedSettings();
    IsolatedSettings(const IsolatedSettings &) = delete;
    IsolatedSettings &operator=(const IsolatedSettings &) = delete;

    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

} // namespace testsupport
