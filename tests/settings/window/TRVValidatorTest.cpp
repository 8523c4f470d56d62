/*
 * Checks the rules for settings input at two levels. Tables of inputs go straight to the static
 * validators and the car number filter, and a live text field is then driven with keys, clipboard
 * and input method events. A validator answers nullopt when it accepts and the message to show
 * when it refuses. Expected messages are built with trText and formatBounds, so a new wording does
 * not break the tables; formatBounds itself is held to literal results in a test of its own.
 */
#include "TRVValidator.h"
#include "TRVCarNumberTextField.h"
#include "TRVTexts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

enum class Answer { Nothing, InvalidFormat, OutOfRange };

// Acceptance is nullopt, which does not compare equal to an empty string, so a validator that
// returned an empty message for good input would fail the Nothing rows.
std::optional<QString> expected(Answer answer)
{
    switch (answer) {
    case Answer::Nothing:
        return std::nullopt;
    case Answer::InvalidFormat:
        return trText("msg.input_value_invalid_format");
    case Answer::OutOfRange:
        return TRVValidator::formatBounds(trText("msg.gsensor_outofrange_fmt"), 0.05, 1.5);
    }
    return std::nullopt;
}

} // namespace

TEST(TRVValidator, GsensorThreshold)
{
    // Both bounds belong to the range. The leading number counts and what follows it is ignored:
    // "0.7g" passes as 0.7, while "g0.5" has no number to start with. "0x1" must be out of range,
    // which shows it is not read as hexadecimal 1, a value between the bounds. Overflow ("1e400")
    // and underflow ("1e-400") are range errors, not format errors.
    const struct
    {
        const char *text;
        Answer answer;
    } cases[] = {
        { "0.05", Answer::Nothing },
        { "1.5", Answer::Nothing },
        { "0.7", Answer::Nothing },
        { " 0.7", Answer::Nothing },
        { "0.7g", Answer::Nothing },
        { "", Answer::Nothing },
        { ".5", Answer::Nothing },
        { "1.", Answer::Nothing },
        { "0.04", Answer::OutOfRange },
        { "1.51", Answer::OutOfRange },
        { "-1", Answer::OutOfRange },
        { "1e400", Answer::OutOfRange },
        { "1e-400", Answer::OutOfRange },
        { "abc", Answer::InvalidFormat },
        { "g0.5", Answer::InvalidFormat },
        { "nan", Answer::InvalidFormat },
        { "inf", Answer::InvalidFormat },
        { "0x1", Answer::OutOfRange },
    };
    for (const auto &c : cases) {
        const std::optional<QString> answer = TRVValidator::validateGsensorThreshold(QLatin1String(c.text));
        EXPECT_EQ(answer, expected(c.answer)) << c.text;
    }
    // A default-constructed QString is null, which the table cannot express; it has to be accepted
    // like the empty text.
    EXPECT_EQ(TRVValidator::validateGsensorThreshold(QString()), std::nullopt);

    // The table compares against a message made by the same functions, so a format without the
    // bounds would pass there. This looks for the numbers in the text itself.
    const QString outOfRange
        = TRVValidator::validateGsensorThreshold(QStringLiteral("2")).value_or(QString());
    EXPECT_TRUE(outOfRange.contains(QStringLiteral("0.05")) && outOfRange.contains(QStringLiteral("1.5")))
        << qPrintable(outOfRange);
    // value_or makes a missing message empty, so one check catches both an absent and a blank
    // message.
    EXPECT_FALSE(TRVValidator::validateGsensorThreshold(QStringLiteral("abc")).value_or(QString()).isEmpty());
}

