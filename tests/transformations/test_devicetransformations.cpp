/*
 * Exercises a container of device transformations that is filled from XML text and written back as
 * XML text. Most cases build records with the helpers below, pass them through parseText and then
 * inspect the resulting objects by position, by Id or by their stream output; the others hand new
 * objects straight to add. Test bodies start from a fresh container, so no state passes from one
 * case to the next. The container keeps objects in order of arrival and holds an Id once, and many
 * of the expected values rest on those two rules.
 */
#include "devicetransformationequation.h"
#include "devicetransformations.h"
#include "devicetransformationtimewindow.h"
#include "transformationtexts.h"

#include <QtTest>

using namespace TransformationTexts;

namespace {
// One arg call for the element fills both places marked %1, so the opening and closing names
// agree. Name and children go in last and together, so a percent sign inside either is not taken
// for a placeholder. Nothing is escaped here: the name must already be valid attribute text.
QString record(QString const &element, int id, int kindId, QString const &name,
               QString const &children = QString(), int deviceId = 1, int sortOrder = 0)
{
    return QStringLiteral("<%1 Id=\"%2\" DeviceId=\"%3\" DeviceTransformationTypeId=\"%4\""
                          " SortOrder=\"%5\" Name=\"%6\">%7</%1>")
        .arg(element)
        .arg(id)
        .arg(deviceId)
        .arg(kindId)
        .arg(sortOrder)
        .arg(name, children);
}

QString list(QString const &records)
{
    return QStringLiteral("<DeviceTransformations>") + records + QStringLiteral("</DeviceTransformations>");
}
} // namespace

// QtTest runs the private slots as cases in the order declared. A slot ending in _data is no case
// of its own: it supplies the rows for the slot of the same name, which then runs once per row.
class TestDeviceTransformations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void factoryBuildsEveryKind();
    void factoryIgnoresOtherNames_data();
    void factoryIgnoresOtherNames();
    void factoryRefusesHeldId();
    void factoryTakesTheClassKind();
    void addAndRemove();
    void lookups();
    void sortedPerDevice_data();
    void sortedPerDevice();
    void streamIndentsRecords();
    void clearData();
};

void TestDeviceTransformations::factoryBuildsEveryKind()
{
    QString records;
    for (int id = 0; id < 21; ++id) {
        // The element name doubles as the Name attribute, so elementName can be compared with Name
        // after parsing. Ids start at 100 to keep them distinct from kind ids and positions: kind
        // 3 has Id 103 at position 3.
        QString const element = kindElement(id);
        records += record(element, 100 + id, id, element, channel(100 + id, 0, "out", "").trimmed());
    }
    DeviceTransformations transformations;
    QVERIFY(parseText(transformations, list(records)));
    QCOMPARE(transformations.size(), 21);
    for (int id = 0; id < 21; ++id) {
        DeviceTransformation *transformation = transformations.deviceTransformation(id);
        QCOMPARE(int(transformation->kind()), id);
        QCOMPARE(transformation->Id, 100 + id);
        QCOMPARE(transformation->elementName(), transformation->Name);
        // Pulse decompression ends up without a channel although its record carried one like the
        // others.
        bool const decompression = id == int(DeviceTransformationKind::PulseDecompression);
        QCOMPARE(transformation->channelCount(), decompression ? 0 : 1);
    }
    // Positions equal kind ids here, so these casts check the class made for a kind: 13 has to
    // derive from the single channel class and 14 must not.
    QVERIFY(dynamic_cast<DeviceTransformationEquation *>(transformations.deviceTransformation(3)));
    QVERIFY(dynamic_cast<DeviceTransformationTimeShift *>(transformations.deviceTransformation(16)));
    QVERIFY(dynamic_cast<DeviceTransformationSingleChannel *>(transformations.deviceTransformation(13)));
    QVERIFY(!dynamic_cast<DeviceTransformationSingleChannel *>(transformations.deviceTransformation(14)));
}

void TestDeviceTransformations::factoryIgnoresOtherNames_data()
{
    QTest::addColumn<QString>("element");
    // Differs from a real element name only in the small e of "equation", so name matching must
    // respect case.
    QTest::newRow("letter case") << "DeviceTransformationequation";
    QTest::newRow("channel") << "DeviceTransformationChannel";
    QTest::newRow("base") << "DeviceTransformation";
    QTest::newRow("type") << "DeviceTransformationType";
}

