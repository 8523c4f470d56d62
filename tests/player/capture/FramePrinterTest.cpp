/*
 * Runs the frame printing path against a CUPS server started for the suite, with a callback
 * standing in for the print dialog. A test pauses a clip on a frame, sets answerPanel to fill in
 * the QPrinter and return a dialog result, then asks the capture object to print. What happened is
 * read from the server's job count and output files, the captured log, and the list of private
 * temporary files noted at each panel. The server outlives each test, so job counts are compared
 * with a value taken just before printing.
 */
#include "CaptureTestClip.h"
#include "CupsTestServer.h"
#include "LogCapture.h"
#include "TRVCupsPrintService.h"
#include "TRVFrameCapture.h"
#include "TRVFramePrinter.h"
#include "TRVVlcPlayer.h"
#include "TestSupport.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPrinter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <cups/cups.h>
#include <gtest/gtest.h>

using testsupport::waitUntil;

namespace {

// The log line expected when the chosen destination is a file instead of a printer.
const QString destinationMessage = QStringLiteral("Either got an error from PMSessionGetDestinationType or "
                                                  "the print destination wasn't kPMDestinationPrinter");

// Shared by the tests of the suite: created in SetUpTestSuite and deleted in TearDownTestSuite.
// jobCount() does not use it directly but reaches the same server through CUPS_SERVER.
testsupport::CupsTestServer *server = nullptr;

// Counts jobs of every user and every printer, because no printer name and no "my jobs" filter is
// passed. The default connection follows CUPS_SERVER, so SetUpTestSuite has to run first.
int jobCount(int which = CUPS_WHICHJOBS_ALL)
{
    cups_job_t *jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, which);
    cupsFreeJobs(count, jobs);
    return count;
}

// A file that cannot be opened reads as empty, which then fails the caller's check for the PDF
// header.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class FramePrinterTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server = new testsupport::CupsTestServer;
        if (server->start())
            qputenv("CUPS_SERVER", server->address.toUtf8()); // for Qt's own CUPS calls as well
    }
    static void TearDownTestSuite()
    {
        server->stop();
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        // A skip reason means the tests cannot run on this machine; an error means the server
        // should have started but did not. The skip is tested first so that it does not show up as
        // a failure.
        if (!server->skipReason.isEmpty())
            GTEST_SKIP() << server->skipReason.toStdString();
        ASSERT_TRUE(server->error.isEmpty()) << server->error.toStdString();
        ASSERT_TRUE(clip.ok) << "ffmpeg could not make the test clip";
        ASSERT_TRUE(player.isValid());
        service = std::make_unique<TRVCupsPrintService>(server->address);
        // The capture object gets plain pointers to the player, service and window. Those members
        // are declared before it and so are destroyed after it.
        capture = std::make_unique<TRVFrameCapture>(&player, service.get(), &window);
        // Takes the place of the dialog and answers at once. The printer and the private files are
        // recorded before the answer, since ending the panel may remove the snapshot. Without an
        // answerPanel the panel counts as cancelled.
        capture->framePrinter()->setPrintPanel([this](TRVFramePrinter *printer, QPrinter *printInfo) {
            panels.append(printInfo);
            filesAtPanel.append(tempRoot.privateFiles());
            const int result = answerPanel ? answerPanel(printInfo) : int(QDialog::Rejected);
            printer->printPanelDidEnd(nullptr, result, nullptr);
        });
    }

    // Loads the clip and pauses it on a frame: a paused frame prints.
    void showPausedFrame()
    {
        QSignalSpy firstFrame(&player, &TRVMediaPlayer::firstFrameShown);
        QSignalSpy paused(&player, &TRVMediaPlayer::paused);
        ASSERT_TRUE(player.load(clip.path));
        player.play();
        ASSERT_TRUE(firstFrame.wait(10000));
        player.pause();
        ASSERT_TRUE(paused.wait(5000));
    }

    const CaptureTestClip &clip = CaptureTestClip::get();
    PrivateTempRoot tempRoot;
    QList<QStringList> filesAtPanel; // the private folder while each panel was open
    TRVVlcPlayer player { QStringList { QStringLiteral("--aout=dummy") } };
    QWidget window;
    std::unique_ptr<TRVCupsPrintService> service;
    std::unique_ptr<TRVFrameCapture> capture;
    std::function<int(QPrinter *)> answerPanel;
    // Grows by one for each panel opened. Tests wait on its size and compare the pointers to see
    // whether the same QPrinter was reused.
    QList<QPrinter *> panels;
};

} // namespace

