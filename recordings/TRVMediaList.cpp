#include "TRVMediaList.h"

#include "NativePath.h"

#include <QFile>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <vector>

#include <dirent.h>
#include <pthread.h>
#include <sched.h>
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

// ".", ".." and the "._" metadata companions that other systems leave on cards.
bool isSkippedName(const char *name)
{
    if (name[0] != '.')
        return false;
    return name[1] == '\0' || name[1] == '_' || (name[1] == '.' && name[2] == '\0');
}

// The extension's dot when it is a recording's, else nullptr.
const char *recordingExtension(const char *name)
{
    const char *dot = std::strrchr(name, '.');
    return dot && (qstricmp(dot + 1, "mp4") == 0 || qstricmp(dot + 1, "avi") == 0) ? dot : nullptr;
}

// A regular file by the listing's entry type, which needs no stat.
bool isPlainFile(const dirent *entry)
{
#ifdef _DIRENT_HAVE_D_TYPE
    return entry->d_type == DT_REG;
#else
    Q_UNUSED(entry);
    return false;
#endif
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

// The folder of a listing while it is read: its file system path with the '/' and, made once when
// first asked for, that path decoded. The folder's part of the names is decoded once: a UTF-8
// sequence never spans the '/', and bytes that are not UTF-8 are kept as they are.
class FolderPrefix
{
public:
    explicit FolderPrefix(const QByteArray &path)
        : m_bytes(path)
        , m_plain(std::all_of(path.cbegin(), path.cend(), [](char c) { return uchar(c) < 0x80; }))
    { }
    bool plain() const { return m_plain; }
    const QString &decoded()
    {
        if (!m_decodedMade) {
            m_decoded = pathFromNative(m_bytes);
            m_decodedMade = true;
        }
        return m_decoded;
    }

private:
    QByteArray m_bytes;
    bool m_plain;
    QString m_decoded;
    bool m_decodedMade = false;
};

bool isPlainName(const char *name, qsizetype length)
{
    return std::all_of(name, name + length, [](char c) { return uchar(c) < 0x80; });
}

// The walk makes one of two kinds of listed recording: a TRVMedia each (the library), or only the
// order key and the path's bytes (the command line's rows, without two allocations a file).
// Each kind says how a recording is made from a listed name and how the walk keeps it.
struct MediaKind
{
    using Entry = TRVMediaPtr;
    using Found = QVector<TRVMediaPtr>;
    struct Bytes
    {
    };

    // The recording named name (its extension's dot at dot) in the folder; false when the name is
    // no recording's. The walk's paths are clean: a normalised root and plain entry names ("." and
    // ".." skipped).
    static bool make(
        FolderPrefix &prefix, const QByteArray &, const char *name, const char *dot, Bytes &, Entry &entry)
    {
        const qsizetype length = qsizetype(std::strlen(name));
        if (isPlainName(name, length)) {
            // ASCII, as the camera names its files: the name's length is known without decoding,
            // and its bytes are its characters.
            if (!TRVMedia::hasRecordingNameLength(dot - name))
                return false;
            const QString &folder = prefix.decoded();
            QString path;
            path.reserve(folder.size() + length);
            path += folder;
            path += QLatin1String(name, length);
            entry = TRVMediaList::createMediaByCleanPath(path);
        } else {
            entry = TRVMediaList::createMediaByCleanPath(prefix.decoded() + pathFromNative(name));
        }
        return entry != nullptr;
    }
    template <typename Listing> static const char *keep(Found &, Listing &) { return nullptr; }
    static void append(Found &found, const char *, Entry &entry) { found.append(std::move(entry)); }
    static qsizetype size(const Found &found) { return found.size(); }
};

struct ListedKind
{
    // Where the path is in its folder's bytes, until the walk keeps them.
    struct Entry
    {
        qint64 orderKey;
        std::size_t pathOffset;
        int pathLength;
        bool plain;
    };
    using Found = TRVMediaList::ListedRecordings;
    using Bytes = std::vector<char>;

    // path: the entry's own, the folder's with the name.
    static bool make(FolderPrefix &prefix, const QByteArray &path, const char *name, const char *dot,
        Bytes &bytes, Entry &entry)
    {
        const qsizetype length = qsizetype(std::strlen(name));
        TRVMedia::NameFields fields;
        const bool plainName = isPlainName(name, length);
        if (plainName) {
            if (!TRVMedia::hasRecordingNameLength(dot - name))
                return false;
            fields = TRVMedia::nameFields(QLatin1String(name, dot - name));
        } else {
            // The name's length in characters decides, as for a recording made from it.
            const QString decoded = pathFromNative(name);
            const QStringView baseName = QStringView(decoded).left(decoded.lastIndexOf(u'.'));
            if (!TRVMedia::hasRecordingNameLength(baseName.size()))
                return false;
            fields = TRVMedia::nameFields(baseName);
        }
        entry = { fields.dateOrderKey(), bytes.size(), int(path.size()), plainName && prefix.plain() };
        bytes.insert(bytes.end(), path.cbegin(), path.cend());
        return true;
    }
    // The listing's bytes move to the walk's list, where they stay put; where they are now.
    template <typename Listing> static const char *keep(Found &found, Listing &listing)
    {
        if (listing.bytes.empty())
            return nullptr;
        found.bytes.push_back(std::move(listing.bytes));
        return found.bytes.back().data();
    }
    static void append(Found &found, const char *kept, const Entry &entry)
    {
        found.entries.push_back({ entry.orderKey, kept + entry.pathOffset, entry.pathLength, entry.plain });
    }
    static qsizetype size(const Found &found) { return qsizetype(found.entries.size()); }
};

// What a walk needs of one folder, in listing order: its recordings and the folders in it.
template <typename Kind> struct Listing
{
    struct Item
    {
        typename Kind::Entry entry; // a recording, when the item is no folder
        QByteArray folder;
        bool isFolder = false;
    };
    enum State { Waiting, Reading, Read };

    QByteArray path;
    State state = Waiting;
    bool opened = false;
    bool identified = false;
    FolderId id {};
    std::vector<Item> items;
    typename Kind::Bytes bytes;
};

template <typename Kind> void readListing(Listing<Kind> &listing, const std::function<bool()> &stopped)
{
    std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(listing.path.constData()), &::closedir);
    if (!dir)
        return; // unreadable: no entries
    listing.opened = true;
    struct stat info;
    if (::fstat(::dirfd(dir.get()), &info) == 0) {
        listing.identified = true;
        listing.id = { info.st_dev, info.st_ino };
    }
    QByteArray path = listing.path;
    if (!path.endsWith('/'))
        path += '/';
    const qsizetype prefixLength = path.size();
    FolderPrefix prefix(path);
    while (const dirent *entry = ::readdir(dir.get())) {
        if (stopped())
            return;
        if (isSkippedName(entry->d_name))
            continue;
        // The entry's path is made only for what needs it: most entries are plain files.
        const bool plainFile = isPlainFile(entry);
        if (!plainFile) {
            path.truncate(prefixLength);
            path += entry->d_name;
            if (isFolder(path, entry)) {
                listing.items.push_back({ {}, path, true });
                continue;
            }
        }
        const char *dot = recordingExtension(entry->d_name);
        if (!dot)
            continue;
        if (plainFile) {
            path.truncate(prefixLength);
            path += entry->d_name;
        }
        typename Kind::Entry made {};
        if (Kind::make(prefix, path, entry->d_name, dot, listing.bytes, made))
            listing.items.push_back({ std::move(made), {}, false });
    }
}

