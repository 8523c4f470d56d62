#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QTime>

#include <memory>

namespace Ui {
class TRVTimeSetupController;
}
class QDialog;
class QWidget;
class TRVFileWriter;

// Controller of the clock-setting window: the user picks a date and a time, and the controller writes
// them into "timeset.cfg", on the card when a USB volume already holds that file (looked up once, when
// the window is made), otherwise where the user chooses in a save dialog. The window owns the
// controller: deleting the window deletes it.
class TRVTimeSetupController : public QObject
{
    Q_OBJECT
public:
    explicit TRVTimeSetupController(QWidget *parent = nullptr);
    ~TRVTimeSetupController() override;

    QDialog *window() const { return m_window; }
    Ui::TRVTimeSetupController *ui() const { return m_ui.get(); }

    // Empty when no USB volume held the file at set-up.
    QString settingFilePath() const { return m_SettingFilePath; }
    QDate selectedDate() const { return m_selectedDate; }
    QTime selectedTime() const { return m_selectedTime; }

    // Writes the selected date and time at path. False with the reason in *error.
    bool doWriteConfigFile(const QString &path, QString *error = nullptr, TRVFileWriter *writer = nullptr);

public slots:
    void daySelectedFromPicker();
    void timeSelectedFromPicker();
    void timeSelectedFromClickTimePicker();
    void nowDayChecked();
    void onSaveConfigFile();
    void onCloseCmd();

signals:
    // After a write, before its alert is shown.
    void configFileSaved(const QString &path);
    void configFileFailed(const QString &path, const QString &reason);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onInitDialog();
    void windowDidLoad();
    void loadSettingFile();
    void connectControls();
    void showDate(const QDate &date);
    void openSavePanel();
    void saveTo(const QString &path);
    void didEndAlert();

    std::unique_ptr<Ui::TRVTimeSetupController> m_ui;
    QDialog *m_window = nullptr; // owns this controller
    QString m_SettingFilePath;
    QDate m_selectedDate;
    QTime m_selectedTime;
};