void TestDeviceTransformations::factoryIgnoresOtherNames()
{
    QFETCH(QString, element);
    DeviceTransformations transformations;
    QVERIFY(parseText(transformations, list(record(element, 1, 3, "x"))));
    // An unknown element is skipped without failing the parse: parseText returns true and the
    // container stays empty.
    QCOMPARE(transformations.size(), 0);
}

void TestDeviceTransformations::factoryRefusesHeldId()
{
    DeviceTransformations transformations;
    QVERIFY(parseText(transformations,
                      list(record("DeviceTransformationEquation", 5, 3, "first",
                                  channel(5, 0, "a", "").trimmed())
                           + record("DeviceTransformationTimeShift", 6, 16, "shift"))));
    DeviceTransformation *held = transformations.deviceTransformationWithId(5);
    // The value marks this object. Had the second reply replaced or reset it, the count of one
    // checked below would be lost.
    held->channel(0)->addData({QDateTime(QDate(2021, 1, 1), QTime(0, 0))}, {1.0});

    // A later reply lists the same Id again, even as another kind.
    QVERIFY(parseText(transformations,
                      list(record("DeviceTransformationSum", 5, 4, "second")
                           + record("DeviceTransformationEquation", 7, 3, "third"))));
    // Parsing adds to what is held: 5 and 6 stay, the repeated 5 is dropped and 7 is appended at
    // position 2.
    QCOMPARE(transformations.size(), 3);
    QCOMPARE(transformations.deviceTransformationWithId(5), held);
    QCOMPARE(held->Name, QStringLiteral("first"));
    QCOMPARE(held->channel(0)->values.size(), 1);
    QCOMPARE(transformations.deviceTransformation(2)->Id, 7);
}

void TestDeviceTransformations::factoryTakesTheClassKind()
{
    DeviceTransformations transformations;
    // Has to be announced before the parse that prints it. QtTest also fails the case if the
    // message never comes, so the text must match exactly.
    QTest::ignoreMessage(QtDebugMsg,
                         "DeviceTransformations::parseElement - DeviceTransformationAverage with Id 8 "
                         "carries DeviceTransformationTypeId 3; taking 0");
    QVERIFY(parseText(transformations,
                      list(record("DeviceTransformationAverage", 8, 3, "avg")
                           + record("DeviceTransformationSum", 9, 4, "sum"))));
    DeviceTransformation *average = transformations.deviceTransformationWithId(8);
    QCOMPARE(average->DeviceTransformationTypeId, 0);

    // A working copy built from the kind id is then of the same class and
    // takes every setting back.
    auto *typed = static_cast<DeviceTransformationAverage *>(average);
    // Set to a chosen value so that the stream has a setting which the copy must read back.
    typed->TimeWindowSize = 6;
    std::unique_ptr<DeviceTransformation> copy(createDeviceTransformation(average->DeviceTransformationTypeId));
    copy->clear();
    // A single transformation reads its own element directly, without the list element around it.
    QVERIFY(parseText(*copy, average->stream()));
    QCOMPARE(copy->stream(), average->stream());
}

void TestDeviceTransformations::addAndRemove()
{
    DeviceTransformations transformations;
    QVERIFY(!transformations.add(nullptr));
    auto *first = new DeviceTransformationEquation(1, 2, 3, 0);
    QCOMPARE(transformations.add(first), first);
    QCOMPARE(transformations.add(first), first); // the same object is not deleted
    // A second object with a held Id does not get in, whatever its class. Callers must go on with
    // the pointer that add returns, not the one they passed.
    QCOMPARE(transformations.add(new DeviceTransformationSum(1, 2, 4, 0)), first);
    QCOMPARE(transformations.size(), 1);

    transformations.add(new DeviceTransformationSum(2, 2, 4, 0));
    transformations.add(new DeviceTransformationSum(3, 2, 4, 0));
    // Takes an Id, not a position. Of Ids 1, 2 and 3 the middle one goes and 3 moves up to
    // position 1; the unknown 99 changes nothing.
    transformations.remove(2);
    transformations.remove(99);
    QCOMPARE(transformations.size(), 2);
    QCOMPARE(transformations.deviceTransformation(1)->Id, 3);
    QVERIFY(!transformations.exists(2));
    QVERIFY(transformations.exists(3));
}