// Reads listings on a few threads, oldest request first, while the walk goes through the ones read
// already: the kernel's reads and the recordings' parsing of the folders overlap. A listing that no
// thread has started yet is read by the walk itself, so it never waits on idle threads.
template <typename Kind> class ListingReader
{
public:
    // stopped: the walk's own test, also asked while reading a listing.
    explicit ListingReader(const std::function<bool()> &stopped)
        : m_stopped([this, &stopped] { return m_closing.load(std::memory_order_relaxed) || stopped(); })
    { }
    ~ListingReader()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_closing = true;
        }
        m_changed.notify_all();
        for (std::thread &thread : m_threads)
            thread.join();
    }

    Listing<Kind> *request(QByteArray path)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Listing<Kind> &listing = m_listings.emplace_back();
        listing.path = std::move(path);
        m_waiting.push_back(&listing);
        // The threads start with the first folder below the top: a flat folder is read alone.
        if (m_listings.size() == 2)
            startThreads();
        m_changed.notify_one();
        return &listing;
    }

    // The listing, read in full; while another thread reads it, this one reads others.
    Listing<Kind> &take(Listing<Kind> *listing)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (listing->state != Listing<Kind>::Read) {
            if (listing->state == Listing<Kind>::Waiting)
                read(*listing, lock);
            else if (!readNext(lock))
                m_changed.wait(lock);
        }
        return *listing;
    }

private:
    void startThreads()
    {
        cpu_set_t cpus;
        CPU_ZERO(&cpus);
        if (::sched_getaffinity(0, sizeof cpus, &cpus) != 0)
            return;
        const int threads = std::min(CPU_COUNT(&cpus), 4) - 1;
        // A new thread starts on the CPU of the one that made it, and the kernel can leave the two
        // sharing it for milliseconds while another CPU idles; so the readers keep off this one.
        const int current = ::sched_getcpu();
        if (current >= 0)
            CPU_CLR(current, &cpus);
        try {
            for (int i = 0; i < threads; ++i) {
                m_threads.emplace_back([this] { work(); });
                ::pthread_setaffinity_np(m_threads.back().native_handle(), sizeof cpus, &cpus);
            }
        } catch (const std::system_error &) {
            // No more threads: the walk reads what the others do not.
        }
    }

    void work()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_closing) {
            if (!readNext(lock))
                m_changed.wait(lock);
        }
    }

    bool readNext(std::unique_lock<std::mutex> &lock)
    {
        while (!m_waiting.empty()) {
            Listing<Kind> *listing = m_waiting.front();
            m_waiting.pop_front();
            if (listing->state == Listing<Kind>::Waiting) {
                read(*listing, lock);
                return true;
            }
        }
        return false;
    }

    void read(Listing<Kind> &listing, std::unique_lock<std::mutex> &lock)
    {
        listing.state = Listing<Kind>::Reading;
        lock.unlock();
        readListing(listing, m_stopped);
        lock.lock();
        listing.state = Listing<Kind>::Read;
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Listing<Kind>> m_listings; // addresses stay put as it grows
    std::deque<Listing<Kind> *> m_waiting;
    std::atomic<bool> m_closing { false };
    const std::function<bool()> m_stopped;
    std::vector<std::thread> m_threads;
};

