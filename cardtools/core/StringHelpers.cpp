/*
 * Leaves the test to QString::isEmpty, so whitespace alone counts as text.
 */
#include "StringHelpers.h"

bool isEmptyString(const QString &text)
{
    return text.isEmpty();
}
