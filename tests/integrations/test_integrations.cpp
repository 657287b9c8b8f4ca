/*
 * Checks how an Integrations list is filled from XML, searched, pruned, sorted and written back as
 * text. Each test function builds a reply, mostly from element(), feeds it through parseText into
 * a list of its own, and compares the resulting entries. No state passes between tests, so they
 * can run alone or in any order.
 */
#include "integration30mhzpull.h"
#include "integrationquorvanepull.h"
#include "integrationquorvanepush.h"
#include "integrations.h"
#include "xmltext.h"

#include <QtTest>

namespace {

// The chained arg() calls fill %1 to %4 in turn, so their order must follow the markers, not the
// parameter list. element(6, 1, "a") gives Id="1" Name="a" Type="6" and an empty LastTriggered.
// Values are not escaped, so names must avoid quotes, ampersands and percent markers.
QString element(int type, int id, QString const &name, QString const &lastTriggered = QString())
{
    return QString("<Integration Id=\"%1\" Name=\"%2\" Type=\"%3\" LastTriggered=\"%4\"></Integration>")
        .arg(id)
        .arg(name)
        .arg(type)
        .arg(lastTriggered);
}

// Flattens the pointers returned by sorted() so that a whole order can be compared at once. The
// pointers are only read here, never deleted.
QStringList namesOf(QList<Integration *> const &list)
{
    QStringList names;
    for (Integration *integration : list)
        names << integration->Name;
    return names;
}

} // namespace

// Qt Test finds the tests through the private slots, while a slot ending in _data supplies rows to
// its namesake.
class TestIntegrations : public QObject
{
    Q_OBJECT

private slots:
    void unknownKindsAreSkipped();
    void missingTypeIsAccountPush();
    void readingTwiceWithoutClearHoldsTwice();
    void lookups();
    void remove();
    void sortedByName();
    void sortedByLastTriggered();
    void streamIndentsEveryIntegration();
    void badReplies_data();
    void badReplies();
};

void TestIntegrations::unknownKindsAreSkipped()
{
    Integrations list;
    // Type 9 must be dropped together with its content: the nested Id 77 has an otherwise accepted
    // type and would surface if the reader descended into it. The entry after it moves up to index
    // 1.
    QVERIFY(parseText(list, "<Integrations>" + element(6, 1, "a")
                                + "<Integration Type=\"9\" Id=\"2\"><Integration Type=\"1\" Id=\"77\"/></Integration>"
                                + element(1, 3, "c") + "</Integrations>"));
    QCOMPARE(list.integrationList.size(), 2);
    QVERIFY(dynamic_cast<Integration30MHzPull *>(list.integration(0)));
    QVERIFY(dynamic_cast<IntegrationQuorvanePull *>(list.integration(1)));
    QCOMPARE(list.integration(1)->Id, 3);
    QVERIFY(!list.integrationWithId(77));
}

void TestIntegrations::missingTypeIsAccountPush()
{
    Integrations list;
    // An absent Type and a non-numeric one must both end in the same fallback class.
    QVERIFY(parseText(list, "<Integrations><Integration Id=\"4\"/><Integration Type=\"x\" Id=\"5\"/></Integrations>"));
    QCOMPARE(list.integrationList.size(), 2);
    QVERIFY(dynamic_cast<IntegrationQuorvanePush *>(list.integration(0)));
    QVERIFY(dynamic_cast<IntegrationQuorvanePush *>(list.integration(1)));
    QCOMPARE(list.integration(0)->Type, 0);
}

void TestIntegrations::readingTwiceWithoutClearHoldsTwice()
{
    const QString reply = "<Integrations>" + element(6, 1, "a") + element(3, 2, "b") + "</Integrations>";
    Integrations list;
    QVERIFY(parseText(list, reply));
    // Parsing appends, so two entries read twice make four, and a caller that wants a refresh has
    // to call clear() first.
    QVERIFY(parseText(list, reply));
    QCOMPARE(list.integrationList.size(), 4);
    QCOMPARE(list.count("a"), 2);
    list.clear();
    QCOMPARE(list.integrationList.size(), 0);
    QVERIFY(parseText(list, reply));
    QCOMPARE(list.integrationList.size(), 2);
}

void TestIntegrations::lookups()
{
    Integrations list;
    // Id 10 appears twice and the first entry must win. "Pump" and "pump" differ only in case,
    // which name lookups must respect.
    QVERIFY(parseText(list, "<Integrations>" + element(6, 10, "Pump") + element(5, 11, "pump") + element(2, 10, "Other")
                                + "</Integrations>"));
    QCOMPARE(list.integrationWithId(10)->Name, QString("Pump"));
    QVERIFY(!list.integrationWithId(12));
    QCOMPARE(list.integrationWithName("pump")->Id, 11);
    QVERIFY(!list.integrationWithName("PUMP"));
    QCOMPARE(list.index("Other"), 2);
    QCOMPARE(list.index("none"), -1);
    QVERIFY(list.exists(11));
    QVERIFY(!list.exists(12));
    QVERIFY(list.exists(QString("Pump")));
    QVERIFY(!list.exists(QString("PUMP")));
    QCOMPARE(list.count("Pump"), 1);
    QCOMPARE(list.count("x"), 0);
    QCOMPARE(list.names(), QStringList({"Pump", "pump", "Other"}));
    // With three entries the valid indexes are 0 to 2, so these probe just outside both ends and
    // expect null.
    QVERIFY(!list.integration(-1));
    QVERIFY(!list.integration(3));
    QCOMPARE(list.integration(1)->Name, QString("pump"));
}

