#pragma once

#include <QLoggingCategory>

// The program's trace: each message of a "murrelow.*" category becomes a line
// "[Murrelow] <message>" on standard output. Never log tokens, codes or other secrets.
Q_DECLARE_LOGGING_CATEGORY(lcBase)
Q_DECLARE_LOGGING_CATEGORY(lcModel)
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
Q_DECLARE_LOGGING_CATEGORY(lcShell)
Q_DECLARE_LOGGING_CATEGORY(lcPopup)
Q_DECLARE_LOGGING_CATEGORY(lcAppleMusic)
Q_DECLARE_LOGGING_CATEGORY(lcSpotify)

// Routes the program's categories to standard output in that form; every other message (Qt's
// own) goes on to the handler installed before, as before. Call once, early in main.
void installLogHandler();
