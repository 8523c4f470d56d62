/*
 * Checks that a set of output files appears under its final names all together or not at all.
 * Files are added to an OutputFiles object, which hands out a path to write to, and commit() gives
 * them their names; an object destroyed without a successful commit takes its files away. The
 * inner scopes matter, since they run that destructor before the folder is listed.
 */
#include "OutputFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QStringList entries(const QString &folder)
{
    // Hidden entries are listed too, so a leftover with a dot name cannot go unnoticed. Sorting by
    // name lets the tests compare whole lists.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(OutputFiles, NothingIsLeftWithoutCommit)
{
    QTemporaryDir dir;
    {
        OutputFiles files(dir.path());
        QString error;
        const QString part = files.add(QStringLiteral("a.mp4"), &error);
        ASSERT_FALSE(part.isEmpty()) << error.toStdString();
        EXPECT_EQ(entries(dir.path()).size(), 1);
    }
    EXPECT_TRUE(entries(dir.path()).isEmpty());
}

TEST(OutputFiles, CommitNamesEveryFileAndNeverReplacesOne)
{
    QTemporaryDir dir;
    QString error;
    {
        OutputFiles files(dir.path());
        ASSERT_FALSE(files.add(QStringLiteral("a.mp4"), &error).isEmpty());
        ASSERT_FALSE(files.add(QStringLiteral("b.json"), &error).isEmpty());
        ASSERT_TRUE(files.commit(&error)) << error.toStdString();
    }
    EXPECT_EQ(entries(dir.path()), (QStringList { QStringLiteral("a.mp4"), QStringLiteral("b.json") }));

    OutputFiles again(dir.path());
    // A name already taken is refused at add(), before anything is written, and the error names
    // the file.
    EXPECT_TRUE(again.add(QStringLiteral("a.mp4"), &error).isEmpty());
    EXPECT_TRUE(error.contains(QLatin1String("a.mp4")));
}

TEST(OutputFiles, AFileThatAppearsMeanwhileUndoesTheCommit)
{
    QTemporaryDir dir;
    QString error;
    {
        OutputFiles files(dir.path());
        ASSERT_FALSE(files.add(QStringLiteral("a.mp4"), &error).isEmpty());
        ASSERT_FALSE(files.add(QStringLiteral("b.mp4"), &error).isEmpty());
        // The file is created after both add() calls, so only commit() can notice it. Afterwards
        // a.mp4 must be gone as well, and the other b.mp4 must remain.
        QFile intruder(QDir(dir.path()).filePath(QStringLiteral("b.mp4")));
        ASSERT_TRUE(intruder.open(QIODevice::WriteOnly));
        intruder.write("user's");
        intruder.close();
        EXPECT_FALSE(files.commit(&error));
    }
    EXPECT_EQ(entries(dir.path()), QStringList { QStringLiteral("b.mp4") });
}

} // namespace
