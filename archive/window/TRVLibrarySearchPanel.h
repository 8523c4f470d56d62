#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class TRVLibrarySearchPanel;
}
class TRVLibraryIndex;

// Search of the library: a date range, impacts only, and the drives that passed within a radius of
// a place (typed, or the map's right-click through setNearPoint), each with the moment it did.
// Activating a result asks for that recording at that moment.
class TRVLibrarySearchPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TRVLibrarySearchPanel(QWidget *parent = nullptr);
    ~TRVLibrarySearchPanel() override;

    // The index the panel reads (owned by the caller, on this thread); null: nothing to search.
    void setIndex(const TRVLibraryIndex *index);
    void setNearPoint(double latitude, double longitude);
    void search();
    int resultCount() const;

    static constexpr int kPathRole = Qt::UserRole + 1;
    static constexpr int kSecondsRole = Qt::UserRole + 2;

signals:
    void recordingActivated(const QString &path, double seconds);
    void searched(int results);

private:
    void activateCurrent();

    std::unique_ptr<Ui::TRVLibrarySearchPanel> m_ui;
    const TRVLibraryIndex *m_index = nullptr;
};
