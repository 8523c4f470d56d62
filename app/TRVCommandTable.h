#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QVector>

#include <functional>

class QAction;
class QMenu;
class QWidget;

// The main window's commands, one row each: the menu, the window-wide keys and the tooltips of
// the controls all come from the same rows, so a key shown in a tooltip is the key that works.
class TRVCommandTable : public QObject
{
    Q_OBJECT
public:
    enum Flag {
        NoFlags = 0,
        InMenu = 1, // an entry of the main menu, with its keys shown
        SeparatorBefore = 2, // in the menu, after a separator line
        // The keys belong to a focused text field or the map, which use them themselves.
        YieldsToFocus = 4,
    };
    Q_DECLARE_FLAGS(Flags, Flag)

    struct Row
    {
        const char *name = nullptr; // the action's object name
        const char *textKey = nullptr; // menu text; none: the tooltip's
        QKeySequence keys;
        const char *toolTipKey = nullptr; // the controls' tooltip, with the keys after it
        Flags flags = NoFlags;
        std::function<void()> run; // none: a tooltip only
        QList<QWidget *> controls = {}; // clicking one of them runs it; each shows the tooltip
        QAction *action = nullptr; // an action made elsewhere, taken over as it is
    };

    // The rows' actions work anywhere in window; those in the menu go to menu in row order.
    // focusTakesKey tells whether the focused widget wants a YieldsToFocus row's keys itself.
    TRVCommandTable(
        QWidget *window, QMenu *menu, std::function<bool()> focusTakesKey, QObject *parent = nullptr);

    void add(const QVector<Row> &rows);
    // The action of the row named so; null when there is none.
    QAction *action(const char *name) const;

    // "Play (Space)": the text of key with keys in the platform's form after it.
    static QString toolTipText(const char *key, const QKeySequence &keys);

private:
    void addRow(const Row &row);

    QWidget *m_window;
    QMenu *m_menu;
    std::function<bool()> m_focusTakesKey;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TRVCommandTable::Flags)
