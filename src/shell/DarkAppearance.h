#pragma once

// The whole process in the dark appearance: a dark palette for widgets and the dark Basic style for
// Qt Quick controls. Call before any QML engine exists.
void applyDarkAppearance();