TEST_F(FramePrinterTest, ListsTheServersPrintersAndWhatTheyAccept)
{
    // The names are sorted before comparing, so the order in which the server lists its printers
    // does not matter.
    QStringList names;
    QString defaultName;
    const auto destinations = service->destinations();
    for (const auto &destination : destinations) {
        names.append(destination.name);
        if (destination.isDefault)
            defaultName = destination.name;
    }
    names.sort();
    EXPECT_EQ(names, (QStringList { QStringLiteral("TorvaPDF"), QStringLiteral("TorvaText") }));
    EXPECT_EQ(defaultName, QStringLiteral("TorvaPDF"));

    const auto pdf = service->acceptedMimeTypes(QStringLiteral("TorvaPDF"));
    ASSERT_TRUE(pdf.has_value());
    EXPECT_TRUE(pdf->contains(QStringLiteral("image/jpeg")));
    const auto text = service->acceptedMimeTypes(QStringLiteral("TorvaText"));
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->contains(QStringLiteral("text/plain")));
    EXPECT_FALSE(text->contains(QStringLiteral("image/jpeg")));
    // An unknown printer gives no value at all, unlike TorvaText, which gives a list that merely
    // lacks image/jpeg.
    EXPECT_FALSE(service->acceptedMimeTypes(QStringLiteral("NoSuchPrinter")).has_value());
}

TEST_F(FramePrinterTest, LogsAndPrintsNothingOnAPrinterThatCannotTakeTheFrame)
{
    showPausedFrame();
    const QString lpadmin
        = QStandardPaths::findExecutable(QStringLiteral("lpadmin"), { QStringLiteral("/usr/sbin") });
    const QString ppd = testsupport::CupsTestServer::script("text-only.ppd");
    // Runs lpadmin against the test server, named explicitly with -h, and returns the program's
    // result; 0 is success.
    const auto admin = [&](const QStringList &args) {
        return testsupport::runProgram(lpadmin, QStringList { QStringLiteral("-h"), server->address } + args);
    };
    const struct
    {
        const char *printer;
        bool removedWhileChoosing;
        QString message;
    } cases[] = {
        { "TorvaText", false, QStringLiteral("MIME type image/jpeg isn't supported by the printer") },
        { "TorvaGone", true,
            QStringLiteral("Got an error from PMSessionGetCurrentPrinter (%1)")
                .arg(int(IPP_STATUS_ERROR_NOT_FOUND)) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.printer);
        const QString printer = QLatin1String(c.printer);
        // The queue has to exist when the panel opens, so that the printer can be chosen, and is
        // deleted inside the panel once it has been.
        if (c.removedWhileChoosing) {
            ASSERT_EQ(admin({ QStringLiteral("-p"), printer, QStringLiteral("-E"), QStringLiteral("-v"),
                          QStringLiteral("file:///dev/null"), QStringLiteral("-P"), ppd }),
                0);
        }
        answerPanel = [&](QPrinter *printInfo) {
            printInfo->setPrinterName(printer);
            // Shows that the QPrinter really took the name; otherwise the message checked later
            // could be about another printer.
            EXPECT_EQ(printInfo->printerName(), printer);
            if (c.removedWhileChoosing) {
                EXPECT_EQ(admin({ QStringLiteral("-x"), printer }), 0);
            }
            return int(QDialog::Accepted);
        };
        const int jobs = jobCount();
        LogCapture log;
        // The panels add up over the cases: the first waits for size 1, the second for size 2.
        const qsizetype asked = panels.size();
        capture->print();
        ASSERT_TRUE(waitUntil([&] { return panels.size() == asked + 1; }));

        EXPECT_TRUE(log.contains(c.message)) << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(jobCount(), jobs);
    }
}

