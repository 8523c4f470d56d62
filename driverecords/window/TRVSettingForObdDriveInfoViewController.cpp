/*
 * Supplies the shared viewer with the OBD columns, names and reader; alertWithoutFile is true, so
 * a first display without a file tells the user.
 */
#include "TRVSettingForObdDriveInfoViewController.h"

#include "ui_TRVSettingForObdDriveInfoViewController.h"

TRVSettingForObdDriveInfoViewController::TRVSettingForObdDriveInfoViewController(QWidget *parent)
    : TRVDriveRecordViewController(
        Kind { ObdRecordKind::kColumns.data(), ObdRecordKind::kColumnCount, ObdRecordKind::kExtension,
            ObdRecordKind::kExportName, true, readDriveRecordTable<ObdRecordKind> },
        parent)
    , m_ui(std::make_unique<Ui::TRVSettingForObdDriveInfoViewController>())
{
    m_ui->setupUi(this);
    // The base constructor cannot do this itself: the form's widgets exist only after setupUi()
    // here.
    awakeFromNib({ m_ui->tableView, m_ui->openButton, m_ui->exportButton });
}

TRVSettingForObdDriveInfoViewController::~TRVSettingForObdDriveInfoViewController() = default;
