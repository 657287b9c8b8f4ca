// The compiled-in images as the resource files list them: one image per
// resource path, and every path the forms and the code load is listed.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtTest>

namespace {
const QString sourceDir = QStringLiteral(QUORVANE_SOURCE_DIR);

// Resource path -> the files that give it, as "qrc: file".
QMap<QString, QStringList> listedImages()
{
    QMap<QString, QStringList> listed;
    for (QString const &root : {QStringLiteral("/src"), QStringLiteral("/icons")}) {
        QDirIterator it(sourceDir + root, {QStringLiteral("*.qrc")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString qrc = it.next();
            QFile file(qrc);
            // An unreadable .qrc is passed over without a word here; its paths then turn up as
            // missing in loadedPathsListed() if the code names them.
            if (!file.open(QIODevice::ReadOnly))
                continue;
            QXmlStreamReader reader(&file);
            // Kept from one element to the next, because a file element takes the prefix of the
            // qresource read before it.
            QString prefix;
            while (!reader.atEnd()) {
                if (reader.readNext() != QXmlStreamReader::StartElement)
                    continue;
                if (reader.name() == QLatin1String("qresource")) {
                    prefix = reader.attributes().value(QLatin1String("prefix")).toString();
                } else if (reader.name() == QLatin1String("file")) {
                    // The alias has to be read first: readElementText() moves the reader on to the
                    // end of the element, where the attributes are gone.
                    const QString alias = reader.attributes().value(QLatin1String("alias")).toString();
                    const QString name = reader.readElementText();
                    QString path = QLatin1Char(':') + prefix;
                    // A prefix of /Quorvane with the name icons/32x32/add.png gives
                    // :/Quorvane/icons/32x32/add.png; a prefix that ends in a slash gets no second
                    // one, and an empty prefix gives :/ and the name.
                    if (!path.endsWith(QLatin1Char('/')))
                        path += QLatin1Char('/');
                    path += alias.isEmpty() ? name : alias;
                    listed[path].append(QDir(sourceDir).relativeFilePath(qrc) + QLatin1String(": ") + name);
                }
            }
        }
    }
    return listed;
}
}

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void onePathOneImage();
    void loadedPathsListed();
};

void TestResources::onePathOneImage()
{
    const QMap<QString, QStringList> listed = listedImages();
    // A wrong source directory would leave the map empty and the check below would pass on
    // nothing, so one known image must be there.
    QVERIFY(listed.contains(QStringLiteral(":/Quorvane/icons/32x32/add.png")));
    QStringList twice;
    for (auto it = listed.cbegin(); it != listed.cend(); ++it)
        if (it.value().size() > 1)
            twice.append(it.key() + QLatin1String(" <- ") + it.value().join(QLatin1String(", ")));
    QVERIFY2(twice.isEmpty(), qPrintable(twice.join(QLatin1Char('\n'))));
}

void TestResources::loadedPathsListed()
{
    const QMap<QString, QStringList> listed = listedImages();
    // Quotes, blanks and angle brackets are outside the character class, so a match cannot run
    // past the end of a string literal or an XML element.
    const QRegularExpression named(QStringLiteral(":/Quorvane/[A-Za-z0-9_/.-]+\\.(png|svg)"));
    QStringList missing;
    int seen = 0;
    for (QString const &root : {QStringLiteral("/src"), QStringLiteral("/forms")}) {
        QDirIterator it(sourceDir + root, {QStringLiteral("*.cpp"), QStringLiteral("*.ui")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto match = named.globalMatch(text); match.hasNext();) {
                const QString path = match.next().captured();
                // Counts each mention, repeats included, not distinct paths.
                ++seen;
                if (!listed.contains(path) && !missing.contains(path))
                    missing.append(path + QLatin1String(" (") + QDir(sourceDir).relativeFilePath(file.fileName())
                                   + QLatin1Char(')'));
            }
        }
    }
    // Guards against a scan that found no files or no paths, which would leave the list of missing
    // ones empty and pass.
    QVERIFY(seen > 50);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestResources)
#include "test_resources.moc"