TEST(TRVValidator, GsensorThresholdField)
{
    // Kept as an optional so that it can stand in the table's answer column beside nullopt.
    const std::optional<QString> form
        = TRVValidator::formatBounds(trText("msg.gsensor_threshold_form_fmt"), 0.05, 1.5);
    ASSERT_FALSE(form->isEmpty());
    // Here the whole text has to fit the form, unlike the leading number above: "0.7g" is refused.
    // "0.555" lies in range but has three decimals. The form is judged before the range, so "10"
    // and "-0.5" get the form message although they are also out of bounds. Blanks around a number
    // are accepted, a blank alone is not, and the Arabic digit U+0661 does not count as a digit.
    const struct
    {
        const char *text;
        std::optional<QString> answer;
    } cases[] = {
        { "0.05", std::nullopt },
        { "1.50", std::nullopt },
        { " 0.7 ", std::nullopt },
        { ".5", std::nullopt },
        { "1.", std::nullopt },
        { "", std::nullopt },
        { "0.04", expected(Answer::OutOfRange) },
        { "0", expected(Answer::OutOfRange) },
        { "0.555", form },
        { "10", form },
        { "01.5", form },
        { "0.7g", form },
        { "-0.5", form },
        { "1e0", form },
        { ".", form },
        { " ", form },
        { "0.5 5", form },
        { "\u0661", form },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TRVValidator::validateGsensorThresholdField(QString::fromUtf8(c.text)), c.answer) << c.text;
    }
}

