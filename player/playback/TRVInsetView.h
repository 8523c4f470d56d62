#pragma once

#include <QFrame>

class TRVMediaPlayer;
class TRVVideoView;

// The other camera's picture in the lower right corner of the video area: a third of the area's
// width, at the picture's aspect ratio, in a thin frame. Places itself over its parent and follows
// the parent's resizes.
class TRVInsetView : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kMargin = 8;
    static constexpr int kFrameWidth = 1;

    explicit TRVInsetView(QWidget *parent);

    void setPlayer(TRVMediaPlayer *player);
    TRVVideoView *videoView() const { return m_videoView; }
    // Where the inset goes in a parent of the given size, for a picture of pictureSize (16:9 when
    // not known yet).
    static QRect insetRect(const QSize &parentSize, const QSize &pictureSize);

public slots:
    void place();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TRVVideoView *m_videoView;
};
