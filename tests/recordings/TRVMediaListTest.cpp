/*
 * Checks how TRVMediaList finds, orders and publishes recordings, using real folders on disk. The
 * static calls scanFolder, listFolder and sortMedias are compared with fixed lists or with a plain
 * walk followed by a stable sort. The later tests create a list object, set a delegate before the
 * folder, and wait for background scans before reading the result. RecordingDelegate is shared
 * between the test thread and the scanning threads, so its mutex guards the notices while they
 * arrive.
 */
#include "TRVMediaList.h"
#include "QtPrinters.h"
#include "RecordingTree.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

using recordingtree::alwaysNames;
using recordingtree::createFiles;

namespace {

// Reduces a listing to its names in list order, so that a comparison checks order and content at
// once.
QStringList fileNames(const QVector<TRVMediaPtr> &medias)
{
    QStringList names;
    for (const TRVMediaPtr &media : medias)
        names << media->fileName();
    return names;
}

// Records each change notice with what the library held at that moment.
class RecordingDelegate : public TRVMediaListDelegate
{
public:
    // Runs on the thread that delivers the notice, so it takes the mutex before touching the
    // shared fields. It asks the list for its count inside the call, which shows whether the new
    // list was already in place when the notice went out.
    void mediaListChanged(TRVMediaList *list) override
    {
        QMutexLocker locker(&mutex);
        counts << list->count();
        // Once set, the flag stays set, so one notice on the main thread is enough to fail the
        // check.
        onMainThread = onMainThread || QThread::currentThread() == QCoreApplication::instance()->thread();
        if (libraryDestroyed)
            notifiedAfterDestruction = true;
    }
    // Polled by the test thread while scans run, hence the lock; the mutex is mutable so that this
    // const method can take it.
    int notices() const
    {
        QMutexLocker locker(&mutex);
        return int(counts.size());
    }

