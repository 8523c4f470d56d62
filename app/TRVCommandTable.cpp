/*
 * Turns each row into tooltips, an action on the window, a menu entry and button connections, as
 * far as the row asks for them. add() handles the rows in order, which also sets the order of the
 * menu. The actions are kept in the window's own list, and action() finds them there by object
 * name.
 */
#include "TRVCommandTable.h"

#include "TRVTexts.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QWidget>

TRVCommandTable::TRVCommandTable(
    QWidget *window, QMenu *menu, std::function<bool()> focusTakesKey, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_menu(menu)
    , m_focusTakesKey(std::move(focusTakesKey))
{ }

QString TRVCommandTable::toolTipText(const char *key, const QKeySequence &keys)
{
    QString text = trText(key);
    // Without keys the text stands alone, with no empty brackets after it.
    if (!keys.isEmpty())
        text += QStringLiteral(" (%1)").arg(keys.toString(QKeySequence::NativeText));
    return text;
}

void TRVCommandTable::add(const QVector<Row> &rows)
{
    for (const Row &row : rows)
        addRow(row);
}

void TRVCommandTable::addRow(const Row &row)
{
    // An action made elsewhere brings its own shortcut, and the tooltip shows that one; row.keys
    // is ignored for it.
    const QKeySequence keys = row.action ? row.action->shortcut() : row.keys;
    if (row.toolTipKey) {
        const QString tip = toolTipText(row.toolTipKey, keys);
        for (QWidget *control : row.controls)
            control->setToolTip(tip);
    }
    if (!row.run && !row.action)
        return;

    QAction *action = row.action;
    if (!action) {
        action = new QAction(trText(row.textKey ? row.textKey : row.toolTipKey), m_window);
        action->setShortcut(row.keys);
        action->setShortcutContext(Qt::WindowShortcut);
        // The flag and run are copied into the lambda, because the row belongs to the caller's
        // list and may be gone when the action fires.
        const bool yields = row.flags.testFlag(YieldsToFocus);
        connect(action, &QAction::triggered, this, [this, run = row.run, yields] {
            // A focused field claims the keys it uses before any shortcut runs; the player is not
            // changed behind the user's typing either.
            if (yields && m_focusTakesKey && m_focusTakesKey())
                return;
            run();
        });
    }
    // This is the name action() looks for; an action taken over is renamed too.
    if (row.name)
        action->setObjectName(QLatin1String(row.name));
    // Keys must work while the menu is closed too.
    m_window->addAction(action);
    // SeparatorBefore has an effect just together with InMenu, and a null menu leaves the action
    // to its keys and buttons.
    if (row.flags.testFlag(InMenu) && m_menu) {
        if (row.flags.testFlag(SeparatorBefore))
            m_menu->addSeparator();
        // Some platforms hide shortcuts in context menus unless this is set.
        action->setShortcutVisibleInContextMenu(true);
        m_menu->addAction(action);
    }
    // A row's own run is called directly, past the focus check in the action's handler. A row with
    // just an existing action triggers that action instead, and a control that is not a button
    // gets no more than its tooltip.
    for (QWidget *control : row.controls) {
        // A click is the user's own choice: it runs whatever has the focus.
        if (auto *button = qobject_cast<QAbstractButton *>(control); button && row.run)
            connect(button, &QAbstractButton::clicked, this, [run = row.run] { run(); });
        else if (button)
            connect(button, &QAbstractButton::clicked, action, &QAction::trigger);
    }
}

QAction *TRVCommandTable::action(const char *name) const
{
    // The first match wins, so names have to be unique among all the window's actions, including
    // those added elsewhere.
    for (QAction *action : m_window->actions()) {
        if (action->objectName() == QLatin1String(name))
            return action;
    }
    return nullptr;
}
