#include "exportfilenames.h"

QString ExportFileNames::safeName(QString const &name)
{
    QString safe = name;
    QChar const underscore(QLatin1Char('_'));
    for (QChar &c : safe) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = underscore;
    }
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
