#pragma once

#include <QLineEdit>

// Text field for the vehicle plate: when editing ends, only ASCII letters and digits are kept,
// at most eight of them.
class TRVCarNumberTextField : public QLineEdit
{
    Q_OBJECT
public:
    static constexpr int kMaxLength = 8;

    explicit TRVCarNumberTextField(QWidget *parent = nullptr);

    static QString filteredCarNumber(const QString &text);

public slots:
    // Filters the text; runs when the user leaves the field or presses Return.
    void textDidEndEditing();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
