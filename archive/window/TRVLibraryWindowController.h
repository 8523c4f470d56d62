#pragma once

#include "TRVMedia.h"

#include <QFuture>
#include <QVector>
#include <QWidget>

#include <atomic>
#include <memory>

namespace Ui {
class TRVLibraryWindowController;
}
class TRVLibraryIndex;
struct LibraryRecording;
class TRVLibraryListModel;
class TRVLibrarySearchPanel;

// "Open Library": the library's recordings from its index at once (no limit on their number),
// grouped by day in a tree beside the list, with the search below. Files added or removed by hand
// are caught up in the background and the list follows. Activating a row asks for that recording.
class TRVLibraryWindowController : public QWidget
{
    Q_OBJECT
public:
    explicit TRVLibraryWindowController(QWidget *parent = nullptr);
    ~TRVLibraryWindowController() override;

    // False with a message when the index cannot be opened.
    bool openLibrary(const QString &folder, QString *error = nullptr);
    QString libraryFolder() const { return m_folder; }

    TRVLibraryListModel *model() const { return m_model; }
    TRVLibrarySearchPanel *searchPanel() const { return m_search; }
    // The rows shown, for the main window's list.
    QVector<TRVMediaPtr> medias() const;
    // Every recording of the index, whatever day is shown.
    QVector<TRVMediaPtr> allMedias() const;
    // The index's rows behind allMedias(), with their impacts and damaged flags.
    const QVector<LibraryRecording> &allRecordings() const;
    // The index was missing or damaged when opened: its rows come once the files are read again.
    bool indexNeedsReindex() const { return m_indexNeedsReindex; }
    // Reads the list again from the index (after a backup wrote to it).
    void reload();
    // Shows one day alone (an invalid date: the undated recordings); none: every day.
    void selectDay(const std::optional<QDate> &day);
    bool isReindexing() const { return m_reindexing; }

signals:
    void recordingActivated(const QString &path, double seconds);
    // The list has been (re)loaded from the index.
    void libraryLoaded(int recordings);
    void reindexFinished();

private:
    void fillDays();
    void startReindex();

    std::unique_ptr<Ui::TRVLibraryWindowController> m_ui;
    TRVLibraryListModel *m_model;
    TRVLibrarySearchPanel *m_search;
    std::unique_ptr<TRVLibraryIndex> m_index;
    QString m_folder;
    QFuture<void> m_reindex;
    std::shared_ptr<std::atomic_bool> m_cancelReindex;
    bool m_reindexing = false;
    bool m_indexNeedsReindex = false;
};
