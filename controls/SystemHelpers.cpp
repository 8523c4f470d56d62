#include "SystemHelpers.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QWidget>

namespace {

// The close, minimise and maximise buttons of a title bar, with its margins and the window icon.
constexpr int kTitleBarButtonsRoom = 4 * 40;

// The least width of a box with this window title: the title in the title bar's bold font, with
// room for the window buttons beside it.
int alertWidthForWindowTitle(const QString &windowTitle)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(windowTitle) + kTitleBarButtonsRoom;
}

void openAlert(QMessageBox::Icon icon, QWidget *window, const QString &title, const QString &text,
    const AlertEndCallback &endCallback)
{
    auto *box = new QMessageBox(window);
    box->setIcon(icon);
    box->setText(title);
    box->setInformativeText(text);
    box->setStandardButtons(QMessageBox::NoButton);
    box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    fitAlertTitle(box);
    QObject::connect(box, &QMessageBox::finished, box, [box, endCallback](int result) {
        if (endCallback)
            endCallback(box, result);
        box->deleteLater();
    });
    box->open();
}

} // namespace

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

void centerViewHorizontally(QWidget *view, const QWidget *reference)
{
    if (!view)
        return;
    const QRect ref = frameInParentOf(reference, view);
    const QRect own = view->geometry();
    const double x = ref.x() + (ref.width() - own.width()) * 0.5;
    view->move(int(x), own.y());
}

void centerOnScreen(QWidget *window)
{
    const QScreen *screen = window ? window->screen() : nullptr;
    if (!screen)
        return;
    const QRect visible = screen->availableGeometry();
    const QSize size = window->frameGeometry().size();
    window->move(visible.topLeft()
        + QPoint((visible.width() - size.width()) / 2, (visible.height() - size.height()) / 2));
}

void showAlertSheet(
    QWidget *window, const QString &title, const QString &text, const AlertEndCallback &endCallback)
{
    openAlert(QMessageBox::Warning, window, title, text, endCallback);
}

void showAlert(QWidget *window, const QString &title, const QString &text)
{
    showAlertSheet(window, title, text);
}

void showSuccessSheet(
    QWidget *window, const QString &title, const QString &text, const AlertEndCallback &endCallback)
{
    openAlert(QMessageBox::Information, window, title, text, endCallback);
}

void showSuccess(QWidget *window, const QString &title, const QString &text)
{
    showSuccessSheet(window, title, text);
}

void fitAlertTitle(QMessageBox *box)
{
    // Left empty, the title bar shows the program's file name instead.
    box->setWindowTitle(QGuiApplication::applicationDisplayName());
    // The box sizes itself to its texts only; a spacer across the bottom keeps the title whole.
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout())) {
        grid->addItem(new QSpacerItem(alertWidthForWindowTitle(box->windowTitle()), 0, QSizePolicy::Minimum,
                          QSizePolicy::Fixed),
            grid->rowCount(), 0, 1, grid->columnCount());
    }
}

QMessageBox *showConfirmSheet(QWidget *window, const QString &title, const QString &text,
    const QString &confirmLabel, const QString &cancelLabel, const std::function<void()> &onConfirm)
{
    auto *box = new QMessageBox(window);
    box->setIcon(QMessageBox::Warning);
    box->setText(title);
    box->setInformativeText(text);
    QPushButton *confirm = box->addButton(confirmLabel, QMessageBox::DestructiveRole);
    QPushButton *cancel = box->addButton(cancelLabel, QMessageBox::RejectRole);
    // What cannot be undone is never the answer of Return or Escape.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    fitAlertTitle(box);
    QObject::connect(box, &QMessageBox::finished, box, [box, confirm, onConfirm] {
        if (box->clickedButton() == confirm && onConfirm)
            onConfirm();
    });
    box->open();
    return box;
}