    mutable QMutex mutex;
    QList<qint64> counts;
    bool onMainThread = false;
    // Atomic because the test thread sets it without the mutex while a scanning thread may be
    // reading it.
    std::atomic<bool> libraryDestroyed { false };
    bool notifiedAfterDestruction = false;
};

class TRVMediaListTest : public ::testing::Test
{
protected:
    QString root() const { return m_dir.path(); }
    QTemporaryDir m_dir;
};

TEST_F(TRVMediaListTest, listsEventFirstAtTheSameTime)
{
    createFiles(root(),
        { QStringLiteral("alwa_20230101_120000_F.MP4"), QStringLiteral("alwa_20230101_120000_R.MP4"),
            QStringLiteral("event_20230101_120000_F.mp4") });
    const QStringList names = fileNames(TRVMediaList::scanFolder(root()));
    ASSERT_EQ(names.size(), 3);
    EXPECT_EQ(names[0], QStringLiteral("event_20230101_120000_F.mp4"));
    // These two have the same time and division, so their order follows the folder's own listing,
    // which the file system decides. Comparing them as a set keeps the test independent of it.
    EXPECT_EQ(QSet<QString>(names.begin() + 1, names.end()),
        (QSet<QString> {
            QStringLiteral("alwa_20230101_120000_F.MP4"), QStringLiteral("alwa_20230101_120000_R.MP4") }));
}

TEST_F(TRVMediaListTest, findsNestedRecordingsAndSkipsOtherNames)
{
    createFiles(root() + QStringLiteral("/DCIM/a/b/c/d"), { QStringLiteral("motion_20230301_080000_R.mp4") });
    // Without extension, alwa, event and motion names have 22, 23 and 24 characters. The names of
    // 21 and 25 characters here must drop out, as must those with another extension or none.
    createFiles(root() + QStringLiteral("/DCIM"),
        { QStringLiteral("alwa_20230301_070000_F.MP4"), QStringLiteral("event_20230301_090000_F.AVI"),
            QStringLiteral("alwa_20230301_070000_F.jpg"), QStringLiteral("alwa_20230301_070000_F.txt"),
            QStringLiteral("alwa_20230301_070000_F.mov"), QStringLiteral("alwa_20230301_07000_F.MP4"),
            QStringLiteral("alwa_20230301_070000_F123.MP4"), QStringLiteral("alwa_20230301_070000_F"),
            QStringLiteral("._alwa_20230301_07000_F.MP4"), // metadata companion of the right length
            QStringLiteral(".event_20230301_10000_F.MP4") }); // hidden, not special: listed without time
    QDir().mkpath(root() + QStringLiteral("/DCIM/alwa_20230301_060000_F.MP4")); // a folder, not a recording
    // The folder bearing a recording's name is still entered, but the short name inside it is no
    // recording either.
    createFiles(root() + QStringLiteral("/DCIM/alwa_20230301_060000_F.MP4"), { QStringLiteral("x.mp4") });

    const QVector<TRVMediaPtr> medias = TRVMediaList::scanFolder(root());
    // The entry without a time comes first, then 07:00, 08:00 and 09:00, whatever the depth of the
    // folder.
    EXPECT_EQ(fileNames(medias),
        (QStringList { QStringLiteral(".event_20230301_10000_F.MP4"),
            QStringLiteral("alwa_20230301_070000_F.MP4"), QStringLiteral("motion_20230301_080000_R.mp4"),
            QStringLiteral("event_20230301_090000_F.AVI") }));
    EXPECT_EQ(medias[2]->path(), root() + QStringLiteral("/DCIM/a/b/c/d/motion_20230301_080000_R.mp4"));
    EXPECT_EQ(medias[2]->dir(), root() + QStringLiteral("/DCIM/a/b/c/d"));
}

TEST_F(TRVMediaListTest, invalidDateIsListedFirstWithoutTime)
{
    // The first moment of 1970 is a valid time and must not be confused with having none: it sorts
    // after the name with month 13 and before the one from 2023.
    createFiles(root(),
        { QStringLiteral("alwa_19700101_000000_F.MP4"), QStringLiteral("alwa_20231399_999999_F.MP4"),
            QStringLiteral("event_20230101_000000_F.MP4") });
    const QVector<TRVMediaPtr> medias = TRVMediaList::scanFolder(root());
    ASSERT_EQ(medias.size(), 3);
    EXPECT_EQ(medias[0]->fileName(), QStringLiteral("alwa_20231399_999999_F.MP4"));
    EXPECT_EQ(medias[0]->yyyymmddhhmiss(), QStringLiteral("00000000000000"));
    EXPECT_EQ(medias[1]->fileName(), QStringLiteral("alwa_19700101_000000_F.MP4"));
}

TEST_F(TRVMediaListTest, folderPathIsNormalisedAndUnreadablePathsYieldNothing)
{
    createFiles(root() + QStringLiteral("/DCIM"), { QStringLiteral("alwa_20230301_070000_F.MP4") });
    // The doubled and trailing slashes must not reach the paths of the recordings, which are
    // compared as text below.
    const QVector<TRVMediaPtr> medias = TRVMediaList::scanFolder(root() + QStringLiteral("//DCIM/"));
    ASSERT_EQ(medias.size(), 1);
    EXPECT_EQ(medias[0]->path(), root() + QStringLiteral("/DCIM/alwa_20230301_070000_F.MP4"));

    EXPECT_TRUE(TRVMediaList::scanFolder(root() + QStringLiteral("/missing")).isEmpty());
    EXPECT_TRUE(TRVMediaList::scanFolder(medias[0]->path()).isEmpty()); // a file, not a folder
    EXPECT_TRUE(TRVMediaList::scanFolder(QString()).isEmpty());
}

TEST_F(TRVMediaListTest, listingStopsAtTheLimit)
{
    // More recordings than the limit give a list of exactly kMaxListing, not an empty one or an
    // error.
    createFiles(root() + QStringLiteral("/one"), alwaysNames(20000));
    EXPECT_EQ(TRVMediaList::scanFolder(root() + QStringLiteral("/one")).size(), TRVMediaList::kMaxListing);
}

// Reaching the limit stops only the listing it happens in: the other folder still adds one recording,
// whichever of the two is listed first.
TEST_F(TRVMediaListTest, limitStopsOnlyTheFolderBeingListed)
{
    createFiles(root() + QStringLiteral("/x"), alwaysNames(TRVMediaList::kMaxListing));
    createFiles(root() + QStringLiteral("/y"), alwaysNames(TRVMediaList::kMaxListing, 100000));
    // Ending the whole walk at the limit would give kMaxListing, and a separate limit for each
    // folder would give twice that.
    EXPECT_EQ(TRVMediaList::scanFolder(root()).size(), TRVMediaList::kMaxListing + 1);
}

// The library's order is a stable sort by compareDate: at the same time and division, the order
// the recordings were listed in.
TEST(TRVMediaListSort, isAStableSortByDate)
{
    QVector<TRVMediaPtr> medias;
    const char *const prefixes[] = { "alwa", "motion", "event" };
    // The remainders spread 300 recordings over few sort keys: four minutes times three divisions,
    // with twenty recordings each, and sixty without a time in three divisions. So many ties would
    // expose a sort that is not stable. For example, i = 1 gives
    // /card/1/motion_20230101_120100_R.MP4.
    for (int i = 0; i < 300; ++i) {
        const QString name = QString::asprintf(
            "/card/%d/%s_20230101_12%02d00_%c.MP4", i, prefixes[i * 7 % 3], i * 5 % 4, i % 2 ? 'R' : 'F');
        // Every fifth has a date out of range, which sorts first without a time.
        medias << TRVMediaList::createMediaByPath(
            i % 5 ? name : QString(name).replace(QStringLiteral("0101"), QStringLiteral("1399")));
    }
    // Copied before sorting, because both sorts have to start from the same order for their ties
    // to be comparable.
    QVector<TRVMediaPtr> expected = medias;
    std::stable_sort(expected.begin(), expected.end(),
        [](const TRVMediaPtr &a, const TRVMediaPtr &b) { return a->compareDate(*b) < 0; });
    TRVMediaList::sortMedias(medias);
    EXPECT_EQ(medias, expected);
}

// The folders are read on several threads; the list is still the one of a plain walk in listing
// order, with recordings of equal times in the order they were listed.
TEST_F(TRVMediaListTest, listsAsAPlainWalkOfManyFolders)
{
    const char *const prefixes[] = { "alwa", "motion", "event" };
    // Ten leaf folders lie under each of four parents. A folder holds five minutes with six names
    // each, so 80 recordings across the tree share any one time and division, and their order
    // depends on the folders being joined in walk order.
    for (int folder = 0; folder < 40; ++folder) {
        QStringList names;
        for (int i = 0; i < 30; ++i)
            names << QString::asprintf(
                "%s_20230101_12%02d00_%c.MP4", prefixes[i % 3], i / 6, i % 2 ? 'R' : 'F');
        names << QStringLiteral("notes.txt");
        createFiles(root() + QString::asprintf("/DCIM/%d/%d", folder % 4, folder), names);
    }
    // The walk in the order the folders list their entries, as one thread makes it.
    QVector<TRVMediaPtr> expected;
    // A std::function captured by reference lets the lambda call itself. It returns void because
    // the ASSERT macros need that; a failed one leaves just the current call of the walk, not the
    // test.
    const std::function<void(const QString &)> walk = [&](const QString &folder) {
        DIR *dir = ::opendir(QFile::encodeName(folder).constData());
        ASSERT_NE(dir, nullptr);
        while (const dirent *entry = ::readdir(dir)) {
            const QString name = QFile::decodeName(entry->d_name);
            // Following these two entries would make the walk run in circles.
            if (name == u'.' || name == QStringLiteral(".."))
                continue;
            // A subfolder is walked at the point where it is listed, so its recordings come before
            // the later entries of its parent. Collecting subfolders for afterwards would change
            // the order of ties.
            if (entry->d_type == DT_DIR)
                walk(folder + u'/' + name);
            else if (TRVMediaPtr media = TRVMediaList::createMediaByPath(folder + u'/' + name))
                expected << media;
        }
        ::closedir(dir);
    };
    walk(root());
    std::stable_sort(expected.begin(), expected.end(),
        [](const TRVMediaPtr &a, const TRVMediaPtr &b) { return a->compareDate(*b) < 0; });
    QStringList expectedPaths, paths;
    for (const TRVMediaPtr &media : expected)
        expectedPaths << media->path();
    for (const TRVMediaPtr &media : TRVMediaList::scanFolder(root()))
        paths << media->path();
    // Checked first, so that two equally incomplete lists cannot pass as equal.
    ASSERT_EQ(paths.size(), 40 * 30);
    EXPECT_EQ(paths, expectedPaths);
}

TEST_F(TRVMediaListTest, followsLinksButEntersEachFolderOnce)
{
    QTemporaryDir outside;
    createFiles(outside.path(), { QStringLiteral("event_20230501_100000_F.MP4") });
    createFiles(root() + QStringLiteral("/a"), { QStringLiteral("alwa_20230501_100000_F.MP4") });
    createFiles(root() + QStringLiteral("/b"), {});
    // Following this link without remembering visited folders would lead from the top to a and
    // back again.
    ASSERT_TRUE(QFile::link(root(), root() + QStringLiteral("/a/loop"))); // cycle to the top
    ASSERT_TRUE(
        QFile::link(root() + QStringLiteral("/a"), root() + QStringLiteral("/b/again"))); // same folder
    ASSERT_TRUE(QFile::link(outside.path(), root() + QStringLiteral("/b/outside")));
    // A link to a file is listed under the link's own name, so the alwa recording also appears as
    // a motion one.
    ASSERT_TRUE(QFile::link(root() + QStringLiteral("/a/alwa_20230501_100000_F.MP4"),
        root() + QStringLiteral("/b/motion_20230501_100000_F.MP4"))); // link to a file
    // The target does not exist; the link must simply add nothing.
    ASSERT_TRUE(QFile::link(root() + QStringLiteral("/gone"), root() + QStringLiteral("/b/dangling")));

    // The alwa file can be reached through a, through b/again and through the loop, but is listed
    // once. The three times are equal, so the order is event, motion, alwa.
    EXPECT_EQ(fileNames(TRVMediaList::scanFolder(root())),
        (QStringList { QStringLiteral("event_20230501_100000_F.MP4"),
            QStringLiteral("motion_20230501_100000_F.MP4"), QStringLiteral("alwa_20230501_100000_F.MP4") }));
}

TEST_F(TRVMediaListTest, namesThatAreNotUtf8)
{
    const QByteArray top = QFile::encodeName(root());
    // QTemporaryDir cannot remove names it cannot decode, so they go by their bytes.
    const struct RawCleanup
    {
        // Declared before the files are made, so its destructor also runs when an ASSERT leaves
        // the test early. The files go before their folder, because rmdir removes nothing but
        // empty folders.
        QByteArray top;
        ~RawCleanup()
        {
            for (const char *name :
                { "/alwa_20230101_120000_\xff.MP4", "/\xfe\xfd/event_20230101_120000_F.MP4", "/\xc3(.MP4" })
                ::unlink((top + name).constData());
            ::rmdir((top + "/\xfe\xfd").constData());
        }
    } cleanup { top };
    ASSERT_EQ(::mkdir((top + "/\xfe\xfd").constData(), 0755), 0);
    ASSERT_TRUE(recordingtree::createRawFile(top + "/alwa_20230101_120000_\xff.MP4"));
    ASSERT_TRUE(recordingtree::createRawFile(top + "/\xfe\xfd/event_20230101_120000_F.MP4"));
    ASSERT_TRUE(recordingtree::createRawFile(top + "/\xc3(.MP4"));

    const QVector<TRVMediaPtr> medias = TRVMediaList::scanFolder(root());
    // The third file is too short a name to be a recording. The two others have the same time, so
    // the event comes first.
    ASSERT_EQ(medias.size(), 2);
    EXPECT_EQ(medias[0]->fileName(), QStringLiteral("event_20230101_120000_F.MP4"));
    // The last character comes from a byte that is not UTF-8, so the comparison stops before it;
    // the time in front of it must still be read.
    EXPECT_TRUE(medias[1]->mediaName().startsWith(QStringLiteral("alwa_20230101_120000_")));
    EXPECT_EQ(medias[1]->yyyymmddhhmiss(), QStringLiteral("20230101120000"));
}

// The command line's listing, made without a recording each, reads every name as a recording made
// from it does and keeps scanFolder's order.
TEST_F(TRVMediaListTest, listedRecordingsAreTheScannedOnes)
{
    const QByteArray top = QFile::encodeName(root());
    const char *const paths[] = {
        "/a/alwa_20230101_120000_F.MP4", // the same time in three divisions and two folders
        "/b/event_20230101_120000_R.avi", "/a/motion_20230101_120000_F.mp4", "/b/alwa_20230101_120000_R.MP4",
        "/a/alwa_20231399_999999_R.MP4", // a time out of range: the division alone
        "/a/clip_20230101_120000_F.MP4", // no division: no time
        "/a/alwa_20230101_12000_F.MP4", // too short: not listed
        "/a/n\xc3\xa4me_20230101_120000_F.MP4", // 23 bytes, 22 characters: listed without a time
        "/a/event_2023010\xc3\xa4_120000_F.MP4", // 24 bytes, 23 characters: an event
        "/a/alwa_20230101_120000_\xff.MP4", // a byte that is not UTF-8
        "/\xc3\xa9t\xc3\xa9/alwa_20230102_080000_F.MP4", // in a folder that is not ASCII
        "/\xfe\xfd/event_20230102_080000_F.MP4", // in a folder that is not UTF-8
        "/tab\tand\\/motion_20230102_080000_R.MP4",
        "/a/._alwa_20230101_120000_F.MP4", // another system's companion
    };
    // QTemporaryDir cannot remove names it cannot decode, so they go by their bytes.
    const struct RawCleanup
    {
        QByteArray top;
        // The array's length is part of this type, so adding or removing a path above means
        // changing the 14 as well.
        const char *const (&paths)[14];
        ~RawCleanup()
        {
            // Removing the folder is tried after each file. It fails without harm while other
            // files remain and succeeds after the last one.
            for (const char *path : paths) {
                const QByteArray file = top + path;
                ::unlink(file.constData());
                ::rmdir(file.left(file.lastIndexOf('/')).constData());
            }
        }
    } cleanup { top, paths };
    for (const char *path : paths) {
        const QByteArray file = top + path;
        ::mkdir(file.left(file.lastIndexOf('/')).constData(), 0755);
        ASSERT_TRUE(recordingtree::createRawFile(file)) << path;
    }
    QStringList expected, listed;
    // One text per recording joins division, time and path, so the comparison at the end covers
    // these values and their order together.
    for (const TRVMediaPtr &media : TRVMediaList::scanFolder(root()))
        expected << QString::number(media->mediaDivision()) + u' ' + media->yyyymmddhhmiss() + u' '
                + media->path();
    const TRVMediaList::ListedRecordings found = TRVMediaList::listFolder(root());
    for (const quint64 ordered : found.order) {
        const TRVMediaList::Listed &entry = found.at(ordered);
        // The flag must be true exactly when the path is pure ASCII. The cast is needed because
        // char may be signed, and bytes from 0x80 up would then count as negative and pass the
        // comparison.
        EXPECT_EQ(entry.plain,
            std::all_of(entry.path, entry.path + entry.pathLength, [](char c) { return uchar(c) < 0x80; }));
        // The time is a number here, so zeros are put in front to reach fourteen digits. A key of
        // 0 becomes 00000000000000, as yyyymmddhhmiss writes a missing time.
        listed << QString::number(entry.mediaDivision()) + u' '
                + QString::number(entry.timeKey()).rightJustified(14, u'0') + u' ' + entry.decodedPath();
    }
    // Of the fourteen paths, the short name and the companion are left out. The fixed count also
    // catches both listings losing the same entry.
    EXPECT_EQ(expected.size(), 12);
    EXPECT_EQ(listed, expected);
}

TEST_F(TRVMediaListTest, backgroundScanNotifiesWithTheNewListInPlace)
{
    createFiles(root() + QStringLiteral("/full"), alwaysNames(3));
    createFiles(root() + QStringLiteral("/empty"), {});
    // Declared before the list and thus destroyed after it, so the delegate outlives any scan the
    // list still has running.
    RecordingDelegate delegate;
    TRVMediaList list;
    list.setDelegate(&delegate);

    list.setDirectoryPath(root() + QStringLiteral("/full"));
    EXPECT_EQ(list.directoryPath(), root() + QStringLiteral("/full"));
    // The scan runs in the background, so the list may be read once its notice has arrived, not
    // right after setDirectoryPath.
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate.notices() == 1; }));
    EXPECT_EQ(delegate.counts.last(), 3);
    EXPECT_FALSE(delegate.onMainThread);
    EXPECT_EQ(list.mediaAtIndex(0)->fileName(), QStringLiteral("alwa_20230101_000000_F.MP4"));
    EXPECT_EQ(list.mediaAtIndex(2)->fileName(), QStringLiteral("alwa_20230101_000002_F.MP4"));
    // One past the end and a negative index both give null instead of reading outside the list.
    EXPECT_EQ(list.mediaAtIndex(3), nullptr);
    EXPECT_EQ(list.mediaAtIndex(-1), nullptr);

    // An empty folder is a result too: it replaces the three recordings and sends its own notice.
    list.setDirectoryPath(root() + QStringLiteral("/empty"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate.notices() == 2; }));
    EXPECT_EQ(delegate.counts.last(), 0);
    EXPECT_EQ(list.count(), 0);

    list.setDirectoryPath(QString()); // no scan, nothing changes but the stored folder
    // Waiting first gives a wrongly started scan the time to send its notice, which the count
    // would then show.
    list.waitForScans();
    EXPECT_EQ(delegate.notices(), 2);
    EXPECT_TRUE(list.directoryPath().isEmpty());
}

