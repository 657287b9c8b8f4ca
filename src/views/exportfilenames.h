#pragma once

#include <QSet>
#include <QString>

// File names of the export files. Names come from the service or from other
// users, so they never steer where a file lands.
namespace ExportFileNames {

// The name with path separators, control characters and leading dots
// replaced by "_".
QString safeName(QString const &name);

// fileName with " - " + the safe form of name before its ".txt" (any case),
// or with " - " + name + ".txt" appended when it does not end in ".txt".
QString withName(QString const &fileName, QString const &name);

// fileName, or, when taken holds it already, the first of fileName with
// " (2)", " (3)"… before its ".txt" that it does not hold; the name given is
// added to taken. Names are compared without case, as a file system may not
// tell them apart.
QString distinct(QString const &fileName, QSet<QString> *taken);

} // namespace ExportFileNames
