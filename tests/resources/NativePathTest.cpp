// Paths as the file system's bytes: every byte string comes back exactly; the screen sees U+FFFD.
#include "NativePath.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The bytes go in through pathFromNative(), and "shown" is what displayPath() must make of the
// result.
struct NameCase
{
    const char *what;
    QByteArray bytes;
    QString shown;
};

const QString kReplacement(QChar::ReplacementCharacter);

// Each byte that cannot be decoded shows as its own U+FFFD, not one for a whole broken sequence.
// "a\xE2\x82" is therefore "a" and two marks, and the surrogate ED B2 80, which UTF-8 does not
// allow, gives three.
std::vector<NameCase> nameCases()
{
    return {
        { "plain", QByteArray("/card/alwa_20250101_120000_F.mp4"),
            QStringLiteral("/card/alwa_20250101_120000_F.mp4") },
        { "Korean in UTF-8", QByteArray("/\xED\x95\x9C/a"), QString::fromUtf8("/\xED\x95\x9C/a") },
        // D1 B1 in the middle happens to be valid UTF-8 (U+0471) and stays a character.
        { "Korean in EUC-KR", QByteArray("/\xC7\xD1\xB1\xDB/a"),
            QStringLiteral("/") + kReplacement + QChar(0x0471) + kReplacement + QStringLiteral("/a") },
        { "Latin-1", QByteArray("caf\xE9"), QStringLiteral("caf") + kReplacement },
        { "cut sequence", QByteArray("a\xE2\x82"), QStringLiteral("a") + kReplacement.repeated(2) },
        { "overlong slash", QByteArray("\xC0\xAF"), kReplacement.repeated(2) },
        { "encoded surrogate", QByteArray("\xED\xB2\x80"), kReplacement.repeated(3) },
        { "past U+10FFFF", QByteArray("\xF4\x90\x80\x80"), kReplacement.repeated(4) },
        { "four-byte character", QByteArray("\xF0\x9F\x9A\x97"), QString::fromUtf8("\xF0\x9F\x9A\x97") },
        { "four-byte then stray", QByteArray("\xF0\x90\x82\x80\x80"),
            QString::fromUtf8("\xF0\x90\x82\x80") + kReplacement },
        { "lone continuation and 0xFF", QByteArray("\x80x\xFF"),
            kReplacement + QStringLiteral("x") + kReplacement },
    };
}

} // namespace

TEST(NativePath, BytesComeBackExactlyAndShowReplacementCharacters)
{
    for (const NameCase &c : nameCases()) {
        SCOPED_TRACE(c.what);
        const QString path = pathFromNative(c.bytes);
        // The path must still hold the original bytes even where the shown text has lost them,
        // because different bad bytes look the same on screen.
        EXPECT_EQ(nativePath(path), c.bytes);
        EXPECT_EQ(displayPath(path), c.shown);
    }
}

TEST(NativePath, OpensAFileWhoseNameIsNotText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray name = QFile::encodeName(dir.path()) + "/\xC7\xD1\xB1\xDB.bin";
    // The file is made with the system call because the name must reach the file system as these
    // exact bytes. O_EXCL makes the call fail if the name already exists.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "bytes", 5), 5);
    ::close(fd);

    QFile file;
    ASSERT_TRUE(openNativeForReading(file, pathFromNative(name)));
    EXPECT_EQ(file.readAll(), QByteArray("bytes"));
    // Decoding puts U+FFFD in place of the bad bytes, and encoding that again gives EF BF BD, so
    // this QFile looks for a file that was never made.
    QFile lossy(QFile::decodeName(name));
    EXPECT_FALSE(lossy.open(QIODevice::ReadOnly)) << "the name with U+FFFD is another name";
    ::unlink(name.constData()); // QTemporaryDir cannot remove it by a text name
}
