// Every text key the code asks for exists, and both tables carry a usable text for every key.
#include "TRVTexts.h"
#include "TestSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTranslator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// id -> translation of one id-based .ts file.
QMap<QString, QString> readTable(const QString &path)
{
    QMap<QString, QString> table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return table;
    QXmlStreamReader xml(&file);
    QString id;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("message"))
            id = xml.attributes().value(QLatin1String("id")).toString();
        else if (xml.name() == QLatin1String("translation"))
            table.insert(id, xml.readElementText());
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return table;
}

QString tablePath(const QString &language)
{
    return testsupport::sourceDir() + QStringLiteral("/resources/translations/InfoPlist_%1.ts").arg(language);
}

// The printf-style conversions of a text, in order ("%d", "%.2lf", "%@"); "%%" is a literal.
QStringList conversions(const QString &text)
{
    static const QRegularExpression conversion(
        QStringLiteral("%(%|@|[-+ 0#]*\\d*(\\.\\d+)?l{0,2}[dfgeisxu])"));
    QStringList found;
    QRegularExpressionMatchIterator it = conversion.globalMatch(text);
    while (it.hasNext()) {
        const QString token = it.next().captured(0);
        if (token != QLatin1String("%%"))
            found << token;
    }
    return found;
}

// The text of a key straight from the compiled English table; empty when the key is missing.
QString compiledText(const QString &key)
{
    static QTranslator *table = [] {
        auto *translator = new QTranslator;
        if (!translator->load(QStringLiteral(":/i18n/InfoPlist_en.qm")))
            ADD_FAILURE() << "compiled English table missing";
        return translator;
    }();
    return table->translate(nullptr, key.toUtf8().constData());
}

// trText() cannot tell a text that equals its key ("English") from a missing key, so such keys
// are checked on the compiled table alone.
QString lookedUp(const QString &key)
{
    const QString text = compiledText(key);
    if (!text.isEmpty() && text == key)
        return text;
    return trText(key.toUtf8().constData());
}

// Keys the sources of the application ask for: literals passed to trText(...), and, in a file that
// hands trText a key from elsewhere (tool-tip and caption tables, menu entries, segment labels)
// or fills the command table's rows, every plain character literal shaped like a key
// ("menu.open_folder", "nSecond_fmt"). Included headers and file names are not keys.
QMap<QString, QString> keysUsedInCode()
{
    static const QRegularExpression call(QStringLiteral("\\btrText\\(\\s*\"([^\"]+)\"\\s*\\)"));
    static const QRegularExpression indirectCall(
        QStringLiteral("\\btrText\\(\\s*[^\"\\s)]|\\bTRVCommandTable::Row\\b"));
    static const QRegularExpression tableLiteral(
        QStringLiteral("(?<!QStringLiteral\\()(?<!QLatin1String\\()(?<!QByteArrayLiteral\\()(?<![A-Za-z_])"
                       "\"([A-Za-z][A-Za-z0-9_]*(?:\\.[A-Za-z0-9_]+)+|[A-Za-z][A-Za-z0-9_]*_fmt)\""));
    static const QRegularExpression include(
        QStringLiteral("^\\s*#\\s*include.*$"), QRegularExpression::MultilineOption);
    static const QRegularExpression fileName(
        QStringLiteral("\\.(h|cpp|bin|cfg|ui|mp4|avi|drv|txt|htm|json|png|svg|csv|jpg)$"));
    QMap<QString, QString> keys; // key -> first file using it
    const QString root = testsupport::sourceDir();
    QDirIterator it(
        root, { QStringLiteral("*.cpp"), QStringLiteral("*.h") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = path.mid(root.size() + 1);
        // Tests may ask for keys that are missing on purpose.
        if (relative.startsWith(QLatin1String("build")) || relative.startsWith(QLatin1Char('.'))
            || relative.startsWith(QLatin1String("tests/")) || relative.startsWith(QLatin1String("bench/"))
            || relative.startsWith(QLatin1String("fuzz/")))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QString source = QString::fromUtf8(file.readAll());
        const auto add = [&](const QRegularExpression &pattern) {
            QRegularExpressionMatchIterator found = pattern.globalMatch(source);
            while (found.hasNext()) {
                const QString key = found.next().captured(1);
                if (!keys.contains(key) && !fileName.match(key).hasMatch())
                    keys.insert(key, relative);
            }
        };
        add(call);
        if (indirectCall.match(source).hasMatch()) {
            source.remove(include);
            add(tableLiteral);
        }
    }
    return keys;
}

} // namespace

