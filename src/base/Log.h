#pragma once

#include <QString>

// The program's one trace: a line "[Murrelow] <message>" on standard output.
// Never pass tokens, codes or other secrets here.
void logLine(const QString& message);