// State of one walk. Folders already entered are remembered by device and inode, so that a folder
// reached again through a link is not listed twice and link cycles end. The walk takes the listings
// in the order a plain walk reads them, so the list, its limit and its order are the same.
template <typename Kind> struct Walk
{
    Walk(typename Kind::Found &found, std::function<bool()> stop)
        : array(found)
        , stopped(std::move(stop))
        , reader(this->stopped)
    { }

    typename Kind::Found &array;
    std::function<bool()> stopped;
    std::unordered_set<FolderId, FolderIdHash> entered;
    ListingReader<Kind> reader;
};

template <typename Kind> void walkFolder(Listing<Kind> *requested, Walk<Kind> &walk)
{
    Listing<Kind> &listing = walk.reader.take(requested);
    if (!listing.opened || (listing.identified && !walk.entered.insert(listing.id).second))
        return;
    const char *kept = Kind::keep(walk.array, listing);
    std::vector<Listing<Kind> *> folders;
    for (auto &item : listing.items) {
        if (item.isFolder)
            folders.push_back(walk.reader.request(std::move(item.folder)));
    }
    auto folder = folders.begin();
    for (auto &item : listing.items) {
        if (walk.stopped())
            return;
        if (item.isFolder) {
            walkFolder(*folder++, walk);
            continue;
        }
        Kind::append(walk.array, kept, item.entry);
        if (Kind::size(walk.array) >= TRVMediaList::kMaxListing)
            return;
    }
    // Done with: the memory goes to the listings still to be read.
    listing.items = {};
}

template <typename Kind>
void walkTree(const QString &folder, typename Kind::Found &array, std::function<bool()> stopped)
{
    Walk<Kind> walk(array, std::move(stopped));
    // Listing the normalised folder keeps the listed paths equal to the recordings' own paths.
    const QString root = TRVMedia::normalisedPath(folder);
    if (!root.isEmpty())
        walkFolder(walk.reader.request(nativePath(root)), walk);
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

void TRVMediaList::setMedias(const QString &folder, QVector<TRVMediaPtr> medias)
{
    sortMedias(medias);
    TRVMediaListDelegate *delegate = nullptr;
    {
        QMutexLocker locker(&m_mutex);
        ++m_scanGeneration;
        m_directoryPath = folder;
        m_medias.swap(medias); // the old list is released below, outside the lock
        delegate = m_delegate.load();
    }
    if (delegate)
        delegate->mediaListChanged(this);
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
    walkTree<MediaKind>(folder, array, [] { return false; });
}

TRVMediaList::ListedRecordings TRVMediaList::listFolder(const QString &folder)
{
    ListedRecordings listed;
    listed.entries.reserve(kMaxListing);
    walkTree<ListedKind>(folder, listed, [] { return false; });
    // Order keys are below 2^47 (a time key below 2.8e13, times four) and the walk stops soon after
    // kMaxListing (one more a folder level, and paths are shorter than PATH_MAX), so key and place
    // share 64 bits; the places make every value distinct.
    static_assert(kMaxListing + PATH_MAX / 2 < (1 << ListedRecordings::kPlaceBits));
    Q_ASSERT(listed.entries.size() < (1u << ListedRecordings::kPlaceBits));
    listed.order.reserve(listed.entries.size());
    for (std::size_t i = 0; i < listed.entries.size(); ++i)
        listed.order.push_back(quint64(listed.entries[i].orderKey) << ListedRecordings::kPlaceBits | i);
    std::sort(listed.order.begin(), listed.order.end());
    return listed;
}

QString TRVMediaList::Listed::decodedPath() const
{
    return pathFromNative(QByteArrayView(path, pathLength));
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
    // The keys with their positions sort stably without reaching into a recording per comparison.
    std::vector<std::pair<qint64, qsizetype>> keys;
    keys.reserve(size_t(medias.size()));
    for (qsizetype i = 0; i < medias.size(); ++i)
        keys.emplace_back(medias.at(i)->dateOrderKey(), i);
    std::sort(keys.begin(), keys.end());
    QVector<TRVMediaPtr> sorted;
    sorted.reserve(medias.size());
    for (const auto &key : keys)
        sorted.append(std::move(medias[key.second]));
    medias.swap(sorted);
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
    walkTree<MediaKind>(folder, array, overtaken);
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
