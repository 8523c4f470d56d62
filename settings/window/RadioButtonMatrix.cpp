/*
 * Keeps a row-by-row vector of radio buttons in step with a grid layout and an exclusive button
 * group. A cell's place in the vector is also its group id, so clicks and the checked button
 * convert to row and column by dividing by the column count. A change of size goes through
 * rebuild, which adds or removes cells at the end only.
 */
#include "RadioButtonMatrix.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

RadioButtonMatrix::RadioButtonMatrix(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QGridLayout(this))
    , m_group(new QButtonGroup(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_group->setExclusive(true);
    connect(m_group, &QButtonGroup::idClicked, this,
        [this](int index) { emit cellClicked(index / m_columns, index % m_columns); });
    rebuild();
}

void RadioButtonMatrix::setRows(int rows)
{
    m_rows = qMax(1, rows);
    rebuild();
}

void RadioButtonMatrix::setColumns(int columns)
{
    m_columns = qMax(1, columns);
    rebuild();
}

// Keeps the existing cells (titles and check) in index order and lays them out anew.
void RadioButtonMatrix::rebuild()
{
    const std::size_t count = std::size_t(m_rows) * std::size_t(m_columns);
    // Removing from the back keeps the remaining ids equal to their indexes; a check on a removed
    // cell is lost with it.
    while (m_cells.size() > count) {
        delete m_cells.back();
        m_cells.pop_back();
    }
    while (m_cells.size() < count) {
        auto *cell = new QRadioButton(this);
        // This id is what idClicked reports and checkedId returns.
        m_group->addButton(cell, int(m_cells.size()));
        m_cells.push_back(cell);
    }
    // A new column count moves cells: index 3 sits at row 1, column 1 with two columns, but at row
    // 1, column 0 with three.
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
        m_layout->removeWidget(m_cells[i]);
        m_layout->addWidget(m_cells[i], int(i) / m_columns, int(i) % m_columns);
    }
}

QAbstractButton *RadioButtonMatrix::cellAt(int row, int column) const
{
    // The column needs its own check: with three columns, row 0 and column 3 would otherwise reach
    // index 3, the first cell of row 1.
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return nullptr;
    return cellAtIndex(row * m_columns + column);
}

QAbstractButton *RadioButtonMatrix::cellAtIndex(int index) const
{
    if (index < 0 || index >= cellCount())
        return nullptr;
    return m_cells[std::size_t(index)];
}

int RadioButtonMatrix::selectedIndex() const
{
    // QButtonGroup answers -1 when nothing is checked, which the row and column getters pass on.
    return m_group->checkedId();
}

int RadioButtonMatrix::selectedRow() const
{
    const int index = selectedIndex();
    return index < 0 ? -1 : index / m_columns;
}

int RadioButtonMatrix::selectedColumn() const
{
    const int index = selectedIndex();
    return index < 0 ? -1 : index % m_columns;
}

void RadioButtonMatrix::selectCell(int row, int column)
{
    if (QAbstractButton *cell = cellAt(row, column)) {
        cell->setChecked(true);
        return;
    }
    // An exclusive group cannot uncheck its last button directly.
    m_group->setExclusive(false);
    if (QAbstractButton *checked = m_group->checkedButton())
        checked->setChecked(false);
    m_group->setExclusive(true);
}

void RadioButtonMatrix::setCellFont(const QFont &font)
{
    for (QRadioButton *cell : m_cells)
        cell->setFont(font);
}

void setMatrixCellTitles(RadioButtonMatrix *matrix, const QStringList &titles)
{
    for (int i = 0; i < titles.size(); ++i) {
        if (QAbstractButton *cell = matrix->cellAtIndex(i))
            cell->setText(titles.at(i));
    }
}
