/*
 * Tests the conversion of a date and time to the text of the setting file, and the writing of that
 * text over an existing file. The conversion is checked with fixed values and under several
 * locales. The writing works in a temporary folder, where contentOf() reads back what is on disk
 * after a success and after a failure.
 */
#include "TimeSetFile.h"
#include "ReadOnlyFolder.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

struct TextCase
{
    QDate date;
    QTime time;
    const char *expected; // empty: nothing to write
};

TEST(TimeSetFile, NineteenBytesOfDateAndTime)
{
    // Years outside 1 to 9999 don't fit four digits and, like an invalid date or time, give an
    // empty text. The 999 milliseconds are cut off, not rounded up to the next day.
    const TextCase cases[] = {
        { QDate(2025, 3, 5), QTime(7, 4, 9), "2025/03/05 07:04:09" },
        { QDate(1, 1, 1), QTime(0, 0, 0), "0001/01/01 00:00:00" },
        { QDate(9999, 12, 31), QTime(23, 59, 59, 999), "9999/12/31 23:59:59" },
        { QDate(2024, 2, 29), QTime(12, 0, 0), "2024/02/29 12:00:00" },
        { QDate(10000, 1, 1), QTime(0, 0, 0), "" },
        { QDate(-5, 1, 1), QTime(0, 0, 0), "" },
        { QDate(), QTime(0, 0, 0), "" },
        { QDate(2025, 3, 5), QTime(), "" },
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(timeSetText(c.date, c.time), QByteArray(c.expected))
            << c.date.toString(Qt::ISODate).toStdString();
}

TEST(TimeSetFile, WesternDigitsWhateverTheLocale)
{
    // The default locale belongs to the whole process, so it is put back after the loop; EXPECT_EQ
    // lets a failing case get that far.
    const QLocale before;
    for (const QLocale &locale :
        { QLocale(QLocale::Arabic, QLocale::Egypt), QLocale(QLocale::Persian, QLocale::Iran),
            QLocale(QLocale::Thai, QLocale::Thailand), QLocale(QLocale::Korean) }) {
        QLocale::setDefault(locale);
        EXPECT_EQ(timeSetText(QDate(2025, 3, 5), QTime(17, 4, 9)), QByteArray("2025/03/05 17:04:09"))
            << locale.name().toStdString();
    }
    QLocale::setDefault(before);
}

TEST(TimeSetFile, ReplacesALongerOldFileWhole)
{
    QTemporaryDir dir;
    const QString path = testsupport::touchFile(
        dir.path(), QStringLiteral("timeset.cfg"), "1999/12/31 23:59:59 and an old tail\r\n");
    QString error;
    ASSERT_TRUE(writeTimeSetFile(path, QDate(2025, 3, 5), QTime(7, 4, 9), &error)) << error.toStdString();
    EXPECT_EQ(contentOf(path), QByteArray("2025/03/05 07:04:09"));
    // Hidden files are listed too, so a temporary file left beside the target would show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
        QStringList { QStringLiteral("timeset.cfg") });
}

TEST(TimeSetFile, FailuresAreReportedAndLeaveTheOldFile)
{
    QTemporaryDir dir;
    const QString card = QDir(dir.path()).filePath(QStringLiteral("card"));
    const QString path
        = testsupport::touchFile(card, QStringLiteral("timeset.cfg"), "old content, 24 bytes..");
    ReadOnlyFolder readOnly;
    QString why;
    if (!readOnly.make(card, &why))
        GTEST_SKIP() << "no read-only folder here: " << why.toStdString();

    QString error;
    EXPECT_FALSE(writeTimeSetFile(path, QDate(2025, 3, 5), QTime(7, 4, 9), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(contentOf(path), QByteArray("old content, 24 bytes.."));

    // Emptied so that the next check can't pass on the first failure's text.
    error.clear();
    EXPECT_FALSE(writeTimeSetFile(QDir(dir.path()).filePath(QStringLiteral("pulled/timeset.cfg")),
        QDate(2025, 3, 5), QTime(7, 4, 9), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