void TestDeviceTransformations::lookups()
{
    DeviceTransformations transformations;
    QVERIFY(parseText(transformations, list(record("DeviceTransformationSum", 1, 4, "a")
                                            + record("DeviceTransformationSum", 2, 4, "b")
                                            + record("DeviceTransformationSum", 3, 4, "a"))));
    QCOMPARE(transformations.count("a"), 2);
    QCOMPARE(transformations.count("A"), 0);
    // Gives the position, counted from 0, and -1 when no name matches. Positions outside 0 to 2
    // and unknown Ids give a null pointer instead.
    QCOMPARE(transformations.index("b"), 1);
    QCOMPARE(transformations.index("c"), -1);
    QVERIFY(!transformations.deviceTransformation(-1));
    QVERIFY(!transformations.deviceTransformation(3));
    QVERIFY(!transformations.deviceTransformationWithId(4));
}

void TestDeviceTransformations::sortedPerDevice_data()
{
    QTest::addColumn<QList<int>>("sortOrders"); // device 7, ids 1, 2, 3... in order
    QTest::addColumn<QList<int>>("expectedIds");
    QTest::newRow("ties in reverse") << QList<int>{2, 1, 1} << QList<int>{3, 2, 1};
    QTest::newRow("ascending") << QList<int>{1, 2, 3} << QList<int>{1, 2, 3};
    QTest::newRow("all equal") << QList<int>{0, 0, 0, 0} << QList<int>{4, 3, 2, 1};
    // Ids 1 to 4 get the orders 5, 1, 5 and 0. Ascending order gives 4, then 2, then the two
    // fives, where the later added 3 comes before 1.
    QTest::newRow("mixed") << QList<int>{5, 1, 5, 0} << QList<int>{4, 2, 3, 1};
    QTest::newRow("none") << QList<int>{} << QList<int>{};
}

void TestDeviceTransformations::sortedPerDevice()
{
    QFETCH(QList<int>, sortOrders);
    QFETCH(QList<int>, expectedIds);
    DeviceTransformations transformations;
    // Must be filtered out in each row; in the row "none" it also shows that a filled container
    // can give an empty result.
    transformations.add(new DeviceTransformationSum(100, 8, 4, 0)); // another device
    for (int i = 0; i < sortOrders.size(); ++i)
        transformations.add(new DeviceTransformationSum(i + 1, 7, 4, sortOrders.at(i)));
    QList<int> ids;
    for (DeviceTransformation *transformation : transformations.deviceTransformationsWithDeviceIdSorted(7))
        ids.append(transformation->Id);
    QCOMPARE(ids, expectedIds);
}

void TestDeviceTransformations::streamIndentsRecords()
{
    DeviceTransformations transformations;
    QCOMPARE(transformations.stream(), QStringLiteral("<DeviceTransformations>\n</DeviceTransformations>\n"));
    QVERIFY(parseText(transformations, list(record("DeviceTransformationEquation", 4, 3, "e",
                                                   channel(4, 0, "a", "").trimmed()))));
    QStringList const lines = transformations.stream().split('\n');
    // Five lines of text plus the empty string that split leaves after the last line break.
    QCOMPARE(lines.size(), 6);
    QVERIFY(lines.at(1).startsWith("  <DeviceTransformationEquation Id=\"4\""));
    QVERIFY(lines.at(2).startsWith("    <DeviceTransformationChannel "));
    QCOMPARE(lines.at(3), QStringLiteral("  </DeviceTransformationEquation>"));
    QCOMPARE(lines.at(4), QStringLiteral("</DeviceTransformations>"));

    // Read back, the text is the same.
    DeviceTransformations again;
    QVERIFY(parseText(again, transformations.stream()));
    QCOMPARE(again.stream(), transformations.stream());
}

void TestDeviceTransformations::clearData()
{
    DeviceTransformations transformations;
    QVERIFY(parseText(transformations,
                      list(record("DeviceTransformationEquation", 4, 3, "e", channel(4, 0, "a", "").trimmed())
                           + record("DeviceTransformationSum", 5, 4, "s", channel(5, 0, "b", "").trimmed()))));
    // Gives both channels a value first, as empty lists would prove nothing about clearData.
    for (int i = 0; i < 2; ++i)
        transformations.deviceTransformation(i)->channel(0)->addData({QDateTime::currentDateTime()}, {1.0});
    transformations.clearData();
    QCOMPARE(transformations.size(), 2);
    for (int i = 0; i < 2; ++i) {
        // Only the measured values go; the transformations and their channels remain, ready to
        // take new data.
        QCOMPARE(transformations.deviceTransformation(i)->channelCount(), 1);
        QVERIFY(transformations.deviceTransformation(i)->channel(0)->values.isEmpty());
    }
}

// Runs with a core application only, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestDeviceTransformations)
#include "test_devicetransformations.moc"
