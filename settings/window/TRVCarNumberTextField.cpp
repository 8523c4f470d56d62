#include "TRVCarNumberTextField.h"

#include <QKeyEvent>
#include <QValidator>

#include <vector>

// Filters what the user puts into the field. Texts the program sets are left alone, so that a plate
// read from the card is shown (and kept) as it is.
class TRVCarNumberTextField::Filter : public QValidator
{
public:
    explicit Filter(TRVCarNumberTextField *field)
        : QValidator(field)
        , m_field(field)
    { }

    State validate(QString &input, int &pos) const override
    {
        if (m_field->m_userInputDepth == 0)
            return Acceptable;
        const QString refused = m_field->filterEdit(input, pos);
        if (!refused.isEmpty())
            emit m_field->charactersRefused(refused);
        return Acceptable;
    }

private:
    TRVCarNumberTextField *m_field;
};

TRVCarNumberTextField::TRVCarNumberTextField(QWidget *parent)
    : QLineEdit(parent)
{
    setValidator(new Filter(this));
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) { m_accepted = text; });
}

bool TRVCarNumberTextField::isCarNumberCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
}

QString TRVCarNumberTextField::filteredCarNumber(const QString &text)
{
    QString kept;
    for (const QChar c : text) {
        if (kept.size() == kMaxLength)
            break;
        if (isCarNumberCharacter(c))
            kept += c;
    }
    return kept;
}

QString TRVCarNumberTextField::filterEdit(QString &candidate, int &cursor) const
{
    // What the edit put in: the candidate less what it shares with the text before at both ends.
    const QString &before = m_accepted;
    qsizetype prefix = 0;
    while (prefix < before.size() && prefix < candidate.size() && before[prefix] == candidate[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < before.size() - prefix && suffix < candidate.size() - prefix
        && before[before.size() - 1 - suffix] == candidate[candidate.size() - 1 - suffix])
        ++suffix;
    const qsizetype insertedEnd = candidate.size() - suffix;

    std::vector<bool> keep(size_t(candidate.size()), false);
    int kept = 0;
    for (qsizetype i = 0; i < candidate.size(); ++i) {
        if ((i < prefix || i >= insertedEnd) && isCarNumberCharacter(candidate[i])) {
            keep[size_t(i)] = true;
            ++kept;
        }
    }
    // Characters kept from before come first; a text that was already too long loses its end.
    for (qsizetype i = candidate.size() - 1; i >= 0 && kept > kMaxLength; --i) {
        if (keep[size_t(i)]) {
            keep[size_t(i)] = false;
            --kept;
        }
    }
    for (qsizetype i = prefix; i < insertedEnd && kept < kMaxLength; ++i) {
        if (isCarNumberCharacter(candidate[i])) {
            keep[size_t(i)] = true;
            ++kept;
        }
    }

    QString result, refused;
    int newCursor = 0;
    for (qsizetype i = 0; i < candidate.size(); ++i) {
        if (keep[size_t(i)]) {
            result += candidate[i];
            if (i < cursor)
                ++newCursor;
        } else {
            refused += candidate[i];
        }
    }
    candidate = result;
    cursor = newCursor;
    return refused;
}

void TRVCarNumberTextField::textDidEndEditing()
{
    // Only the user's own edit: the card's plate is not changed by passing through the field.
    if (!isModified())
        return;
    const QString filtered = filteredCarNumber(text());
    if (filtered == text())
        return;
    QString refused;
    int next = 0;
    for (const QChar c : text()) {
        if (next < filtered.size() && c == filtered[next])
            ++next;
        else
            refused += c;
    }
    setText(filtered);
    setModified(true);
    emit charactersRefused(refused);
}

bool TRVCarNumberTextField::event(QEvent *event)
{
    // Keys, input methods, drops and the context menu's paste all reach the text through here.
    ++m_userInputDepth;
    const bool handled = QLineEdit::event(event);
    --m_userInputDepth;
    return handled;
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
