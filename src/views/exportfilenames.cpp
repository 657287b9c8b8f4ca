/*
 * Builds export file names by cleaning the foreign part, placing it before the suffix and
 * numbering repeats.
 */
#include "exportfilenames.h"

QString ExportFileNames::safeName(QString const &name)
{
    QString safe = name;
    QChar const underscore(QLatin1Char('_'));
    for (QChar &c : safe) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = underscore;
    }
    // Stops at the first other character: "..a.b" becomes "__a.b", the inner dot stays.
    for (int i = 0; i < safe.size() && safe.at(i) == QLatin1Char('.'); ++i)
        safe[i] = underscore;
    return safe;
}

QString ExportFileNames::withName(QString const &fileName, QString const &name)
{
    QString const suffix = QStringLiteral(".txt");
    QString const part = QLatin1String(" - ") + safeName(name);
    if (fileName.endsWith(suffix, Qt::CaseInsensitive))
        return fileName.left(fileName.size() - suffix.size()) + part + fileName.right(suffix.size());
    return fileName + part + suffix;
}

QString ExportFileNames::distinct(QString const &fileName, QSet<QString> *taken)
{
    // With "plot.txt" taken, "Plot.TXT" splits into "Plot" and ".TXT" and becomes "Plot (2).TXT".
    // Lookups use lower case, so entries a caller puts into taken must be lower case too.
    QString const suffix = QStringLiteral(".txt");
    bool const hasSuffix = fileName.endsWith(suffix, Qt::CaseInsensitive);
    QString const stem = hasSuffix ? fileName.left(fileName.size() - suffix.size()) : fileName;
    QString const end = hasSuffix ? fileName.right(suffix.size()) : QString();
    QString name = fileName;
    for (int n = 2; taken->contains(name.toLower()); ++n)
        name = stem + QStringLiteral(" (%1)").arg(n) + end;
    taken->insert(name.toLower());
    return name;
}