// A scan started earlier never replaces the list of one started later, however the two overlap.
TEST_F(TRVMediaListTest, newestOfOverlappingScansWins)
{
    createFiles(root() + QStringLiteral("/big"), alwaysNames(12000));
    createFiles(root() + QStringLiteral("/small"), alwaysNames(2, 50000));
    RecordingDelegate delegate;
    TRVMediaList list;
    list.setDelegate(&delegate);
    // Which scan ends first depends on the threads, so the overlap is repeated. The big folder
    // takes longer to read and can easily finish after the small one that was requested later.
    for (int round = 0; round < 20; ++round) {
        list.setDirectoryPath(root() + QStringLiteral("/big"));
        list.setDirectoryPath(root() + QStringLiteral("/small"));
        list.waitForScans();
        // No scan is running after the wait, so this count is final: 2 from the small folder, not
        // 12000.
        ASSERT_EQ(list.count(), 2) << "round " << round;
        EXPECT_EQ(delegate.counts.last(), 2);
    }
    // Requested last, the big folder must win as well, which rules out a list that merely prefers
    // the smaller or quicker result.
    list.setDirectoryPath(root() + QStringLiteral("/big"));
    list.waitForScans();
    EXPECT_EQ(list.count(), 12000);
}

TEST_F(TRVMediaListTest, destructionWaitsForRunningScans)
{
    createFiles(root(), alwaysNames(12000));
    RecordingDelegate delegate;
    for (int round = 0; round < 5; ++round) {
        delegate.libraryDestroyed = false;
        {
            // The inner block destroys the list right after two scans were requested, most likely
            // while they are running. The delegate lives outside it, so a late notice would reach
            // a live object and be recorded.
            TRVMediaList list;
            list.setDelegate(&delegate);
            list.setDirectoryPath(root());
            list.setDirectoryPath(root());
        }
        // Set after the destructor has returned: a notice from here until the reset in the next
        // round counts as late.
        delegate.libraryDestroyed = true;
    }
    // Lets remaining work in the global pool finish, so that a late notice has arrived before the
    // flag is read.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_FALSE(delegate.notifiedAfterDestruction);
}

} // namespace
