/*
 * Keeps a SQLite index of the recordings in a library folder, so that lists, filters and searches
 * by place need not read the video files. Recordings are the base: a write replaces a recording
 * with its track and impacts in one transaction and marks the drives as stale. Drives are derived
 * data, grouped from the recordings and rewritten together by a rebuild, which clears that mark.
 * An index has to be opened before use, and a missing or damaged one starts empty and asks for a
 * reindex. The reindex compares the folder with the rows, hashes what is new or changed, drops
 * what is gone and then rebuilds stale drives.
 */
#include "TRVLibraryIndex.h"

#include "DriveGrouping.h"
#include "LibraryLayout.h"
#include "TRVMediaList.h"
#include "VerifiedCopy.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <QUuid>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <sqlite3.h>

namespace {

// A write of the index that did not happen: the reason in *error, false.
bool indexWriteFailed(QString *error, const QString &why)
{
    // A caller may pass null when it does not want the reason; the false that follows lets writers
    // fail in a single return statement.
    if (error)
        *error = QStringLiteral("cannot write the index: %1").arg(why);
    return false;
}

// Stored in the file as user_version. An index with a higher number is refused, one with the same
// number is used as it is, and a lower one (0 in a new file) gets the statements of kSchema.
constexpr int kSchemaVersion = 1;
// Turns a search radius into degrees: 500 m is 500 / 111320, about 0.0045 degrees of latitude. For
// longitude it is multiplied by the cosine of the latitude.
constexpr double kMetersPerDegreeLatitude = 111320.0;

// Tracks and impacts hang on their recording by ON DELETE CASCADE, which SQLite obeys only with
// foreign_keys switched on for the connection. drive_id has no such reference, because the drives
// are deleted and numbered anew by a rebuild. Both start and moment count seconds, while mtime and
// backup_time are in milliseconds. The statements can run again on a file that has some of the
// tables.
const char *const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS recordings("
    " id INTEGER PRIMARY KEY, path TEXT NOT NULL UNIQUE, name TEXT NOT NULL, channel INTEGER NOT NULL,"
    " mode INTEGER NOT NULL, start INTEGER, length REAL, size INTEGER NOT NULL, mtime INTEGER NOT NULL,"
    " sha256 TEXT NOT NULL, card_name TEXT, card_serial TEXT, source_path TEXT, backup_time INTEGER,"
    " damaged INTEGER NOT NULL DEFAULT 0, impacts INTEGER NOT NULL DEFAULT 0, drive_id INTEGER)",
    // The reduced tracks apart: rows of the recordings stay small, so the list reads few pages.
    "CREATE TABLE IF NOT EXISTS tracks("
    " recording_id INTEGER PRIMARY KEY REFERENCES recordings(id) ON DELETE CASCADE,"
    " min_lat REAL, max_lat REAL, min_lon REAL, max_lon REAL, track BLOB NOT NULL)",
    "CREATE INDEX IF NOT EXISTS recordings_order ON recordings(start, mode DESC, name)",
    "CREATE INDEX IF NOT EXISTS recordings_card_file ON recordings(name, size, mtime)",
    "CREATE INDEX IF NOT EXISTS recordings_drive ON recordings(drive_id)",
    "CREATE TABLE IF NOT EXISTS impacts("
    " id INTEGER PRIMARY KEY, recording_id INTEGER NOT NULL REFERENCES recordings(id) ON DELETE CASCADE,"
    " seconds REAL NOT NULL, moment INTEGER, peak_g REAL NOT NULL)",
    "CREATE INDEX IF NOT EXISTS impacts_recording ON impacts(recording_id)",
    "CREATE TABLE IF NOT EXISTS drives("
    " id INTEGER PRIMARY KEY, channel INTEGER NOT NULL, mode INTEGER NOT NULL, start INTEGER, end INTEGER,"
    " recordings INTEGER NOT NULL, min_lat REAL, max_lat REAL, min_lon REAL, max_lon REAL, track BLOB)",
    "CREATE INDEX IF NOT EXISTS drives_box ON drives(min_lat, max_lat)",
    "CREATE TABLE IF NOT EXISTS backups("
    " id INTEGER PRIMARY KEY, started INTEGER NOT NULL, finished INTEGER, card_name TEXT, card_serial TEXT,"
    " source TEXT, folder TEXT, copied INTEGER, skipped INTEGER, failed INTEGER)",
    "CREATE TABLE IF NOT EXISTS state(key TEXT PRIMARY KEY, value INTEGER)",
};

QString sqlError(const QSqlQuery &query)
{
    return query.lastError().text();
}

// An absent value becomes a typed null, so the column holds NULL. A 0 would be a real second, the
// start of 1970, and would pass the date filters as one.
QVariant optionalValue(const std::optional<qint64> &value)
{
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::LongLong));
}

// The order is a contract with recordingFrom, which reads by position: a column added in the
// middle shifts the numbers there.
QString recordingColumns()
{
    return QStringLiteral("id, path, name, channel, mode, start, length, size, mtime, sha256, card_name,"
                          " card_serial, source_path, backup_time, damaged, impacts, drive_id");
}

