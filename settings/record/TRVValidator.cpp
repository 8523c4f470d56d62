#include "TRVValidator.h"

#include "TRVTexts.h"

#include <QRegularExpression>

std::optional<double> TRVValidator::leadingNumber(const QString &text)
{
    static const QRegularExpression number(
        QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = match.captured(1).toDouble(&ok); // C locale: '.' is the decimal point
    // The pattern admits only well-formed numbers: a failure is an overflow (infinity) or an
    // underflow, both still numbers for the range check.
    if (!ok && !qIsInf(value))
        return 0.0;
    return value;
}

QString TRVValidator::formatBounds(const QString &format, double lower, double upper)
{
    // Only floating conversions are expanded, one value each, so a format from the text table
    // can never read arguments that are not there.
    static const QRegularExpression conversion(QStringLiteral("%%|%(\\.\\d{1,2})?l?[fFgGeE]|%([12])"));
    const double values[] = { lower, upper };
    int next = 0;
    QString result;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = conversion.globalMatch(format);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        result += format.mid(last, match.capturedStart() - last);
        last = match.capturedEnd();
        const QString token = match.captured(0);
        if (token == QLatin1String("%%")) {
            result += QLatin1Char('%');
        } else if (!match.captured(2).isEmpty()) {
            result += QString::number(values[match.captured(2).toInt() - 1]);
        } else if (next < 2) {
            const QByteArray conversionText = token.toLatin1().replace('l', "");
            result += QString::asprintf(conversionText.constData(), values[next++]);
        } else {
            result += token;
        }
    }
    result += format.mid(last);
    return result;
}

std::optional<QString> TRVValidator::validateGsensorThreshold(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const std::optional<double> value = leadingNumber(text);
    if (!value)
        return trText("msg.input_value_invalid_format");
    if (*value < kGsensorThresholdMin || *value > kGsensorThresholdMax)
        return formatBounds(trText("msg.gsensor_outofrange_fmt"), kGsensorThresholdMin, kGsensorThresholdMax);
    return std::nullopt;
}

std::optional<QString> TRVValidator::validateGsensorThresholdField(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    // A third decimal would be rounded away unseen, and the camera stores hundredths only.
    static const QRegularExpression form(QStringLiteral("^\\s*(?=\\.?[0-9])[0-9]?(?:\\.[0-9]{0,2})?\\s*$"));
    if (!form.match(text).hasMatch())
        return formatBounds(
            trText("msg.gsensor_threshold_form_fmt"), kGsensorThresholdMin, kGsensorThresholdMax);
    return validateGsensorThreshold(text);
}

std::optional<QString> TRVValidator::validateSDCardSizeRatio(qint64 percent)
{
    if (percent < kSDCardSizeRatioMin)
        return trText("msg.sdcard_ratio_too_low");
    return std::nullopt;
}
