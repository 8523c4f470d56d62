#include "TRVCarNumberTextField.h"

#include <QKeyEvent>

TRVCarNumberTextField::TRVCarNumberTextField(QWidget *parent)
    : QLineEdit(parent)
{
}

QString TRVCarNumberTextField::filteredCarNumber(const QString &text)
{
    QString kept;
    for (const QChar c : text) {
        if (kept.size() == kMaxLength)
            break;
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9'))
            kept += c;
    }
    return kept;
}

void TRVCarNumberTextField::textDidEndEditing()
{
    const QString filtered = filteredCarNumber(text());
    if (filtered != text())
        setText(filtered);
}

void TRVCarNumberTextField::focusOutEvent(QFocusEvent *event)
{
    textDidEndEditing();
    QLineEdit::focusOutEvent(event);
}

void TRVCarNumberTextField::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        textDidEndEditing();
    QLineEdit::keyPressEvent(event);
}
