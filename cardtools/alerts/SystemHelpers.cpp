/*
 * Centres one widget horizontally on another, even across different parents, and shows warning
 * boxes that report their end through a callback instead of blocking the caller.
 */
#include "SystemHelpers.h"

#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

static QRect frameInParentOf(const QWidget *widget, const QWidget *view)
{
    if (!widget)
        return QRect();
    QRect frame = widget->geometry();
    const QWidget *parent = view ? view->parentWidget() : nullptr;
    if (parent && widget->parentWidget() != parent) {
        // Different parents: bring the frame into the moved view's parent coordinates.
        const QPoint global = widget->mapToGlobal(QPoint(0, 0));
        frame.moveTopLeft(parent->mapFromGlobal(global));
    }
    return frame;
}

// Only x changes: a reference 300 wide at x 100 and a view 101 wide give 100 + 99.5 = 199.5, cut
// to 199.
void centerViewHorizontally(QWidget *view, const QWidget *reference)
{
    if (!view)
        return;
    const QRect ref = frameInParentOf(reference, view);
    const QRect own = view->geometry();
    const double x = ref.x() + (ref.width() - own.width()) * 0.5;
    view->move(int(x), own.y());
}

void showAlertSheet(QWidget *window, const QString &title, const QString &text,
                    const AlertEndCallback &endCallback)
{
    auto *box = new QMessageBox(window);
    box->setIcon(QMessageBox::Warning);
    box->setText(title);
    box->setInformativeText(text);
    box->setStandardButtons(QMessageBox::NoButton);
    box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    // The callback runs before the deletion is queued, so the box it receives is still valid
    // there, but the pointer must not be kept. open() returns at once, so the box has to delete
    // itself here.
    QObject::connect(box, &QMessageBox::finished, box, [box, endCallback](int result) {
        if (endCallback)
            endCallback(box, result);
        box->deleteLater();
    });
    box->open();
}

void showAlert(QWidget *window, const QString &title, const QString &text)
{
    showAlertSheet(window, title, text);
}