TEST_F(FramePrinterTest, PrintsThePausedFrameScaledToThePageAndKeepsTheChoices)
{
    showPausedFrame();
    LogCapture log;
    answerPanel = [](QPrinter *printInfo) {
        printInfo->setPrinterName(QStringLiteral("TorvaPDF"));
        printInfo->setPageSize(QPageSize(QPageSize::A5));
        return int(QDialog::Accepted);
    };
    // Goes through the action, while the other prints call print() directly.
    capture->printAction()->trigger();

    ASSERT_TRUE(waitUntil([&] { return !panels.isEmpty(); }));
    ASSERT_EQ(panels.size(), 1);
    // The output is complete once the job is no longer active.
    ASSERT_TRUE(waitUntil(
        [&] { return jobCount(CUPS_WHICHJOBS_ACTIVE) == 0 && !server->outputs().isEmpty(); }, 90000))
        << "no output in " << server->output.toStdString() << "; mode " << server->mode.toStdString();
    // Exactly one output is expected, so this also relies on no other test having printed to the
    // shared server.
    const QStringList outputs = server->outputs();
    ASSERT_EQ(outputs.size(), 1);
    // Only in the "pdf" mode is the output a PDF that can be inspected; in other modes its
    // existence is the whole check.
    if (server->mode == QLatin1String("pdf")) {
        const QByteArray pdf = contentOf(outputs.at(0));
        EXPECT_TRUE(pdf.startsWith("%PDF"));
        // One A5 page: 420 x 595 points (the driver rounds the width up).
        const QRegularExpression mediaBox(
            QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([\\d.]+)\\s+([\\d.]+)\\s*\\]"));
        // Latin-1 turns each byte into one character, so the compressed binary parts of the PDF
        // cannot upset the search.
        const auto match = mediaBox.match(QString::fromLatin1(pdf));
        ASSERT_TRUE(match.hasMatch()) << "no page in the PDF";
        EXPECT_NEAR(match.captured(1).toDouble(), 420.0, 1.5);
        EXPECT_NEAR(match.captured(2).toDouble(), 595.0, 1.5);
    }
    // The messages for a failed session or printer lookup contain "PM", so a successful print must
    // log none of them.
    EXPECT_TRUE(log.lines().filter(QStringLiteral("PM")).isEmpty())
        << log.lines().join(QLatin1Char('\n')).toStdString();

    // The next print starts from the choices made; cancelling it prints nothing.
    const int jobs = jobCount();
    answerPanel = [](QPrinter *printInfo) {
        EXPECT_EQ(printInfo->printerName(), QStringLiteral("TorvaPDF"));
        EXPECT_EQ(printInfo->pageLayout().pageSize().id(), QPageSize::A5);
        return int(QDialog::Rejected);
    };
    capture->print();
    ASSERT_TRUE(waitUntil([&] { return panels.size() == 2; }));
    // The choices carry over because the same QPrinter object is handed to the second panel.
    EXPECT_EQ(panels.at(1), panels.at(0));
    EXPECT_EQ(jobCount(), jobs);

    // Each print had a snapshot of its own while its panel was open, removed when it ended.
    ASSERT_EQ(filesAtPanel.size(), 2);
    for (const QStringList &files : filesAtPanel) {
        ASSERT_EQ(files.size(), 1);
        EXPECT_TRUE(files.at(0).startsWith(QLatin1String("torva_capture-"))) << files.at(0).toStdString();
    }
    // Different names show that the second print did not reuse the first one's snapshot.
    EXPECT_NE(filesAtPanel.at(0), filesAtPanel.at(1));
    EXPECT_EQ(tempRoot.privateFiles(), QStringList());
}

TEST_F(FramePrinterTest, PrintsNothingToAFileDestination)
{
    showPausedFrame();
    QTemporaryDir target;
    const QString file = target.filePath(QStringLiteral("frame.pdf"));
    answerPanel = [&](QPrinter *printInfo) {
        // Setting an output file name is what turns the QPrinter's destination into a file.
        printInfo->setOutputFileName(file);
        return int(QDialog::Accepted);
    };
    const int jobs = jobCount();
    // Earlier tests may have left outputs on the shared server, so the list is compared with its
    // state before the print, not with an empty one.
    const QStringList before = server->outputs();
    LogCapture log;
    capture->print();

    ASSERT_TRUE(waitUntil([&] { return panels.size() == 1; }));
    EXPECT_TRUE(log.contains(destinationMessage)) << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(jobCount(), jobs);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(server->outputs(), before);
    EXPECT_EQ(tempRoot.privateFiles(), QStringList());
}

TEST_F(FramePrinterTest, PrintsNothingWithoutARecording)
{
    // With nothing loaded, print() must return without opening a panel; there is no event to wait
    // for, so the check follows directly.
    capture->print();
    EXPECT_TRUE(panels.isEmpty());
}
