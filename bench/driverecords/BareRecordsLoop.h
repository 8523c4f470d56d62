#pragma once

#include <cstdio>

// The plainest C way to print an OBD file as CSV: fread one record at a time, snprintf each field by
// its rule, fwrite the line. What torva-tool records is measured against. Returns the records printed.
long bareObdRecordsToCsv(const char *path, std::FILE *out);
