#pragma once

#include <QLineEdit>

// Text field for the vehicle plate: it takes only what the camera can show, ASCII letters and
// digits, at most eight of them. Other characters are refused as they are typed, pasted or dropped,
// and the field says which through charactersRefused. A text set by the program (the card's plate)
// is shown as it is until the user edits it.
class TRVCarNumberTextField : public QLineEdit
{
    Q_OBJECT
public:
    static constexpr int kMaxLength = 8;

    explicit TRVCarNumberTextField(QWidget *parent = nullptr);

    static bool isCarNumberCharacter(QChar c);
    static QString filteredCarNumber(const QString &text);

public slots:
    // Filters an edited text; runs when the user leaves the field or presses Return.
    void textDidEndEditing();

signals:
    // Characters of the user's edit that were not taken, in the order they came.
    void charactersRefused(const QString &refused);

protected:
    bool event(QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    class Filter;

    // Keeps the allowed characters of an edit that turned the accepted text into candidate; of the
    // new characters only as many as there is room for. Answers what was dropped.
    QString filterEdit(QString &candidate, int &cursor) const;

    QString m_accepted; // the text before the edit under way
    int m_userInputDepth = 0; // inside an event of the user's
};