TEST(Texts, EveryKeyUsedInCodeHasATextInBothTables)
{
    const QMap<QString, QString> keys = keysUsedInCode();
    ASSERT_FALSE(keys.isEmpty()) << "no trText calls found under " << testsupport::sourceDir().toStdString();
    // Keys reached only through a table: the scan must see them, or it checks nothing of them.
    for (const char *tableKey : { "main.tooltip.play", "menu.open_folder" })
        EXPECT_TRUE(keys.contains(QLatin1String(tableKey))) << tableKey;
    const QMap<QString, QString> korean = readTable(tablePath(QStringLiteral("ko")));
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        EXPECT_FALSE(lookedUp(it.key()).isEmpty())
            << "key \"" << it.key().toStdString() << "\" used in " << it.value().toStdString()
            << " is missing from InfoPlist_en.ts";
        EXPECT_FALSE(korean.value(it.key()).trimmed().isEmpty())
            << "key \"" << it.key().toStdString() << "\" used in " << it.value().toStdString()
            << " is missing from InfoPlist_ko.ts";
    }
}

TEST(Texts, EveryKeyOfTheTablesHasATextInBothLanguages)
{
    const QMap<QString, QString> english = readTable(tablePath(QStringLiteral("en")));
    const QMap<QString, QString> korean = readTable(tablePath(QStringLiteral("ko")));
    ASSERT_FALSE(english.isEmpty());
    for (auto it = english.cbegin(); it != english.cend(); ++it) {
        const std::string key = it.key().toStdString();
        EXPECT_FALSE(it.key().isEmpty());
        EXPECT_FALSE(it.value().trimmed().isEmpty()) << key << " has no English text";
        // The compiled table embedded in the application answers the same text.
        EXPECT_EQ(compiledText(it.key()), it.value()) << key;
        EXPECT_EQ(lookedUp(it.key()), it.value()) << key;
        ASSERT_TRUE(korean.contains(it.key())) << key << " is missing from InfoPlist_ko.ts";
        EXPECT_FALSE(korean.value(it.key()).trimmed().isEmpty()) << key << " has no Korean text";
        // A format must take the same arguments in every language.
        EXPECT_EQ(conversions(it.value()), conversions(korean.value(it.key()))) << key;
    }
    for (auto it = korean.cbegin(); it != korean.cend(); ++it)
        EXPECT_TRUE(english.contains(it.key())) << it.key().toStdString() << " is only in InfoPlist_ko.ts";
}

TEST(Texts, FormatsTakeTheirArguments)
{
    struct Case
    {
        const char *key;
        QStringList expected;
    };
    const Case cases[] = {
        { "nSecond_fmt", { QStringLiteral("%d") } },
        { "nMinute_fmt", { QStringLiteral("%d") } },
        { "nHour_fmt", { QStringLiteral("%d") } },
        { "msg.gsensor_outofrange_fmt", { QStringLiteral("%.2lf"), QStringLiteral("%.2lf") } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(conversions(trText(c.key)), c.expected) << c.key;
    // Plain texts carry no conversion that a caller could mistake for an argument.
    EXPECT_TRUE(conversions(trText("msg.sdcard_ratio_too_low")).isEmpty());
}

TEST(Texts, MissingKeyGivesEmptyTextAndKoreanTableLoads)
{
    EXPECT_TRUE(trText("no.such.key").isEmpty());
    ASSERT_TRUE(installTexts(QStringLiteral("ko")));
    EXPECT_EQ(trText("save"), QString::fromUtf8("저장"));
    ASSERT_TRUE(installTexts(QStringLiteral("en")));
    EXPECT_EQ(trText("save"), QStringLiteral("Save"));
    EXPECT_FALSE(installTexts(QStringLiteral("xx")));
    EXPECT_EQ(trText("save"), QStringLiteral("Save"));
}
