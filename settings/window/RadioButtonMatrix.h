#pragma once

#include <QStringList>
#include <QWidget>

#include <vector>

class QAbstractButton;
class QButtonGroup;
class QGridLayout;
class QRadioButton;

// Radio buttons in a grid of rows and columns, one checked at a time (or none). Cells are counted
// row by row: the cell in row r and column c has index r * columns + c.
class RadioButtonMatrix : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int rows READ rows WRITE setRows)
    Q_PROPERTY(int columns READ columns WRITE setColumns)
public:
    explicit RadioButtonMatrix(QWidget *parent = nullptr);

    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    void setRows(int rows);
    void setColumns(int columns);
    int cellCount() const { return int(m_cells.size()); }

    // Null outside the matrix.
    QAbstractButton *cellAt(int row, int column) const;
    QAbstractButton *cellAtIndex(int index) const;

    // -1 when no cell is checked.
    int selectedRow() const;
    int selectedColumn() const;
    // Checks the cell; a row or column outside the matrix leaves no cell checked.
    void selectCell(int row, int column);

    void setCellFont(const QFont &font);

signals:
    // The user clicked a cell.
    void cellClicked(int row, int column);

private:
    void rebuild();
    int selectedIndex() const;

    QGridLayout *m_layout;
    QButtonGroup *m_group;
    std::vector<QRadioButton *> m_cells;
    int m_rows = 1;
    int m_columns = 1;
};

// Gives cell i (in the matrix's row-by-row order) the title i of the list; titles beyond the
// matrix's cells are dropped.
void setMatrixCellTitles(RadioButtonMatrix *matrix, const QStringList &titles);