void TestIntegrations::remove()
{
    Integrations list;
    QVERIFY(parseText(list, "<Integrations>" + element(6, 1, "a") + element(6, 2, "b") + element(6, 2, "c")
                                + element(6, 3, "b") + "</Integrations>"));
    list.remove(7);
    QCOMPARE(list.integrationList.size(), 4);
    // Both entries with Id 2 must go, "b" and "c" alike. The remaining "b" is the one with Id 3,
    // which the next check on Id confirms.
    list.remove(2);
    QCOMPARE(list.names(), QStringList({"a", "b"}));
    QCOMPARE(list.integration(1)->Id, 3);
    list.remove(QString("b"));
    QCOMPARE(list.names(), QStringList({"a"}));
}

void TestIntegrations::sortedByName()
{
    Integrations list;
    QVERIFY(parseText(list, "<Integrations>" + element(6, 1, "b") + element(6, 2, "B") + element(6, 3, "a")
                                + element(6, 4, "a") + "</Integrations>"));
    // Capitals sort before small letters, so "B" precedes "a".
    QCOMPARE(namesOf(list.sorted(Integrations::Ascending)), QStringList({"B", "a", "a", "b"}));
    QList<Integration *> ascending = list.sorted(Integrations::Ascending);
    QCOMPARE(ascending.at(1)->Id, 3);
    QCOMPARE(ascending.at(2)->Id, 4);
    QList<Integration *> descending = list.sorted(Integrations::Descending);
    QCOMPARE(namesOf(descending), QStringList({"b", "a", "a", "B"}));
    // Equal names keep their reading order in this direction too. Simply reversing the ascending
    // result would put Id 4 first.
    QCOMPARE(descending.at(1)->Id, 3);
    // An order value of 7 is expected to give the entries as they were read.
    QCOMPARE(namesOf(list.sorted(Integrations::SortOrder(7))), QStringList({"b", "B", "a", "a"}));
    // The list itself keeps its order.
    QCOMPARE(list.names(), QStringList({"b", "B", "a", "a"}));
}

void TestIntegrations::sortedByLastTriggered()
{
    Integrations list;
    // Newest comes first, equal times stay in reading order, and an empty time goes last.
    QVERIFY(parseText(list, "<Integrations>" + element(6, 1, "old", "2021-05-01 10:00:00") + element(6, 2, "never")
                                + element(6, 3, "new", "2022-01-01 00:00:00")
                                + element(6, 4, "old too", "2021-05-01 10:00:00") + "</Integrations>"));
    QCOMPARE(namesOf(list.sorted(Integrations::LastTriggered)), QStringList({"new", "old", "old too", "never"}));
}

void TestIntegrations::streamIndentsEveryIntegration()
{
    Integrations list;
    QCOMPARE(list.stream(), QString("<Integrations>\n</Integrations>\n"));
    QVERIFY(parseText(list, "<Integrations>" + element(3, 8, "lg") + "</Integrations>"));
    // The comparison is exact, covering attribute order, the defaults for attributes the reply
    // left out, such as the interval of 300, and the two-space indent that the inner element
    // shares with its parent.
    QCOMPARE(list.stream(),
             QString("<Integrations>\n"
                     "  <Integration Id=\"8\" Name=\"lg\" Description=\"\" Enabled=\"0\" Type=\"3\" "
                     "TriggerInterval=\"300\" LastTriggered=\"\">\n"
                     "  <IntegrationLetsGrowPull SourceUser=\"\" SourcePassword=\"\" TargetUser=\"\" "
                     "TargetPassword=\"\"></IntegrationLetsGrowPull>\n"
                     "  </Integration>\n"
                     "</Integrations>\n"));
}

void TestIntegrations::badReplies_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("names");
    // The + operators bind before <<, so the joined text forms a single reply column. The second
    // entry has a complete child but no closing tag, so it must not be listed.
    QTest::newRow("cut inside the second") << "<Integrations>" + element(6, 1, "whole")
            + "<Integration Id=\"2\" Name=\"cut\" Type=\"6\"><Integration30MHzPull SourceAPIKey=\"k\"/>"
                                           << QStringList({"whole"});
    QTest::newRow("cut inside a start tag") << "<Integrations>" + element(6, 1, "whole") + "<Integration Id=\"2"
                                            << QStringList({"whole"});
    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("foreign") << "<Devices><Device Id=\"1\"/></Devices>" << QStringList();
    QTest::newRow("not xml") << "{\"Integrations\": []}" << QStringList();
    // "Integrations" occurs only inside an attribute value here, which must not count as the list
    // element.
    QTest::newRow("error element") << "<Error Message=\"no\" Path=\"/Integrations\"/>" << QStringList();
}

// Nothing half read is listed, and nothing crashes.
void TestIntegrations::badReplies()
{
    QFETCH(QString, reply);
    QFETCH(QStringList, names);
    Integrations list;
    // The result of parseText is ignored because these rows pin down only what ends up in the
    // list.
    parseText(list, reply);
    QCOMPARE(list.names(), names);
}

// Runs the tests without a GUI application. The moc include after it is needed because the
// Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestIntegrations)
#include "test_integrations.moc"
