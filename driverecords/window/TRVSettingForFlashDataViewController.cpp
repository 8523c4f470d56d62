/*
 * Supplies the shared viewer with the flash-record columns, names and reader; alertWithoutFile is
 * false, so the first display stays silent when there is no file.
 */
#include "TRVSettingForFlashDataViewController.h"

#include "ui_TRVSettingForFlashDataViewController.h"

TRVSettingForFlashDataViewController::TRVSettingForFlashDataViewController(QWidget *parent)
    : TRVDriveRecordViewController(
        Kind { FlashRecordKind::kColumns.data(), FlashRecordKind::kColumnCount, FlashRecordKind::kExtension,
            FlashRecordKind::kExportName, false, readDriveRecordTable<FlashRecordKind> },
        parent)
    , m_ui(std::make_unique<Ui::TRVSettingForFlashDataViewController>())
{
    m_ui->setupUi(this);
    // setupUi() must come first, since it creates the three widgets handed over here.
    awakeFromNib({ m_ui->tableView, m_ui->openButton, m_ui->exportButton });
}

TRVSettingForFlashDataViewController::~TRVSettingForFlashDataViewController() = default;
