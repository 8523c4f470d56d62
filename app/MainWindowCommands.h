#pragma once

#include "TRVCommandTable.h"

#include <QVector>

namespace Ui {
class TRVAppDelegate;
}
class QWidget;
class TRVAppDelegate;

// Every command of the main window, one row each: menu entry, keys, tooltip and the controls that
// run it, through the application object's public slots and parts. A new command is a new row.
QVector<TRVCommandTable::Row> mainWindowCommands(TRVAppDelegate &app, const Ui::TRVAppDelegate &ui);

// Space and the arrows belong to a focused text field, and to the map (which pans with them).
bool focusTakesKey(const QWidget *map);