// Expects the columns in the order of recordingColumns.
LibraryRecording recordingFrom(const QSqlQuery &q)
{
    LibraryRecording r;
    r.id = q.value(0).toLongLong();
    r.path = q.value(1).toString();
    r.name = q.value(2).toString();
    r.channel = q.value(3).toInt();
    r.mode = q.value(4).toInt();
    // NULL leaves start unset, which is different from a start at second 0.
    if (!q.value(5).isNull())
        r.start = q.value(5).toLongLong();
    // -1 stands for an unknown length; putRecording stores negative lengths as NULL, so the value
    // survives the round trip.
    r.lengthSeconds = q.value(6).isNull() ? -1 : q.value(6).toDouble();
    r.size = q.value(7).toLongLong();
    r.mtimeMs = q.value(8).toLongLong();
    r.sha256 = q.value(9).toString().toLatin1();
    r.cardName = q.value(10).toString();
    r.cardSerial = q.value(11).toString();
    r.sourcePath = q.value(12).toString();
    r.backupTimeMs = q.value(13).toLongLong();
    r.damaged = q.value(14).toInt() != 0;
    r.impactCount = q.value(15).toInt();
    // A recording that has not been put in a drive yet has NULL here, which reads as 0.
    r.driveId = q.value(16).toLongLong();
    return r;
}

