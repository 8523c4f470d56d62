/*
 * Builds a strip with a message and three buttons that stays hidden until a mounted volume is
 * offered. offer() stores the mount path and shows the strip; the buttons and Escape all leave
 * through dismiss(), which clears that path. Opening and backing up are just signals carrying the
 * path, so the work is done by whoever is connected.
 */
#include "TRVCardBar.h"

#include "TRVTexts.h"

#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

TRVCardBar::TRVCardBar(QWidget *parent)
    : QFrame(parent)
    , m_message(new QLabel(this))
    , m_open(new QPushButton(trText("card.open"), this))
    , m_backUp(new QPushButton(trText("archive.back_up_card"), this))
    , m_dismiss(new QPushButton(trText("card.dismiss"), this))
{
    setObjectName(QStringLiteral("cardBar"));
    setAutoFillBackground(true);
    setFrameShape(QFrame::StyledPanel);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 6, 6, 6);
    // A volume name is outside text: as plain text, angle brackets in it are shown as they are and
    // not taken for rich text.
    m_message->setTextFormat(Qt::PlainText);
    layout->addWidget(m_message, 1);
    layout->addWidget(m_open);
    layout->addWidget(m_backUp);
    layout->addWidget(m_dismiss);
    m_open->setDefault(true);
    connect(m_open, &QPushButton::clicked, this, [this] {
        // Copied first because dismiss() clears m_path; emitting the member afterwards would pass
        // on an empty path.
        const QString path = m_path;
        dismiss();
        emit openRequested(path);
    });
    connect(m_backUp, &QPushButton::clicked, this, [this] {
        const QString path = m_path;
        dismiss();
        emit backUpRequested(path);
    });
    connect(m_dismiss, &QPushButton::clicked, this, &TRVCardBar::dismiss);
    hide();
}

void TRVCardBar::offer(const QString &mountPath, const QString &volumeName)
{
    // A new offer simply replaces one still showing. A volume without a name is called by its
    // mount point.
    m_path = mountPath;
    const QString name = volumeName.isEmpty() ? QDir::toNativeSeparators(mountPath) : volumeName;
    m_message->setText(trText("card.inserted").arg(name));
    m_message->setToolTip(QDir::toNativeSeparators(mountPath));
    show();
    raise();
}

void TRVCardBar::dismiss()
{
    m_path.clear();
    hide();
}

void TRVCardBar::keyPressEvent(QKeyEvent *event)
{
    // Escape is used up here; other keys go on to the base class.
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QFrame::keyPressEvent(event);
}
