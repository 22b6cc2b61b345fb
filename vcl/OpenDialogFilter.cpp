/*
 * Builds Qt name filters from a "Name|pattern" string and finds the position of a selected one,
 * relying on the " (" that nameFiltersFromFilter puts before the patterns.
 */
#include "OpenDialogFilter.h"

namespace vcl {

QStringList nameFiltersFromFilter(const QString& filter)
{
    QStringList nameFilters;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            pattern = caseBlindPattern(pattern.trimmed());
        // A part of spaces alone passes SkipEmptyParts and is empty only once trimmed.
        patterns.removeAll(QString());
        nameFilters.append(QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(QLatin1Char(' '))));
    }
    return nameFilters;
}

QString caseBlindPattern(const QString& pattern)
{
    if (pattern.contains(QLatin1Char('[')))
        return pattern;
    QString blind;
    for (const QChar c : pattern) {
        const QChar lower = c.toLower();
        const QChar upper = c.toUpper();
        // Digits, dots and stars have no second case and stay bare.
        if (lower == upper)
            blind += c;
        else
            blind += QLatin1Char('[') + lower + upper + QLatin1Char(']');
    }
    return blind;
}

int filterIndexOf(const QStringList& nameFilters, const QString& selected)
{
    for (qsizetype i = 0; i < nameFilters.size(); ++i) {
        // Cutting at the last " (" keeps parentheses in the name: "Sound (all) (*.wav)" gives
        // "Sound (all)".
        const QString bareName = nameFilters[i].left(nameFilters[i].lastIndexOf(QStringLiteral(" (")));
        if (selected == nameFilters[i] || selected == bareName.simplified())
            return static_cast<int>(i) + 1;
    }
    return 0;
}

}  // namespace vcl
