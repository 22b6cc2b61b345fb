#pragma once

#include <QString>
#include <QStringList>

namespace vcl {

// The file-type list of an open dialog from its "Name|pattern|Name|pattern" form, as Qt's name filters:
// "MP3|*.mp3|Wav, wave|*.wav; *.wave" → {"MP3 (*.[mM][pP]3)", "Wav, wave (*.[wW][aA][vV] *.[wW][aA][vV][eE])"}.
// Patterns within one entry are separated by ";" (spaces around them do not matter); a name left without a
// pattern gives no entry. Each pattern matches whatever the case of its letters (caseBlindPattern).
QStringList nameFiltersFromFilter(const QString& filter);

// A pattern that matches its letters in either case, for the desktop's GTK dialog, which matches patterns
// case-sensitively where Qt's own does not: "*.mp3" → "*.[mM][pP]3". One that already has a bracket
// expression is left as it is.
QString caseBlindPattern(const QString& pattern);

// The 1-based position of the file type that a dialog reports as selected, in its full form or in the bare
// name that a dialog hiding the patterns reports; 0 when it is none of `nameFilters`.
int filterIndexOf(const QStringList& nameFilters, const QString& selected);

}  // namespace vcl
