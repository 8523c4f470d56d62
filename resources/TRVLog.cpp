/*
 * Defines the log category; by default info and above pass, debug messages don't.
 */
#include "TRVLog.h"

Q_LOGGING_CATEGORY(lcTorva, "torva", QtInfoMsg)
