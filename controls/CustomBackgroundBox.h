#pragma once

#include <QGroupBox>

// A group box used as a solid warm-grey panel.
class CustomBackgroundBox : public QGroupBox
{
    Q_OBJECT
public:
    explicit CustomBackgroundBox(QWidget *parent = nullptr);

    static QColor fillColor();

protected:
    void paintEvent(QPaintEvent *event) override;
};
