#include "vcl/FontSubstitutes.h"

#include <QFontDatabase>
#include <QStringList>
// Qt's own way of giving a family a second name, which it takes for fontconfig's localised family names. The
// public substitution table would do as well on screen, but a family that the database lacks costs a sort of
// every installed face by fontconfig for each font and script that asks for it.
#include <qpa/qplatformfontdatabase.h>

namespace {

struct StandIn {
    QString designedFace;
    QStringList installedFaces;  // the first one installed stands in
};

}  // namespace

void installFontSubstitutes()
{
    // Andika: upright, rounded, casual letters with Cyrillic and a real bold face, narrow enough for the
    // banner and the button captions to fit their controls. DejaVu Sans is the fallback of both.
    const StandIn standIns[] = {
        {QStringLiteral("Comic Sans MS"), {QStringLiteral("Andika"), QStringLiteral("DejaVu Sans")}},
        {QStringLiteral("MS Sans Serif"), {QStringLiteral("DejaVu Sans")}},
    };
    const QStringList installed = QFontDatabase::families();
    for (const StandIn& standIn : standIns) {
        if (installed.contains(standIn.designedFace, Qt::CaseInsensitive))
            continue;
        for (const QString& face : standIn.installedFaces) {
            if (installed.contains(face, Qt::CaseInsensitive)) {
                QPlatformFontDatabase::registerAliasToFontFamily(face, standIn.designedFace);
                break;
            }
        }
    }
}
