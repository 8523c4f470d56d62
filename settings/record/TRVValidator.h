#pragma once

#include <QString>

#include <optional>

// Range checks of typed-in setting values. Each answers the localised message to show, or nothing
// when the value is acceptable.
class TRVValidator
{
public:
    TRVValidator() = delete;

    static constexpr double kGsensorThresholdMin = 0.05;
    static constexpr double kGsensorThresholdMax = 1.5;
    static constexpr int kSDCardSizeRatioMin = 10;

    // An impact threshold typed in g; an empty text is accepted (stored as 0).
    static std::optional<QString> validateGsensorThreshold(const QString &text);

    // The text of a threshold field, which holds a number in the form "0.00": at most one integer
    // digit and two fraction digits, white space around it allowed. Anything else is refused with a
    // message that names the form and the range; a number in the form is checked as above.
    static std::optional<QString> validateGsensorThresholdField(const QString &text);

    // One share of the card's capacity, in percent.
    static std::optional<QString> validateSDCardSizeRatio(qint64 percent);

    // The number at the start of the text (after white space); what follows is not examined.
    static std::optional<double> leadingNumber(const QString &text);

    // Puts the two bounds into a message format. Takes printf-style floating conversions
    // ("%.2lf", "%lf", "%g") or Qt's "%1" and "%2"; anything else in the text stays as it is.
    static QString formatBounds(const QString &format, double lower, double upper);
};
