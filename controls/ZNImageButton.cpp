/*
 * Shows one of several pixmaps according to the button's enabled, rollover and pressed state. An
 * event filter on the window, installed when the button is shown, turns mouse moves into enter and
 * leave changes; those adjust a count, from which updateRollOverImage() picks the current image.
 * The pressed image is never stored as current but chosen while painting, so releasing the button
 * needs no restoring. Load a named image before setting individual ones, because loading replaces
 * them all.
 */
#include "ZNImageButton.h"

#include "ResourceImages.h"
#include "TRVTexts.h"
#include "ZNImageButtonCell.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

ZNImageButton::ZNImageButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void ZNImageButton::setImageName(const QString &name)
{
    m_imageName = name;
    m_image = imageNamed(name);
    setText(QString());
    m_rolloverImage = buttonImageNameWithSuffix(QStringLiteral("_f"));
    m_pressedImage = buttonImageNameWithSuffix(QStringLiteral("_p"));
    m_activeImage = m_image;
    m_inactiveImage = m_image;
    updateGeometry();
    updateRollOverImage();
}

QPixmap ZNImageButton::buttonImageNameWithSuffix(const QString &suffix) const
{
    // A name too short to lose two characters has no companions; the null pixmap makes the button
    // keep its ordinary image when hovered or pressed.
    if (m_imageName.size() < 2)
        return QPixmap();
    return imageNamed(m_imageName.chopped(2) + suffix);
}

void ZNImageButton::setActiveImage(const QPixmap &image)
{
    m_activeImage = image;
    updateRollOverImage();
}

void ZNImageButton::setInactiveImage(const QPixmap &image)
{
    m_inactiveImage = image;
    updateRollOverImage();
}

void ZNImageButton::setRolloverImage(const QPixmap &image)
{
    m_rolloverImage = image;
    updateRollOverImage();
}

void ZNImageButton::setPressedImage(const QPixmap &image)
{
    m_pressedImage = image;
    update();
}

QPixmap ZNImageButton::displayedImage() const
{
    if (isDown() && !m_pressedImage.isNull())
        return m_pressedImage;
    return m_image;
}

void ZNImageButton::setDrawsBezel(bool draws)
{
    m_drawsBezel = draws;
    update();
}

void ZNImageButton::mouseEntered()
{
    ++m_numberOfCaptures;
    updateRollOverImage();
}

void ZNImageButton::mouseExited()
{
    // Unbalanced leave events must not drive the count negative.
    if (m_numberOfCaptures > 0)
        --m_numberOfCaptures;
    updateRollOverImage();
}

void ZNImageButton::updateRollOverImage()
{
    if (m_numberOfCaptures > 0 && isEnabled() && !m_rolloverImage.isNull())
        showImage(m_rolloverImage);
    else
        showImage(isEnabled() ? m_activeImage : m_inactiveImage);
}

void ZNImageButton::showImage(const QPixmap &image)
{
    m_image = image;
    update();
}

QSize ZNImageButton::sizeHint() const
{
    // The active image decides the size, so a rollover image of another size does not change the
    // layout hint.
    const QPixmap image = m_activeImage.isNull() ? m_image : m_activeImage;
    if (image.isNull())
        return QSize(16, 16);
    return image.deviceIndependentSize().toSize();
}

void ZNImageButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_drawsBezel)
        ZNImageButtonCell::drawBezel(painter, QRectF(rect()), isChecked(), isDown());
    const QPixmap image = displayedImage();
    if (image.isNull())
        return;
    // Fits the image inside the button and centres it: 40x20 in a 30x30 button becomes 30x15,
    // drawn at y 7.5. Smaller images are enlarged.
    const QSizeF size = image.deviceIndependentSize().scaled(QSizeF(this->size()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - size.width()) / 2.0, (height() - size.height()) / 2.0), size);
    painter.drawPixmap(target, image, QRectF(image.rect()));
}

void ZNImageButton::updateTrackingAreas()
{
    QWindow *handle = window()->windowHandle();
    if (handle == m_trackedWindow)
        return;
    // Leave the old window first, or its events would still be delivered here. A destroyed window
    // reads as null through the QPointer and is skipped.
    if (m_trackedWindow)
        m_trackedWindow->removeEventFilter(this);
    m_trackedWindow = handle;
    if (handle)
        handle->installEventFilter(this);
}

// Every mouse move over the window passes here, whichever widget is under the mouse and whether
// or not the window is active.
bool ZNImageButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_trackedWindow) {
        if (event->type() == QEvent::MouseMove) {
            // The position arrives relative to the window, so it is mapped through global
            // coordinates. With a margin of 4, a 20x20 button reacts from -4 to 23 on both axes.
            const QPoint at = mapFromGlobal(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
            const QRect area
                = rect().adjusted(-kTrackingMargin, -kTrackingMargin, kTrackingMargin, kTrackingMargin);
            setMouseInside(isVisible() && area.contains(at));
        } else if (event->type() == QEvent::Leave) {
            setMouseInside(false);
        }
    }
    return QAbstractButton::eventFilter(watched, event);
}

void ZNImageButton::setMouseInside(bool inside)
{
    // Many moves arrive while the mouse stays inside; acting only on a change counts each entry
    // once.
    if (inside == m_mouseInside)
        return;
    m_mouseInside = inside;
    if (inside)
        mouseEntered();
    else
        mouseExited();
}

void ZNImageButton::showEvent(QShowEvent *event)
{
    QAbstractButton::showEvent(event);
    updateTrackingAreas();
}

void ZNImageButton::hideEvent(QHideEvent *event)
{
    QAbstractButton::hideEvent(event);
    // Otherwise the count would stay up and the button could reappear with its rollover image.
    setMouseInside(false);
}

void ZNImageButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        showImage(isEnabled() ? m_activeImage : m_inactiveImage);
}
