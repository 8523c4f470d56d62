/*
 * Makes the capture tests' clips once per process, and redirects TMPDIR while a PrivateTempRoot
 * lives.
 */
#include "CaptureTestClip.h"

#include "TestClips.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace {

CaptureTestClip makeClip(const QSize &size, const QString &name)
{
    // Both clips share this folder, which stays until the process exits. It is created under the
    // TMPDIR of the first call.
    static QTemporaryDir dir;
    CaptureTestClip c;
    c.size = size;
    c.path = dir.filePath(name);
    c.ok = dir.isValid() && testsupport::makeTestClip(c.path, c.size, 20, 25);
    return c;
}

} // namespace

const CaptureTestClip &CaptureTestClip::get()
{
    static const CaptureTestClip clip
        = makeClip(QSize(352, 288), QStringLiteral("alwa_20240305_101112_F.mp4"));
    return clip;
}

const CaptureTestClip &CaptureTestClip::other()
{
    static const CaptureTestClip clip
        = makeClip(QSize(176, 144), QStringLiteral("alwa_20240305_101112_R.mp4"));
    return clip;
}

PrivateTempRoot::PrivateTempRoot()
    : m_old(qgetenv("TMPDIR"))
{
    qputenv("TMPDIR", QFile::encodeName(m_root.path()));
}

PrivateTempRoot::~PrivateTempRoot()
{
    // A null value means TMPDIR was not set, so it is removed again instead of being left empty.
    m_old.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", m_old);
}

QString PrivateTempRoot::privateFolder() const
{
    // The name ends in the effective user id: user 1000 gets torva-1000.
    return m_root.filePath(QStringLiteral("torva-%1").arg(geteuid()));
}

QStringList PrivateTempRoot::privateFiles() const
{
    return QDir(privateFolder())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}