TEST(TRVValidator, BoundsGoIntoTheMessageFormat)
{
    // A precision in the format is obeyed, plain %lf gives six decimals, and %1 and %2 give the
    // short form. Each bound is used once, in order: in the fourth row the first two %g become
    // 0.05 and 1.5, the third stays as text, as do %s, %d and %n, and %% becomes a single percent
    // sign.
    const struct
    {
        const char *format;
        const char *result;
    } cases[] = {
        { "Enter %.2lf to %.2lf g.", "Enter 0.05 to 1.50 g." },
        { "Between %lf and %lf", "Between 0.050000 and 1.500000" },
        { "Range %1 - %2 g", "Range 0.05 - 1.5 g" },
        { "%s %d %n %g %g %g 100%%", "%s %d %n 0.05 1.5 %g 100%" },
        { "", "" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(TRVValidator::formatBounds(QLatin1String(c.format), 0.05, 1.5), QLatin1String(c.result))
            << c.format;
}

TEST(TRVValidator, SDCardSizeRatio)
{
    // The lowest accepted ratio is 10: 9 gets the message and 10 does not. Negative input gets the
    // same message.
    const std::optional<QString> tooLow = trText("msg.sdcard_ratio_too_low");
    EXPECT_FALSE(tooLow->isEmpty());
    EXPECT_EQ(TRVValidator::validateSDCardSizeRatio(9), tooLow);
    EXPECT_EQ(TRVValidator::validateSDCardSizeRatio(-5), tooLow);
    EXPECT_EQ(TRVValidator::validateSDCardSizeRatio(10), std::nullopt);
    EXPECT_EQ(TRVValidator::validateSDCardSizeRatio(100), std::nullopt);
}

TEST(TRVCarNumberTextField, KeepsEightAsciiLettersAndDigits)
{
    // Unwanted characters go before the text is cut to eight. "12 ab-34 56" has eleven characters
    // and keeps all eight good ones; cutting first would leave "12ab34". Case is kept, and
    // full-width or accented letters are dropped.
    const struct
    {
        QString typed;
        QString kept;
    } cases[] = {
        { QStringLiteral("12 ab-34 56"), QStringLiteral("12ab3456") },
        { QStringLiteral("ABCDEFGHIJ"), QStringLiteral("ABCDEFGH") },
        { QString::fromUtf8("서울12가3456"), QStringLiteral("123456") },
        { QString::fromUtf8("가나다"), QString() },
        { QString::fromUtf8("Ａ１éz9"), QStringLiteral("z9") },
        { QString(), QString() },
    };
    for (const auto &c : cases)
        EXPECT_EQ(TRVCarNumberTextField::filteredCarNumber(c.typed), c.kept) << qPrintable(c.typed);
}

// What the user types, pastes or commits through an input method; the field's text after it, and the
// characters it said it did not take.
TEST(TRVCarNumberTextField, RefusesWhatTheCameraCannotShowAsItComes)
{
    TRVCarNumberTextField field;
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    QString refused;
    // Appends, because one edit can raise the signal several times: keyClicks sends a key at a
    // time, so the refused characters of the first row arrive separately and add up to "- GH".
    QObject::connect(&field, &TRVCarNumberTextField::charactersRefused, &field,
        [&](const QString &characters) { refused += characters; });
    const auto paste = [&](const QString &text) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    };
    // sendEvent delivers before it returns, so the field's text can be checked straight after the
    // commit.
    const auto commit = [&](const QString &text) {
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(&field, &event);
    };
    // What fits is taken and the rest reported: "12" leaves room for six, so pasting "ABCDEFGH"
    // adds "ABCDEF" and refuses "GH". A full field refuses a key even with the cursor in the
    // middle.
    const struct
    {
        const char *before;
        int cursor;
        std::function<void()> edit;
        const char *after;
        const char *refused;
    } cases[] = {
        { "", 0, [&] { QTest::keyClicks(&field, QStringLiteral("AB-12 CDEFGH")); }, "AB12CDEF", "- GH" },
        { "", 0, [&] { paste(QString::fromUtf8("12가3456")); }, "123456", "가" },
        { "12", 2, [&] { paste(QStringLiteral("ABCDEFGH")); }, "12ABCDEF", "GH" },
        { "AB12CDEF", 2, [&] { QTest::keyClicks(&field, QStringLiteral("X")); }, "AB12CDEF", "X" },
        { "AB", 1, [&] { commit(QString::fromUtf8("서울1")); }, "A1B", "서울" },
        { "AB", 2, [&] { QTest::keyClicks(&field, QStringLiteral("c9")); }, "ABc9", "" },
        // The card's plate stays as it is until the user edits it; then what it cannot keep goes.
        { "서울12", 4, [&] { QTest::keyClicks(&field, QStringLiteral("A")); }, "12A", "서울" },
        { "서울12", 4, [&] { QTest::keyClick(&field, Qt::Key_Tab); }, "서울12", "" },
    };
    for (const auto &c : cases) {
        // The order matters: setText moves the cursor to the end, so the cursor is placed
        // afterwards, and refused is cleared last so that only the edit's own reports count.
        field.setText(QString::fromUtf8(c.before));
        field.setFocus();
        field.setCursorPosition(c.cursor);
        refused.clear();
        c.edit();
        EXPECT_EQ(field.text().toStdString(), c.after) << c.before;
        EXPECT_EQ(refused.toStdString(), c.refused) << c.before;
    }
}

TEST(TRVCarNumberTextField, FiltersAnEditedTextWhenEditingEnds)
{
    TRVCarNumberTextField field;
    QString finishedText, refused;
    // The text is read inside the signal handler, which proves that listeners to editingFinished
    // already see the filtered text.
    QObject::connect(&field, &QLineEdit::editingFinished, &field, [&] { finishedText = field.text(); });
    QObject::connect(&field, &TRVCarNumberTextField::charactersRefused, &field,
        [&](const QString &characters) { refused += characters; });

    // A text put in by the program, then edited.
    field.setText(QStringLiteral("12 ab-34 56"));
    // setText clears the modified flag, so the flag is set by hand to stand for a user's edit.
    field.setModified(true);
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(finishedText, QStringLiteral("12ab3456"));
    EXPECT_EQ(refused, QStringLiteral(" - "));

    // Unedited, leaving the field changes nothing.
    field.setText(QStringLiteral("ABCDEFGHIJ"));
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&field, &focusOut);
    EXPECT_EQ(field.text(), QStringLiteral("ABCDEFGHIJ"));
    // The same focus event now finds the field modified, and the text is cut to eight characters.
    field.setModified(true);
    QCoreApplication::sendEvent(&field, &focusOut);
    EXPECT_EQ(field.text(), QStringLiteral("ABCDEFGH"));
}
