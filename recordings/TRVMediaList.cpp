#include "TRVMediaList.h"

#include "NativePath.h"

#include <QFile>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <unordered_set>

#include <dirent.h>
#include <sys/stat.h>

namespace {

struct FolderId
{
    dev_t device;
    ino_t inode;
    bool operator==(const FolderId &other) const { return device == other.device && inode == other.inode; }
};

struct FolderIdHash
{
    size_t operator()(const FolderId &id) const
    {
        return std::hash<quint64>()(quint64(id.inode) * 1000003u ^ quint64(id.device));
    }
};

// State of one walk. Folders already entered are remembered by device and inode, so that a folder
// reached again through a link is not listed twice and link cycles end.
struct Walk
{
    QVector<TRVMediaPtr> &array;
    std::function<bool()> stopped;
    std::unordered_set<FolderId, FolderIdHash> entered;
};

// ".", ".." and the "._" metadata companions that other systems leave on cards.
bool isSkippedName(const char *name)
{
    if (name[0] != '.')
        return false;
    return name[1] == '\0' || name[1] == '_' || (name[1] == '.' && name[2] == '\0');
}

bool hasRecordingExtension(const char *name)
{
    const char *dot = std::strrchr(name, '.');
    return dot && (qstricmp(dot + 1, "mp4") == 0 || qstricmp(dot + 1, "avi") == 0);
}

// The listing's entry type is enough for plain entries; links (followed) and file systems that do not
// report types need a stat.
bool isFolder(const QByteArray &path, const dirent *entry)
{
#ifdef _DIRENT_HAVE_D_TYPE
    if (entry->d_type == DT_DIR)
        return true;
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
        return false;
#else
    Q_UNUSED(entry);
#endif
    struct stat info;
    return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

void walkFolder(const QByteArray &folder, Walk &walk)
{
    std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(folder.constData()), &::closedir);
    if (!dir)
        return; // unreadable: no entries
    struct stat info;
    if (::fstat(::dirfd(dir.get()), &info) == 0 && !walk.entered.insert({ info.st_dev, info.st_ino }).second)
        return;

    QByteArray prefix = folder;
    if (!prefix.endsWith('/'))
        prefix += '/';
    const qsizetype prefixLength = prefix.size();
    QByteArray path = prefix;
    // The folder's part of the names is decoded once: a UTF-8 sequence never spans the '/', and
    // bytes that are not UTF-8 are kept as they are.
    const QString decodedPrefix = pathFromNative(prefix);
    while (const dirent *entry = ::readdir(dir.get())) {
        if (walk.stopped())
            return;
        if (isSkippedName(entry->d_name))
            continue;
        path.truncate(prefixLength);
        path += entry->d_name;
        if (isFolder(path, entry)) {
            walkFolder(path, walk);
            continue;
        }
        if (!hasRecordingExtension(entry->d_name))
            continue;
        // The walk's paths are clean: a normalised root and plain entry names ("." and ".." skipped).
        if (TRVMediaPtr media
            = TRVMediaList::createMediaByCleanPath(decodedPrefix + pathFromNative(entry->d_name))) {
            walk.array.append(std::move(media));
            if (walk.array.size() >= TRVMediaList::kMaxListing)
                return;
        }
    }
}

void walkTree(const QString &folder, QVector<TRVMediaPtr> &array, std::function<bool()> stopped)
{
    Walk walk { array, std::move(stopped), {} };
    // Listing the normalised folder keeps the listed paths equal to the recordings' own paths.
    const QString root = TRVMedia::normalisedPath(folder);
    if (!root.isEmpty())
        walkFolder(nativePath(root), walk);
}

} // namespace

TRVMediaList::TRVMediaList() = default;

TRVMediaList::~TRVMediaList()
{
    ++m_scanGeneration; // overtakes every running scan, so each stops at its next entry
    waitForScans();
}

void TRVMediaList::setDirectoryPath(const QString &path)
{
    quint64 generation = 0;
    {
        QMutexLocker locker(&m_mutex);
        m_directoryPath = path;
        if (path.isEmpty())
            return;
        generation = ++m_scanGeneration;
    }
    QFuture<void> scan = QtConcurrent::run(
        QThreadPool::globalInstance(), [this, path, generation] { runScan(path, generation); });
    QMutexLocker locker(&m_scansMutex);
    m_scans.removeIf([](const QFuture<void> &running) { return running.isFinished(); });
    m_scans.append(scan);
}

