/*
 * Builds the displayed version text by appending patch and beta in order, so beta never takes the
 * patch's place.
 */
#include "version.h"

QString ProgramVersion::text(int major, int minor, int patch, int beta)
{
    QString result = QStringLiteral("Version %1.%2").arg(major).arg(minor);
    if (patch != 0 || beta != 0)
        result += QStringLiteral(".%1").arg(patch);
    if (beta != 0)
        result += QStringLiteral(".beta%1").arg(beta);
    return result;
}
