#pragma once

#include <QString>

namespace testsupport {

// Plays the file with real libVLC (no picture or sound out) until it ends; false on an error or
// when it has not ended within timeoutMs.
bool playsToTheEnd(const QString &path, int timeoutMs = 60000);

} // namespace testsupport