void TRVMediaList::clear()
{
    QMutexLocker locker(&m_mutex);
    ++m_scanGeneration;
    m_directoryPath.clear();
    m_medias.clear();
}

QString TRVMediaList::directoryPath() const
{
    QMutexLocker locker(&m_mutex);
    return m_directoryPath;
}

qint64 TRVMediaList::count() const
{
    QMutexLocker locker(&m_mutex);
    return m_medias.size();
}

TRVMediaPtr TRVMediaList::mediaAtIndex(qint64 index) const
{
    QMutexLocker locker(&m_mutex);
    if (index < 0 || index >= m_medias.size())
        return nullptr;
    return m_medias.at(index);
}

QVector<TRVMediaPtr> TRVMediaList::medias() const
{
    QMutexLocker locker(&m_mutex);
    return m_medias;
}

void TRVMediaList::addMedia(const TRVMediaPtr &media)
{
    QMutexLocker locker(&m_mutex);
    m_medias.append(media);
}

QVector<TRVMediaPtr> TRVMediaList::scanFolder(const QString &folder)
{
    QVector<TRVMediaPtr> array;
    eachDir(folder, array);
    sortMedias(array);
    return array;
}

void TRVMediaList::eachDir(const QString &folder, QVector<TRVMediaPtr> &array)
{
    walkTree(folder, array, [] { return false; });
}

TRVMediaPtr TRVMediaList::createMediaByPath(const QString &path)
{
    return createMediaByCleanPath(TRVMedia::normalisedPath(path));
}

TRVMediaPtr TRVMediaList::createMediaByCleanPath(const QString &normalised)
{
    const QStringView lastComponent = QStringView(normalised).mid(normalised.lastIndexOf(u'/') + 1);
    const qsizetype dot = lastComponent.lastIndexOf(u'.');
    const QStringView baseName = dot >= 0 ? lastComponent.left(dot) : lastComponent;
    if (!TRVMedia::hasRecordingNameLength(baseName.size()))
        return nullptr;
    if (baseName.startsWith(u"alwa_") && !checkTimeByName(baseName, TRVMedia::kAlwaysTimePos))
        return nullptr;
    if (baseName.startsWith(u"motion_") && !checkTimeByName(baseName, TRVMedia::kMotionTimePos))
        return nullptr;
    if (baseName.startsWith(u"event_") && !checkTimeByName(baseName, TRVMedia::kEventTimePos))
        return nullptr;
    return TRVMedia::mediaWithCleanPath(normalised);
}

bool TRVMediaList::checkTimeByName(QStringView baseName, qint64 startPos)
{
    return startPos >= 0 && baseName.size() >= startPos + TRVMedia::kTimeFieldLength;
}

void TRVMediaList::sortMedias(QVector<TRVMediaPtr> &medias)
{
    std::stable_sort(medias.begin(), medias.end(),
        [](const TRVMediaPtr &a, const TRVMediaPtr &b) { return a->compareDate(*b) < 0; });
}

void TRVMediaList::waitForScans() const
{
    for (;;) {
        QList<QFuture<void>> scans;
        {
            QMutexLocker locker(&m_scansMutex);
            scans = m_scans;
        }
        bool allFinished = true;
        for (QFuture<void> &scan : scans) {
            if (!scan.isFinished()) {
                allFinished = false;
                scan.waitForFinished();
            }
        }
        if (allFinished)
            return;
    }
}

void TRVMediaList::runScan(const QString &folder, quint64 generation)
{
    const auto overtaken = [this, generation] { return m_scanGeneration.load() != generation; };
    QVector<TRVMediaPtr> array;
    walkTree(folder, array, overtaken);
    if (overtaken())
        return;
    sortMedias(array);

    TRVMediaListDelegate *delegate = nullptr;
    {
        QMutexLocker locker(&m_mutex);
        if (overtaken())
            return;
        m_medias.swap(array); // the old list is released below, outside the lock
        delegate = m_delegate.load();
    }
    if (delegate)
        delegate->mediaListChanged(this);
}