// The where clause of a filter, with its values bound in order.
QString filterClause(const LibraryFilter &filter, QVariantList *values)
{
    // Each condition with a question mark appends its value in the same step, so the list stays in
    // placeholder order. A recording with a NULL start fails both date comparisons and so drops
    // out once either date is given.
    QStringList parts;
    if (filter.from) {
        // Day borders are reckoned in UTC; the first day counts from its midnight.
        parts << QStringLiteral("start >= ?");
        *values << QDateTime(*filter.from, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    }
    if (filter.to) {
        // The last day is included whole by comparing with the midnight after it: for 5 March the
        // limit is start < 6 March 00:00:00, so 23:59:59 on the 5th still matches.
        parts << QStringLiteral("start < ?");
        *values << QDateTime(filter.to->addDays(1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    }
    // Has no placeholder, so nothing goes into the values.
    if (filter.impactsOnly)
        parts << QStringLiteral("impacts > 0");
    return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

// Library order: start, then event before motion before always; recordings without a time (NULL)
// first. The index recordings_order holds the rows in this order, so no sort is needed.
const char kOrder[] = " ORDER BY start, mode DESC, name";

// Rolls back on destruction unless commit was called, so an early return in a writer undoes the
// statements already run. It must be created before the first statement that belongs to the
// change.
class Transaction
{
public:
    explicit Transaction(QSqlDatabase db)
        : m_db(db)
    {
        // The result is kept because a transaction that did not start must not be rolled back;
        // writers can ask with isOpen.
        m_open = m_db.transaction();
    }
    ~Transaction()
    {
        if (m_open)
            m_db.rollback();
    }
    bool isOpen() const { return m_open; }
    bool commit()
    {
        m_open = false;
        return m_db.commit();
    }

private:
    QSqlDatabase m_db;
    bool m_open = false;
};

} // namespace

// Opens nothing yet. The folder is made absolute and clean once, so paths can later be built by
// joining strings. The random part of the connection name keeps two indexes in one process apart,
// even on the same folder, as Qt finds connections by name.
TRVLibraryIndex::TRVLibraryIndex(const QString &libraryFolder)
    : m_folder(QDir::cleanPath(QDir(libraryFolder).absolutePath()))
    , m_connection(QStringLiteral("torva-library-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{ }

TRVLibraryIndex::~TRVLibraryIndex()
{
    if (QSqlDatabase::contains(m_connection)) {
        {
            // The handle lives in its own block because Qt wants no QSqlDatabase copy left when
            // removeDatabase runs. The false stops the lookup from opening a closed connection
            // just to close it.
            QSqlDatabase db = QSqlDatabase::database(m_connection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
    }
}

QString TRVLibraryIndex::absolutePath(const QString &relativePath) const
{
    return m_folder + QLatin1Char('/') + relativePath;
}

bool TRVLibraryIndex::isOpen() const
{
    // The name is looked up first, since a connection is registered only by open.
    return QSqlDatabase::contains(m_connection) && QSqlDatabase::database(m_connection, false).isOpen();
}

// Opens or creates the index and reports in m_needsReindex whether it begins empty. The first
// attempt takes the file as it is; if that cannot be read as a database it is renamed, and the
// second attempt creates a new one under the old name.
bool TRVLibraryIndex::open(QString *error)
{
    const QString path = m_folder + QLatin1Char('/') + QLatin1String(kLibraryIndexName);
    // Has to be asked before the database is opened, because SQLite creates a missing file.
    m_needsReindex = !QFile::exists(path);
    for (int attempt = 0; attempt < 2; ++attempt) {
        {
            // The second attempt reuses the connection registered by the first. The handle stays
            // inside this block so that it is gone before the file is renamed.
            QSqlDatabase db = QSqlDatabase::contains(m_connection)
                ? QSqlDatabase::database(m_connection, false)
                : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
            db.setDatabaseName(path);
            // Waits up to 10 seconds for a lock held by another connection before a statement
            // fails as busy.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
            if (db.open()) {
                QSqlQuery q(db);
                // A file that is not a database fails here already; reading every page (quick_check)
                // would cost seconds on a large library each time it opens.
                const bool whole = q.exec(QStringLiteral("SELECT count(*) FROM sqlite_schema")) && q.next();
                // Ends the read, so no open statement stands in the way of the journal change in
                // createSchema or of the close below.
                q.finish();
                if (whole && createSchema(error))
                    return true;
                // The file is a readable database and the failure lies elsewhere, for example a
                // newer schema or a full disk. Returning here keeps a good index from being set
                // aside as damaged.
                if (whole)
                    return false;
            }
            // The file must be released before the rename below, which some platforms refuse for
            // an open file.
            db.close();
        }
        // Gives up when the new index fails too, or when there is no file to set aside, as with a
        // folder that does not exist.
        if (attempt == 1 || !QFile::exists(path))
            break;
        // Not a database, or a damaged one: keep it for the user and begin a new index from the files.
        const QString aside = path + QStringLiteral(".damaged-")
            + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        // QFile::rename does not overwrite, so an index set aside earlier keeps its place and the
        // call fails instead.
        if (!QFile::rename(path, aside)) {
            if (error)
                *error = QStringLiteral("the index %1 is damaged and cannot be set aside").arg(path);
            return false;
        }
        // SQLite finds its log by the name of the database, so one left by the old file would be
        // taken as belonging to the new index.
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        // The file existed at the start, so the flag was false until now; the index that replaces
        // it has no rows.
        m_needsReindex = true;
    }
    if (error)
        *error = QStringLiteral("cannot open the index %1: %2")
                     .arg(path, QSqlDatabase::database(m_connection, false).lastError().text());
    return false;
}

bool TRVLibraryIndex::createSchema(QString *error)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    // WAL with full sync: a commit is on the disk when it returns, and a kill at any moment leaves
    // the last committed state.
    for (const char *pragma :
        // The log is cut back after a checkpoint: a rebuild of the drives writes much of the file once.
        { "PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=ON",
            "PRAGMA journal_size_limit=16777216" }) {
        if (!q.exec(QLatin1String(pragma))) {
            if (error)
                *error = QStringLiteral("cannot open the index: %1").arg(sqlError(q));
            return false;
        }
    }
    // A new file answers 0, and a failed read is treated the same; the IF NOT EXISTS in the
    // statements makes that harmless to existing tables.
    const int version = q.exec(QStringLiteral("PRAGMA user_version")) && q.next() ? q.value(0).toInt() : 0;
    q.finish();
    // Checked before the tables are touched, so an index with an unknown layout is not written in
    // the old one.
    if (version > kSchemaVersion) {
        if (error)
            *error = QStringLiteral("the index was written by a newer version of the program");
        return false;
    }
    // An index of this version is only read here: opening it needs no free space (a full disk).
    if (version == kSchemaVersion)
        return true;
    Transaction t(db);
    for (const char *statement : kSchema) {
        if (!q.exec(QLatin1String(statement))) {
            if (error)
                *error = QStringLiteral("cannot create the index: %1").arg(sqlError(q));
            return false;
        }
    }
    // user_version is part of the transaction like the tables, so an interruption leaves neither,
    // and the next opening starts again from 0.
    q.exec(QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion));
    if (!t.commit()) {
        if (error)
            *error = QStringLiteral("cannot create the index: %1").arg(db.lastError().text());
        return false;
    }
    return true;
}

// Opens no transaction of its own. Called by a writer it joins the one open on this connection, so
// a flag is committed or undone together with the rows it describes. The error text is bare,
// because writers put their own words before it.
bool TRVLibraryIndex::setState(const QString &key, qint64 value, QString *error)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO state(key, value) VALUES(?, ?)"));
    q.addBindValue(key);
    q.addBindValue(value);
    if (!q.exec()) {
        if (error)
            *error = sqlError(q);
        return false;
    }
    return true;
}

// Replaces whatever the index holds for r.path. Length, track and impacts come from facts; the id,
// length, impact count and drive in r are not used. The new row has no drive until rebuildDrives
// runs.
bool TRVLibraryIndex::putRecording(LibraryRecording r, const RecordingFacts &facts, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    Transaction t(db);
    QSqlQuery q(db);
    const auto failed = [error](const QString &why) { return indexWriteFailed(error, why); };
    if (!t.isOpen())
        return failed(db.lastError().text());
    // Deleting first lets the cascade clear the old track and impacts, so nothing of them mixes
    // with the new facts. The row may get another id, so an id read earlier need not hold after
    // this call.
    q.prepare(QStringLiteral("DELETE FROM recordings WHERE path = ?"));
    q.addBindValue(r.path);
    if (!q.exec())
        return failed(sqlError(q));
    const std::optional<BoundingBox> box = boundingBoxOf(facts.track);
    q.prepare(QStringLiteral("INSERT INTO recordings(path, name, channel, mode, start, length, size, mtime,"
                             " sha256, card_name, card_serial, source_path, backup_time, damaged, impacts)"
                             " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const QVariant noReal(QMetaType(QMetaType::Double));
    q.addBindValue(r.path);
    q.addBindValue(r.name);
    q.addBindValue(r.channel);
    q.addBindValue(r.mode);
    q.addBindValue(optionalValue(r.start));
    // A negative length means unknown and is stored as NULL.
    q.addBindValue(facts.lengthSeconds >= 0 ? QVariant(facts.lengthSeconds) : noReal);
    q.addBindValue(r.size);
    q.addBindValue(r.mtimeMs);
    q.addBindValue(QString::fromLatin1(r.sha256));
    q.addBindValue(r.cardName);
    q.addBindValue(r.cardSerial);
    q.addBindValue(r.sourcePath);
    q.addBindValue(r.backupTimeMs);
    // Either side can mark the recording: what the caller knew before or what reading the file
    // showed.
    q.addBindValue(int(r.damaged || facts.damaged));
    // The count repeats what the impacts table holds, so lists and the impact filter need no join.
    // Both are written in this transaction and so agree.
    q.addBindValue(int(facts.impacts.size()));
    if (!q.exec())
        return failed(sqlError(q));
    // Must be read before q is prepared again; the track and the impacts refer to it.
    const qint64 id = q.lastInsertId().toLongLong();
    // Without a box there is no row in tracks; rebuildDrives uses a left join and takes such a
    // recording as one with an empty track.
    if (box) {
        q.prepare(QStringLiteral("INSERT INTO tracks(recording_id, min_lat, max_lat, min_lon, max_lon, track)"
                                 " VALUES(?, ?, ?, ?, ?, ?)"));
        q.addBindValue(id);
        q.addBindValue(box->minLatitude);
        q.addBindValue(box->maxLatitude);
        q.addBindValue(box->minLongitude);
        q.addBindValue(box->maxLongitude);
        q.addBindValue(encodeTrack(facts.track));
        if (!q.exec())
            return failed(sqlError(q));
    }
    for (const RecordingImpactFact &impact : facts.impacts) {
        q.prepare(
            QStringLiteral("INSERT INTO impacts(recording_id, seconds, moment, peak_g) VALUES(?, ?, ?, ?)"));
        q.addBindValue(id);
        q.addBindValue(impact.seconds);
        // The moment is the whole second in which the impact falls: start 1000 and 12.7 seconds
        // give 1012. Without a start there is nothing to count from, so it stays NULL.
        q.addBindValue(r.start ? QVariant(*r.start + qint64(std::floor(impact.seconds)))
                               : QVariant(QMetaType(QMetaType::LongLong)));
        q.addBindValue(impact.peakG);
        if (!q.exec())
            return failed(sqlError(q));
    }
    QString why;
    // Set inside the transaction, so a committed recording cannot be missing from the drives
    // without the index saying so.
    if (!setState(QStringLiteral("drives_stale"), 1, &why))
        return failed(why);
    if (!t.commit())
        return failed(db.lastError().text());
    return true;
}

// The cascade takes the track and impacts along. A path that is not in the index deletes nothing
// and still succeeds, with the drives marked stale.
bool TRVLibraryIndex::removeRecording(const QString &relativePath, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    Transaction t(db);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM recordings WHERE path = ?"));
    q.addBindValue(relativePath);
    QString why;
    // The order matters: each step runs only if the one before it succeeded, and a failure at the
    // delete or the flag leaves the rollback to the destructor of t.
    if (!t.isOpen() || !q.exec() || !setState(QStringLiteral("drives_stale"), 1, &why) || !t.commit()) {
        if (error)
            *error = QStringLiteral("cannot write the index: %1").arg(why.isEmpty() ? sqlError(q) : why);
        return false;
    }
    return true;
}

// Reads whole rows in library order. A failed query gives an empty list, which looks the same as a
// library without matches.
QVector<LibraryRecording> TRVLibraryIndex::recordings(const LibraryFilter &filter) const
{
    QVector<LibraryRecording> rows;
    QVariantList values;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // Rows are read once from first to last, so Qt need not keep the earlier ones in memory.
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ") + recordingColumns() + QStringLiteral(" FROM recordings")
        + filterClause(filter, &values) + QLatin1String(kOrder));
    for (const QVariant &value : std::as_const(values))
        q.addBindValue(value);
    if (!q.exec())
        return rows;
    while (q.next())
        rows << recordingFrom(q);
    return rows;
}

// Fills just what a list shows: id, path, name, mode, channel, start, impacts and damaged. The
// other fields keep their defaults, so a caller that needs size, hash or card data uses recordings
// or recordingAt.
QVector<LibraryRecording> TRVLibraryIndex::listRecordings(const LibraryFilter &filter) const
{
    QVector<LibraryRecording> rows;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // SQLite's own interface for this one query: Qt's makes a QVariant of every value, which costs
    // more than the query itself on a large library.
    const QVariant handle = db.driver()->handle();
    // The variant holds a sqlite3 pointer, so data() is the address of that pointer and has to be
    // followed once more. The connection stays owned by Qt and must not be closed here.
    sqlite3 *connection = handle.isValid() ? *static_cast<sqlite3 *const *>(handle.data()) : nullptr;
    if (!connection)
        return rows;
    QVariantList values;
    const QByteArray sql
        = (QStringLiteral("SELECT id, path, mode, channel, start, impacts, damaged FROM recordings")
            + filterClause(filter, &values) + QLatin1String(kOrder))
              .toUtf8();
    sqlite3_stmt *statement = nullptr;
    // The length is given in bytes, which is why the text was turned into UTF-8 first.
    if (sqlite3_prepare_v2(connection, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK)
        return rows;
    // SQLite numbers parameters from 1. Binding as integers fits because filterClause gives
    // nothing but seconds; a filter on text or reals would need another bind call here.
    for (int i = 0; i < values.size(); ++i)
        sqlite3_bind_int64(statement, i + 1, values.at(i).toLongLong());
    // The count of the whole table is an upper bound for a filtered list, so the vector does not
    // grow while it is filled.
    rows.reserve(int(recordingCount()));
    while (sqlite3_step(statement) == SQLITE_ROW) {
        LibraryRecording r;
        r.id = sqlite3_column_int64(statement, 0);
        // The text belongs to SQLite and lasts until the next step; fromUtf8 copies it.
        r.path = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 1)),
            sqlite3_column_bytes(statement, 1));
        // Cut from the path, which saves reading another column: "a/b/X.MP4" gives "X.MP4".
        // Without a slash lastIndexOf returns -1, and position 0 takes the whole path.
        r.name = r.path.mid(r.path.lastIndexOf(QLatin1Char('/')) + 1);
        r.mode = sqlite3_column_int(statement, 2);
        r.channel = sqlite3_column_int(statement, 3);
        if (sqlite3_column_type(statement, 4) != SQLITE_NULL)
            r.start = sqlite3_column_int64(statement, 4);
        r.impactCount = sqlite3_column_int(statement, 5);
        r.damaged = sqlite3_column_int(statement, 6) != 0;
        rows << std::move(r);
    }
    // Statements made through this interface are unknown to Qt, and one left open would keep
    // SQLite from closing the connection.
    sqlite3_finalize(statement);
    return rows;
}

// The path is unique, so at most one row matches. It is relative to the library folder and must be
// written exactly as stored. A failed query is answered like a missing recording.
std::optional<LibraryRecording> TRVLibraryIndex::recordingAt(const QString &relativePath) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(
        QStringLiteral("SELECT ") + recordingColumns() + QStringLiteral(" FROM recordings WHERE path = ?"));
    q.addBindValue(relativePath);
    if (q.exec() && q.next())
        return recordingFrom(q);
    return std::nullopt;
}

qint64 TRVLibraryIndex::recordingCount() const
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (q.exec(QStringLiteral("SELECT count(*) FROM recordings")) && q.next())
        return q.value(0).toLongLong();
    return 0;
}

// The impacts in the order in which they happen within the recording, not by strength.
QVector<LibraryImpact> TRVLibraryIndex::impactsOf(qint64 recordingId) const
{
    QVector<LibraryImpact> impacts;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT seconds, peak_g FROM impacts WHERE recording_id = ? ORDER BY seconds"));
    q.addBindValue(recordingId);
    if (q.exec())
        while (q.next())
            impacts << LibraryImpact { recordingId, q.value(0).toDouble(), q.value(1).toDouble() };
    return impacts;
}

// Uses the same filter and order as the lists, but gives media objects with absolute paths. The
// files are not checked for existence here.
QVector<TRVMediaPtr> TRVLibraryIndex::medias(const LibraryFilter &filter) const
{
    QVector<TRVMediaPtr> list;
    QVariantList values;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT path FROM recordings") + filterClause(filter, &values)
        + QLatin1String(kOrder));
    for (const QVariant &value : std::as_const(values))
        q.addBindValue(value);
    if (!q.exec())
        return list;
    const QString prefix = m_folder + QLatin1Char('/');
    while (q.next())
        list << TRVMedia::mediaWithCleanPath(prefix + q.value(0).toString());
    return list;
}

