/*
 * Checks helpers that centre one widget on another and that put up message boxes over a window.
 * The boxes open without blocking: each test shows its window, calls the helper, gets hold of the
 * box at once and answers it with a click or a key. The outcome is then read from a callback, from
 * the box's visibility or from its deletion.
 */
#include "SystemHelpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(SystemHelpers, CentresHorizontallyKeepingTheHeight)
{
    QWidget parent;
    parent.resize(400, 300);
    QWidget reference(&parent);
    reference.setGeometry(40, 10, 200, 50);
    QWidget view(&parent);
    view.setGeometry(0, 77, 100, 20);
    centerViewHorizontally(&view, &reference);
    // The middle of the reference is 40 + 200 / 2 = 140, and half the view's width of 100 is taken
    // off it: 90. The y of 77 is left alone.
    EXPECT_EQ(view.geometry(), QRect(90, 77, 100, 20));

    // No reference: a zero frame at the origin.
    centerViewHorizontally(&view, nullptr);
    // The middle is 0 here, so the view starts at 0 - 50.
    EXPECT_EQ(view.pos(), QPoint(-50, 77));
    // A null view has to be accepted as well.
    centerViewHorizontally(nullptr, &reference);
}

TEST(SystemHelpers, AlertSheetIsWindowModalWithOneOkButton)
{
    QWidget window;
    window.resize(300, 200);
    window.show();

    int calls = 0;
    QPointer<QMessageBox> seen;
    // The callback refers to locals of this test, so the box has to be answered before the test
    // returns.
    showAlertSheet(
        &window, QStringLiteral("TORVA"), QStringLiteral("Card is read-only."), [&](QMessageBox *alert, int) {
            ++calls;
            seen = alert;
        });
    QMessageBox *box = window.findChild<QMessageBox *>();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->text(), QStringLiteral("TORVA"));
    EXPECT_EQ(box->informativeText(), QStringLiteral("Card is read-only."));
    const QList<QAbstractButton *> buttons = box->buttons();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons.first()->text(), QStringLiteral("OK"));
    EXPECT_EQ(calls, 0); // open() does not block

    QTest::mouseClick(buttons.first(), Qt::LeftButton);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen.data(), box);
    QPointer<QMessageBox> guard(box);
    // The answered box is deleted later, through a posted event. No event loop runs here, so that
    // event is delivered by hand; until then the box may still be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

// A success tells with the information icon, a failure with the warning; both are titled with the
// application's display name and wide enough for the whole title, however short their texts.
TEST(SystemHelpers, AlertsAreTitledWithTheDisplayNameAndKindIcon)
{
    // The display name belongs to the whole application, so it is put back at the end for the
    // tests that follow.
    const QString previousName = QGuiApplication::applicationDisplayName();
    const QString displayName = QStringLiteral("Torva Viewer of the Two-Channel Camera");
    QGuiApplication::setApplicationDisplayName(displayName);
    const struct
    {
        // The sheet helpers take a further argument for the callback, so small lambdas bring them
        // to this common signature.
        void (*show)(QWidget *, const QString &, const QString &);
        QMessageBox::Icon icon;
    } cases[] = {
        { showSuccess, QMessageBox::Information },
        { showAlert, QMessageBox::Warning },
        { [](QWidget *w, const QString &t, const QString &x) { showSuccessSheet(w, t, x); },
            QMessageBox::Information },
        { [](QWidget *w, const QString &t, const QString &x) { showAlertSheet(w, t, x); },
            QMessageBox::Warning },
    };
    for (const auto &c : cases) {
        // A new window for each case, so findChild cannot return the box of the case before.
        QWidget window;
        window.resize(300, 200);
        window.show();
        c.show(&window, QStringLiteral("TORVA"), QStringLiteral("Saved."));
        QMessageBox *box = window.findChild<QMessageBox *>();
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->icon(), c.icon);
        EXPECT_EQ(box->windowTitle().toStdString(), displayName.toStdString());
        QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
        titleFont.setBold(true);
        // Room for the title and three window buttons of about 32 pixels.
        EXPECT_GE(box->width(), QFontMetrics(titleFont).horizontalAdvance(displayName) + 3 * 32)
            << int(c.icon);
        QTest::mouseClick(box->buttons().constFirst(), Qt::LeftButton);
        EXPECT_FALSE(box->isVisible());
    }
    QGuiApplication::setApplicationDisplayName(previousName);
}

// Return and Escape never erase: only the confirming button runs the action.
TEST(SystemHelpers, AConfirmSheetGoesAheadOnlyOnItsButton)
{
    const struct
    {
        const char *what;
        bool confirmButton; // click it; else press the key
        Qt::Key key;
        bool goesAhead;
    } cases[] = {
        { "Return", false, Qt::Key_Return, false },
        { "Escape", false, Qt::Key_Escape, false },
        { "the confirming button", true, Qt::Key_unknown, true },
    };
    for (const auto &c : cases) {
        QWidget window;
        window.show();
        int ran = 0;
        // The box deletes itself once it is answered; the guarded pointer then turns null, which
        // the wait below uses as the sign that it has closed.
        QPointer<QMessageBox> box
            = showConfirmSheet(&window, QStringLiteral("TORVA"), QStringLiteral("Erase the card?"),
                QStringLiteral("Format"), QStringLiteral("Cancel"), [&ran] { ++ran; });
        ASSERT_TRUE(box);
        EXPECT_EQ(box->windowTitle(), QGuiApplication::applicationDisplayName()) << c.what;
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        // Return presses the default button, so this is what makes it cancel.
        EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("Cancel"));
        if (c.confirmButton) {
            QAbstractButton *format = nullptr;
            for (QAbstractButton *button : box->buttons())
                format = button->text() == QLatin1String("Format") ? button : format;
            ASSERT_TRUE(format);
            QTest::mouseClick(format, Qt::LeftButton);
        } else {
            QTest::keyClick(box, c.key);
        }
        // Waiting runs the event loop until the box is deleted. The count is read only afterwards,
        // so an action started late would still be noticed.
        EXPECT_TRUE(QTest::qWaitFor([&box] { return box.isNull(); })) << c.what << ": the box closes";
        EXPECT_EQ(ran, c.goesAhead ? 1 : 0) << c.what;
    }
}

TEST(SystemHelpers, PlainAlertCloses)
{
    QWidget window;
    window.show();
    showAlert(&window, QStringLiteral("Warn"), QStringLiteral("text"));
    QMessageBox *box = window.findChild<QMessageBox *>();
    ASSERT_TRUE(box);
    ASSERT_EQ(box->buttons().size(), 1);
    QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
    // The click hides the box at once, without waiting for the event loop.
    EXPECT_FALSE(box->isVisible());
}

} // namespace
