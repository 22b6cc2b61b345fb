#include "OpenDialogFilter.h"

namespace vcl {

QStringList nameFiltersFromFilter(const QString& filter)
{
    QStringList nameFilters;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            pattern = pattern.trimmed();
        patterns.removeAll(QString());
        nameFilters.append(QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(QLatin1Char(' '))));
    }
    return nameFilters;
}

int filterIndexOf(const QStringList& nameFilters, const QString& selected)
{
    for (qsizetype i = 0; i < nameFilters.size(); ++i) {
        const QString bareName = nameFilters[i].left(nameFilters[i].lastIndexOf(QStringLiteral(" (")));
        if (selected == nameFilters[i] || selected == bareName.simplified())
            return static_cast<int>(i) + 1;
    }
    return 0;
}

}  // namespace vcl
