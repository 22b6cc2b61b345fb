#pragma once

// The layouts name the Windows faces "Comic Sans MS" and "MS Sans Serif". Where one is missing, the installed
// face that stands in for it answers to its name in Qt's font database, so that fontconfig's own guess (a
// calligraphic italic, or a comic face without Cyrillic) never reaches the screen, and no control's font goes
// through the fallback search that a missing family sets off. Call once, after the application object exists
// and before any window is created.
void installFontSubstitutes();
