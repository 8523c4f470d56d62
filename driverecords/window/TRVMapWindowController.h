#pragma once

#include <QRect>
#include <QWidget>

#include <memory>

namespace Ui {
class TRVMapWindowController;
}
class TRVMapPage;

// A small window with the application's map page that marks one drive record's position.
class TRVMapWindowController : public QWidget
{
    Q_OBJECT
public:
    // language: "ko" shows the Korean page, anything else the English one.
    explicit TRVMapWindowController(const QString &language, QWidget *parent = nullptr);
    ~TRVMapWindowController() override;

    // The interface language the application stored at start-up ("en" when none).
    static QString storedInterfaceLanguage();

    // Places the window with its left edge on the frame's right edge, top edges level; its size is
    // kept. An empty frame places it at the frame's origin.
    void moveWindowRightBy(const QRect &frame);
    // Marks the position (decimal degrees); sent once the page has loaded when it has not yet.
    void updateMapLat(double latitude, double longitude);

    TRVMapPage *mapPage() const { return m_mapPage; }
    Ui::TRVMapWindowController *ui() const { return m_ui.get(); }

private:
    void windowDidLoad(const QString &language);

    std::unique_ptr<Ui::TRVMapWindowController> m_ui;
    TRVMapPage *m_mapPage = nullptr; // child
};
