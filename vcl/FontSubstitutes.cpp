#include "vcl/FontSubstitutes.h"

#include <QFont>
#include <QStringList>

void installFontSubstitutes()
{
    // Andika: upright, rounded, casual letters with Cyrillic and a real bold face, narrow enough for the
    // banner and the button captions to fit their controls. DejaVu Sans is the fallback of both.
    QFont::insertSubstitutions(QStringLiteral("Comic Sans MS"),
                               {QStringLiteral("Andika"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"));
}
