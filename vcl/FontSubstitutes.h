#pragma once

// The layouts name the Windows faces "Comic Sans MS" and "MS Sans Serif". Where they are missing, Qt is told
// which installed faces stand in, so that fontconfig's own guess (a calligraphic italic, or a comic face
// without Cyrillic) never reaches the screen. Call once, after the application object exists.
void installFontSubstitutes();