// Identifies a card file without reading its content, by name, size and time, for example
// "X.MP4|1048576|1700000000000". The separator keeps the numbers apart: sizes and times 1, 23 and
// 12, 3 would otherwise run together to the same text.
QString TRVLibraryIndex::cardFileKey(const QString &name, qint64 size, qint64 mtimeMs)
{
    return name + QLatin1Char('|') + QString::number(size) + QLatin1Char('|') + QString::number(mtimeMs);
}

// Maps a key to the serials of the cards it was recorded for, one entry per row, since files with
// the same name, size and time can come from different cards. An entry is empty when the row has
// no serial.
QHash<QString, QStringList> TRVLibraryIndex::knownCardFiles() const
{
    QHash<QString, QStringList> known;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT name, size, mtime, card_serial FROM recordings")))
        return known;
    while (q.next())
        known[cardFileKey(q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toLongLong())]
            << q.value(3).toString();
    return known;
}

// A missing flag means not stale: a new index has no recordings, and the first one written sets
// it.
bool TRVLibraryIndex::drivesStale() const
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (q.exec(QStringLiteral("SELECT value FROM state WHERE key = 'drives_stale'")) && q.next())
        return q.value(0).toInt() != 0;
    return false;
}

// Groups the recordings into drives from scratch. Reading and grouping come first, then the old
// drives are replaced in one transaction, so other connections see the old set or the new one, not
// a mixture. Drive ids are given anew, so one kept from before may point to another drive
// afterwards.
bool TRVLibraryIndex::rebuildDrives(QString *error)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    struct Row
    {
        qint64 id;
        double length;
        QByteArray track;
    };
    QVector<TRVMediaPtr> medias;
    // Keyed by the address of the media object, which stays the same when the pointers in medias
    // are sorted.
    QHash<const TRVMedia *, Row> rows;
    {
        // The block ends the read of the recordings before the write begins.
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT r.id, r.path, r.length, t.track FROM recordings r"
                                   " LEFT JOIN tracks t ON t.recording_id = r.id"))) {
            if (error)
                *error = sqlError(q);
            return false;
        }
        while (q.next()) {
            TRVMediaPtr media = TRVMedia::mediaWithCleanPath(absolutePath(q.value(1).toString()));
            // The row is stored while media still holds the object; after the move below, get()
            // would return null.
            rows.insert(media.get(),
                Row { q.value(0).toLongLong(), q.value(2).isNull() ? -1 : q.value(2).toDouble(),
                    q.value(3).toByteArray() });
            medias << std::move(media);
        }
    }
    // Must come before the grouping: the members of a drive are positions in this sorted list, so
    // its order may not change until the last drive is written.
    TRVMediaList::sortMedias(medias);
    const QVector<TRVDrive> drives
        = groupDrives(medias, [&rows](const TRVMedia &media) { return rows.value(&media).length; });

    Transaction t(db);
    QSqlQuery q(db);
    const auto failed = [error](const QString &why) { return indexWriteFailed(error, why); };
    if (!t.isOpen())
        return failed(db.lastError().text());
    if (!q.exec(QStringLiteral("DELETE FROM drives")))
        return failed(sqlError(q));
    QSqlQuery insert(db);
    insert.prepare(
        QStringLiteral("INSERT INTO drives(channel, mode, start, end, recordings, min_lat, max_lat,"
                       " min_lon, max_lon, track) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery member(db);
    member.prepare(QStringLiteral("UPDATE recordings SET drive_id = ? WHERE id = ?"));
    const QVariant noReal(QMetaType(QMetaType::Double));
    for (const TRVDrive &drive : drives) {
        QVector<ReducedPoint> track;
        // Without a start second the drive counts from 0.
        const qint64 driveStart = drive.startSecond.value_or(0);
        for (qsizetype index : drive.members) {
            const TRVMedia &media = *medias.at(index);
            // Shifts points from the time of their recording to the time of the drive: with a
            // recording that begins 60 seconds after the drive, a point at 5 becomes 65. A
            // recording without a start gets offset 0.
            const double offset = double(recordingStartSecond(media).value_or(driveStart) - driveStart);
            for (ReducedPoint p : decodeTrack(rows.value(&media).track)) {
                p.seconds += offset;
                track << p;
            }
        }
        // The joined track is as long as those of its members together, so it is thinned again.
        // The box is taken afterwards and so fits the points that are stored.
        track = thinTrack(track);
        const std::optional<BoundingBox> box = boundingBoxOf(track);
        insert.addBindValue(drive.channel);
        insert.addBindValue(drive.division);
        insert.addBindValue(optionalValue(drive.startSecond));
        insert.addBindValue(optionalValue(drive.endSecond));
        insert.addBindValue(int(drive.members.size()));
        // Without a box the limits are NULL. Comparisons with NULL do not hold in SQL, so
        // drivesNear passes over such a drive.
        insert.addBindValue(box ? QVariant(box->minLatitude) : noReal);
        insert.addBindValue(box ? QVariant(box->maxLatitude) : noReal);
        insert.addBindValue(box ? QVariant(box->minLongitude) : noReal);
        insert.addBindValue(box ? QVariant(box->maxLongitude) : noReal);
        insert.addBindValue(encodeTrack(track));
        if (!insert.exec())
            return failed(sqlError(insert));
        const qint64 driveId = insert.lastInsertId().toLongLong();
        // Writes the new id over the old one in the recordings. Qt starts binding at the first
        // placeholder again after exec, so the statement is prepared once for the whole run.
        for (qsizetype index : drive.members) {
            member.addBindValue(driveId);
            member.addBindValue(rows.value(medias.at(index).get()).id);
            if (!member.exec())
                return failed(sqlError(member));
        }
    }
    QString why;
    // Cleared together with the new drives: if the commit does not happen, the flag stays set and
    // the rebuild is tried again later.
    if (!setState(QStringLiteral("drives_stale"), 0, &why))
        return failed(why);
    if (!t.commit())
        return failed(db.lastError().text());
    // Moves the log into the database and cuts it to zero length. SQLite cannot do this inside a
    // transaction, hence after the commit; the drives are stored by then, so the result is not
    // looked at.
    q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return true;
}

// Finds drives that pass within the radius, nearest first. SQL narrows them down by their boxes,
// which is cheap; then the track of each remaining drive is decoded and measured. A last query
// finds the recording that shows the moment of passing.
QVector<DrivePass> TRVLibraryIndex::drivesNear(double latitude, double longitude, double radiusMeters) const
{
    QVector<DrivePass> passes;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    const double dLat = radiusMeters / kMetersPerDegreeLatitude;
    // A degree of longitude shrinks with the cosine: at latitude 60 it is half as long, so 500 m
    // need about 0.009 degrees there and not 0.0045. The lower limit 0.01 keeps the division
    // finite at the poles.
    const double cosLat = std::max(0.01, std::cos(latitude * 3.14159265358979323846 / 180.0));
    const double dLon = std::min(360.0, radiusMeters / (kMetersPerDegreeLatitude * cosLat));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(
        QStringLiteral("SELECT id, channel, start, track FROM drives WHERE min_lat <= ? AND max_lat >= ?"
                       " AND min_lon <= ? AND max_lon >= ?"));
    // Two boxes overlap when each begins before the other ends, so the minimum is compared with
    // the upper edge of the search and the maximum with the lower one.
    q.addBindValue(latitude + dLat);
    q.addBindValue(latitude - dLat);
    q.addBindValue(longitude + dLon);
    q.addBindValue(longitude - dLon);
    if (!q.exec())
        return passes;
    while (q.next()) {
        const std::optional<NearestPass> pass
            = nearestPass(decodeTrack(q.value(3).toByteArray()), latitude, longitude);
        // A box can cover the point while the track runs around it at a distance, so the measured
        // distance decides.
        if (!pass || pass->meters > radiusMeters)
            continue;
        DrivePass p;
        p.driveId = q.value(0).toLongLong();
        p.channel = q.value(1).toInt();
        if (!q.value(2).isNull())
            p.driveStart = q.value(2).toLongLong();
        p.meters = pass->meters;
        // Whole seconds, rounded down: a drive from 1000 with the nearest point at 65.8 gives
        // 1065. Without a start the moment counts from 0.
        p.momentSecond = p.driveStart.value_or(0) + qint64(std::floor(pass->seconds));
        passes << p;
    }
    // Ends the outer read before the members are queried.
    q.finish();
    // The recording of each drive that holds the moment: the last one starting at or before it.
    QSqlQuery member(db);
    // Known starts sort first, then those not after the moment, then the latest. With starts 100,
    // 160 and 220 and the moment 200, the first two qualify and 160 wins.
    member.prepare(QStringLiteral("SELECT path, start FROM recordings WHERE drive_id = ?"
                                  " ORDER BY start IS NULL, start <= ? DESC, start DESC LIMIT 1"));
    for (DrivePass &p : passes) {
        member.addBindValue(p.driveId);
        member.addBindValue(p.momentSecond);
        if (member.exec() && member.next()) {
            p.recordingPath = absolutePath(member.value(0).toString());
            // In that example 200 - 160 gives 40 seconds. The lower limit 0 covers a recording
            // that begins after the moment, and one without a start is shown from its beginning.
            p.secondsIntoRecording = member.value(1).isNull()
                ? 0.0
                : std::max(0.0, double(p.momentSecond - member.value(1).toLongLong()));
        }
        // Frees the statement for the next drive. If no recording was found, the pass stays in the
        // list without a path.
        member.finish();
    }
    std::sort(passes.begin(), passes.end(),
        [](const DrivePass &a, const DrivePass &b) { return a.meters < b.meters; });
    return passes;
}

// Relies on the drive ids written by the last rebuild. One matching row is enough, and a failed
// query counts as no impact.
bool TRVLibraryIndex::driveHoldsImpact(qint64 driveId) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT 1 FROM recordings WHERE drive_id = ? AND impacts > 0 LIMIT 1"));
    q.addBindValue(driveId);
    return q.exec() && q.next();
}

