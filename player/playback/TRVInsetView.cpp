/*
 * Holds the picture of a second player over a corner of its parent widget. insetRect() computes
 * the place from the parent's size and the picture's size, and place() applies it at construction,
 * whenever the parent is resized or asks for a new layout, and at the player's first picture, when
 * the real aspect ratio can replace the assumed one.
 */
#include "TRVInsetView.h"

#include "TRVMediaPlayer.h"
#include "TRVVideoView.h"

#include <QEvent>
#include <QVBoxLayout>

TRVInsetView::TRVInsetView(QWidget *parent)
    : QFrame(parent)
    , m_videoView(new TRVVideoView(this))
{
    setObjectName(QStringLiteral("insetView"));
    setFrameShape(QFrame::Box);
    setLineWidth(kFrameWidth);
    setStyleSheet(QStringLiteral("TRVInsetView { background: black; color: rgba(255, 255, 255, 180); }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kFrameWidth, kFrameWidth, kFrameWidth, kFrameWidth);
    layout->addWidget(m_videoView);
    parent->installEventFilter(this);
    place();
}

void TRVInsetView::setPlayer(TRVMediaPlayer *player)
{
    m_videoView->setPlayer(player);
    if (player)
        connect(player, &TRVMediaPlayer::firstFrameShown, this, &TRVInsetView::place);
}

QRect TRVInsetView::insetRect(const QSize &parentSize, const QSize &pictureSize)
{
    // For a parent and a picture of 1920 x 1080 the width is 640 and the height 360 + 2 = 362,
    // which puts the top left corner at 1272, 710.
    const int width = parentSize.width() / 3;
    const double aspect = pictureSize.width() > 0 && pictureSize.height() > 0
        ? double(pictureSize.height()) / pictureSize.width()
        : 9.0 / 16.0;
    const int height = int(width * aspect) + 2 * kFrameWidth;
    return QRect(parentSize.width() - width - kMargin, parentSize.height() - height - kMargin, width, height);
}

void TRVInsetView::place()
{
    const TRVMediaPlayer *player = m_videoView->player();
    setGeometry(insetRect(parentWidget()->size(), player ? player->videoSize() : QSize()));
    m_videoView->notePreferredSize(); // hidden until the first picture: no resize event comes
    raise();
}

bool TRVInsetView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()
        && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        place();
    return QFrame::eventFilter(watched, event);
}
