/*
 * Redirects user-scope settings to the object's temporary folder, then clears the application's
 * own settings before that folder is deleted.
 */
#include "IsolatedSettings.h"

#include <QSettings>

namespace testsupport {

IsolatedSettings::IsolatedSettings()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
}

IsolatedSettings::~IsolatedSettings()
{
    QSettings().clear();
}

} // namespace testsupport