// Records a run at its beginning, with finished left NULL, so an interrupted backup stays visible.
// The id returned is needed by finishBackup; 0 means failure, as SQLite numbers these rows from 1.
qint64 TRVLibraryIndex::beginBackup(const LibraryBackupRecord &r, QString *error)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("INSERT INTO backups(started, card_name, card_serial, source, folder, copied,"
                             " skipped, failed) VALUES(?, ?, ?, ?, ?, 0, 0, 0)"));
    q.addBindValue(r.startedMs);
    q.addBindValue(r.cardName);
    q.addBindValue(r.cardSerial);
    q.addBindValue(r.source);
    q.addBindValue(r.folder);
    if (!q.exec()) {
        if (error)
            *error = QStringLiteral("cannot write the index: %1").arg(sqlError(q));
        return 0;
    }
    return q.lastInsertId().toLongLong();
}

// Completes the row of beginBackup and leaves card, source and folder as they were. An id without
// a row changes nothing and still returns true.
bool TRVLibraryIndex::finishBackup(qint64 id, const LibraryBackupRecord &r, QString *error)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(
        QStringLiteral("UPDATE backups SET finished = ?, copied = ?, skipped = ?, failed = ? WHERE id = ?"));
    q.addBindValue(r.finishedMs);
    q.addBindValue(r.copied);
    q.addBindValue(r.skipped);
    q.addBindValue(r.failed);
    q.addBindValue(id);
    if (!q.exec()) {
        if (error)
            *error = QStringLiteral("cannot write the index: %1").arg(sqlError(q));
        return false;
    }
    return true;
}

// In the order the runs were begun. A run that was not finished has NULL there, which reads as 0.
QVector<LibraryBackupRecord> TRVLibraryIndex::backups() const
{
    QVector<LibraryBackupRecord> list;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.exec(QStringLiteral("SELECT started, finished, card_name, card_serial, source, folder, copied,"
                               " skipped, failed FROM backups ORDER BY id")))
        return list;
    // The values fill the record by position, so the SELECT and the members of the struct must
    // keep the same order.
    while (q.next())
        list << LibraryBackupRecord { q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString(),
            q.value(3).toString(), q.value(4).toString(), q.value(5).toString(), q.value(6).toInt(),
            q.value(7).toInt(), q.value(8).toInt() };
    return list;
}

// Returns SQLite's own answer: the single line "ok" for a sound file, otherwise the problems, one
// per line. It reads the whole database and so takes long on a large one.
QString TRVLibraryIndex::integrityCheck() const
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.exec(QStringLiteral("PRAGMA integrity_check")))
        return sqlError(q);
    QStringList lines;
    while (q.next())
        lines << q.value(0).toString();
    return lines.join(QLatin1Char('\n'));
}

// Brings the index in line with the files in the folder. Each change is committed by itself, so a
// cancel or an error keeps what was done before it, and the next run goes on from there because
// unchanged files are passed over.
ReindexOutcome reindexLibrary(TRVLibraryIndex &index, const std::atomic_bool *cancel)
{
    ReindexOutcome outcome;
    const CardFiles files = walkCard(index.libraryFolder());
    QHash<QString, LibraryRecording> rows;
    for (LibraryRecording &row : index.recordings())
        rows.insert(row.path, std::move(row));
    QSet<QString> present;
    for (const FoundFile &file : files.recordings) {
        if (cancel && cancel->load())
            break;
        // Noted before the checks below, so a file that is skipped or cannot be read still counts
        // as present and keeps its row.
        present.insert(file.relativePath);
        const auto row = rows.constFind(file.relativePath);
        // Equal size and time are taken as unchanged, which spares hashing the whole library at
        // each run.
        if (row != rows.constEnd() && row->size == file.size && row->mtimeMs == file.mtimeMs)
            continue;
        // A copy from a card keeps the bytes that were verified as its truth: a change to the file is
        // damage, found and mended by a backup with rehash, never taken over into the index.
        if (row != rows.constEnd() && !row->sourcePath.isEmpty())
            continue;
        QString error;
        // Starting from the old row keeps what the file cannot tell, such as the card data and the
        // backup time; the rest is set anew below.
        LibraryRecording r = row != rows.constEnd() ? *row : LibraryRecording();
        r.sha256 = sha256OfFile(file.absolutePath, &error, cancel);
        if (r.sha256.isEmpty())
            continue; // unreadable now: tried again next time
        const TRVMedia media(file.absolutePath);
        r.path = file.relativePath;
        r.name = media.fileName();
        r.channel = recordingChannel(media);
        r.mode = media.mediaDivision();
        r.start = recordingStartSecond(media);
        r.size = file.size;
        r.mtimeMs = file.mtimeMs;
        // A file first found here has no backup time, so the time of its discovery stands in for
        // it. A changed file keeps the one it had.
        if (row == rows.constEnd())
            r.backupTimeMs = QDateTime::currentMSecsSinceEpoch();
        if (!index.putRecording(r, readRecordingFacts(file.absolutePath), &error)) {
            outcome.ok = false;
            outcome.message = error;
            return outcome;
        }
        ++(row == rows.constEnd() ? outcome.added : outcome.changed);
    }
    // After a cancel the walk may have stopped early, so present would lack files that are there.
    if (!(cancel && cancel->load())) {
        for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
            // The disk is asked again before a row goes: a file the walk did not list, but which
            // exists, stays in the index.
            if (present.contains(it.key()) || QFile::exists(index.absolutePath(it.key())))
                continue;
            QString error;
            if (!index.removeRecording(it.key(), &error)) {
                outcome.ok = false;
                outcome.message = error;
                return outcome;
            }
            ++outcome.removed;
        }
    }
    // Runs after a cancel too, because recordings committed until then have already made the
    // drives stale. The flag is stored, so a rebuild that failed in an earlier run is made up for
    // here even when no file changed.
    if (index.drivesStale()) {
        QString error;
        if (!index.rebuildDrives(&error)) {
            outcome.ok = false;
            outcome.message = error;
        }
    }
    return outcome;
}
