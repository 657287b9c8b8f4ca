/*
 * Checks how graph curves are created from an element name, written out as XML text and read back
 * from it. Most tests build a curve, change some fields and then compare either the text from
 * stream() or the fields that parseText filled. The data-driven tests number the kinds from 0 to
 * 4; kindElement turns that number into an element name and make hands the name to the factory. No
 * state is shared, since each test builds the curves it needs.
 */
#include "dashboarditemgraphcurve.h"
#include "test_dashboardsupport.h"

#include <QBuffer>
#include <QtTest>

#include <memory>

using namespace DashboardTest;

namespace {

using Curve = DashboardItemGraphCurve;

// The five kinds by CurveType, as the service names their elements; typed
// here so that a renamed element shows in every test that builds a curve.
QString kindElement(int type)
{
    // The position in this table is the CurveType number, and kinds() compares the two, so the
    // order must follow the enum.
    static const char *const elements[] = {
        "DashboardItemGraphCurveDeviceChannel",
        "DashboardItemGraphCurveDeviceTransformationChannel",
        "DashboardItemGraphCurveModelSimulation",
        "DashboardItemGraphCurveModelCalibrationOptimizerVariable",
        "DashboardItemGraphCurveModelCalibrationObjectiveValue",
    };
    // A number outside 0 to 4 gives an empty name instead of a read past the table.
    return type >= 0 && type < 5 ? QLatin1String(elements[type]) : QString();
}

// The factory returns a raw pointer, which is wrapped at once so that a failing check, which
// leaves the test early, still frees the curve.
std::unique_ptr<Curve> make(int type, int graphId = -1, int id = -1)
{
    return std::unique_ptr<Curve>(Curve::create(kindElement(type), graphId, id));
}

// Gives every own field of a kind a value that differs from its default.
void setOwnFields(Curve *curve)
{
    // The casts below are static and check nothing at run time, so CurveType has to agree with the
    // real class of the object.
    switch (curve->CurveType) {
    case Curve::DeviceChannel: {
        auto *c = static_cast<DashboardItemGraphCurveDeviceChannel *>(curve);
        c->DeviceId = 12;
        c->DeviceChannelId = 3;
        break;
    }
    case Curve::DeviceTransformationChannel: {
        auto *c = static_cast<DashboardItemGraphCurveDeviceTransformationChannel *>(curve);
        c->DeviceId = 12;
        c->DeviceTransformationId = 44;
        c->DeviceTransformationChannelId = 2;
        break;
    }
    case Curve::ModelSimulation: {
        auto *c = static_cast<DashboardItemGraphCurveModelSimulation *>(curve);
        c->SetupModelId = 8;
        // The one own field here that holds text; the others are numeric ids.
        c->QuantityType = QStringLiteral("derived_variable");
        c->QuantityId = 5;
        break;
    }
    case Curve::ModelCalibrationOptimizerVariable: {
        auto *c = static_cast<DashboardItemGraphCurveModelCalibrationOptimizerVariable *>(curve);
        c->SetupModelId = 8;
        c->OptimizerVariableId = 9;
        break;
    }
    case Curve::ModelCalibrationObjectiveValue:
        static_cast<DashboardItemGraphCurveModelCalibrationObjectiveValue *>(curve)->SetupModelId = 8;
        break;
    }
}

} // namespace

// QtTest runs each private slot as a test, except that a slot ending in _data fills the table for
// its namesake, which then runs once per row.
class TestDashboardItemGraphCurve : public QObject
{
    Q_OBJECT

private slots:
    void newDeviceChannelWritesDefaults();
    void kinds_data();
    void kinds();
    void roundTrip_data();
    void roundTrip();
    void escapedTexts_data();
    void escapedTexts();
    void colourWithoutAlphaIsOpaque();
    void malformedNumbersReadAsZero();
    void absentAttributesKeepFields();
    void otherKindElementChangesNothing();
    void kindInitKeepsBaseFields();
    void unknownElementNameCreatesNothing();
};

void TestDashboardItemGraphCurve::newDeviceChannelWritesDefaults()
{
    DashboardItemGraphCurveDeviceChannel curve(-1, -1);
    // The whole text is compared, so the order of the attributes, the defaults and the line breaks
    // are all fixed here. A colour is written in two parts, as #rrggbb and a separate alpha from 0
    // to 255.
    QCOMPARE(curve.stream(),
             QStringLiteral("<DashboardItemGraphCurveDeviceChannel GraphId=\"-1\" Id=\"-1\" Title=\"\" "
                            "Unit=\"\" DisplayUnit=\"\" Visible=\"1\" YAxisIndex=\"0\" LineWidth=\"1\" "
                            "LineColor=\"#0000ff\" LineColorAlpha=\"255\" SymbolType=\"0\" SymbolSize=\"5\" "
                            "SymbolColor=\"#ff0000\" SymbolColorAlpha=\"255\" Fill=\"0\" FillBaseline=\"0\" "
                            "FillColor=\"#000000\" FillColorAlpha=\"128\" AntiAlias=\"1\" DeviceId=\"-1\" "
                            "DeviceChannelId=\"-1\">\n</DashboardItemGraphCurveDeviceChannel>\n"));
    // The two Restore fields do not appear in the text above, so they are compared directly.
    // SymbolTypeRestore starts at 1 although SymbolType itself starts at 0.
    QCOMPARE(curve.LineWidthRestore, 1);
    QCOMPARE(curve.SymbolTypeRestore, 1);
}

void TestDashboardItemGraphCurve::kinds_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("ownAttributes");
    // The last column starts with the blank before the first own attribute and ends with the
    // closing bracket of the start tag, so that kinds() can join it to the text without a gap.
    QTest::newRow("device channel") << 0 << "DashboardItemGraphCurveDeviceChannel"
                                    << " DeviceId=\"-1\" DeviceChannelId=\"-1\">";
    QTest::newRow("derived channel")
        << 1 << "DashboardItemGraphCurveDeviceTransformationChannel"
        << " DeviceId=\"-1\" DeviceTransformationId=\"-1\" DeviceTransformationChannelId=\"-1\">";
    QTest::newRow("simulation") << 2 << "DashboardItemGraphCurveModelSimulation"
                                << " SetupModelId=\"-1\" QuantityType=\"\" QuantityId=\"-1\">";
    QTest::newRow("optimizer variable") << 3 << "DashboardItemGraphCurveModelCalibrationOptimizerVariable"
                                        << " SetupModelId=\"-1\" OptimizerVariableId=\"-1\">";
    QTest::newRow("objective value") << 4 << "DashboardItemGraphCurveModelCalibrationObjectiveValue"
                                     << " SetupModelId=\"-1\">";
}

void TestDashboardItemGraphCurve::kinds()
{
    QFETCH(int, type);
    QFETCH(QString, element);
    QFETCH(QString, ownAttributes);
    // The ids 7 and 2 differ from the default -1, which shows that the factory passes both on, and
    // in the right order.
    auto curve = make(type, 7, 2);
    QVERIFY(curve);
    QCOMPARE(int(curve->CurveType), type);
    // The class's own name table and the one typed in this file are both held against the row, so
    // a rename in either is noticed.
    QCOMPARE(Curve::elementName(type), element);
    QCOMPARE(kindElement(type), element);
    const QString text = curve->stream();
    QVERIFY(text.startsWith(QLatin1Char('<') + element + QStringLiteral(" GraphId=\"7\" Id=\"2\" ")));
    // The expected ending starts at AntiAlias, the last common attribute. The own attributes must
    // therefore follow it directly, and nothing may stand between the start tag and the end tag
    // but a line break.
    QVERIFY2(text.endsWith(QStringLiteral(" AntiAlias=\"1\"") + ownAttributes + QStringLiteral("\n</")
                           + element + QStringLiteral(">\n")),
             qPrintable(text));
}

void TestDashboardItemGraphCurve::roundTrip_data()
{
    QTest::addColumn<int>("type");
    for (int type = 0; type < 5; ++type)
        QTest::newRow(qPrintable(kindElement(type))) << type;
}

void TestDashboardItemGraphCurve::roundTrip()
{
    QFETCH(int, type);
    auto written = make(type, 31, 4);
    // Every value from here on differs from its default, so a field that is not written or not
    // read back cannot pass by luck.
    written->Title = QStringLiteral("Stem diameter");
    written->Unit = QStringLiteral("mm");
    written->DisplayUnit = QStringLiteral("um");
    written->Visible = false;
    written->YAxisIndex = 1;
    written->LineWidth = 3;
    // Four different components, so that swapped channels or a lost alpha would show.
    written->LineColor = QColor(10, 20, 30, 40);
    written->SymbolType = 7;
    written->SymbolSize = 9;
    // Alpha 0 is the edge case: the colour is fully transparent and its red, green and blue must
    // still survive.
    written->SymbolColor = QColor(200, 100, 50, 0);
    written->Fill = true;
    written->FillBaseline = 0.1 + 0.2; // needs all 17 digits to read back
    written->FillColor = QColor(1, 2, 3, 64);
    written->AntiAlias = false;
    setOwnFields(written.get());

    const QString text = written->stream();
    // In double arithmetic 0.1 + 0.2 is not 0.3 but 0.30000000000000004; a shorter text would read
    // back as a different number.
    QVERIFY(text.contains(QStringLiteral(" FillBaseline=\"0.30000000000000004\" ")));

    // The reading curve starts with both ids at -1, so the 31 and 4 compared below can only come
    // from the text.
    auto read = make(type);
    QVERIFY(parseText(*read, text));
    QCOMPARE(read->GraphId, 31);
    QCOMPARE(read->Id, 4);
    QCOMPARE(read->Title, written->Title);
    QCOMPARE(read->Visible, false);
    QCOMPARE(read->YAxisIndex, 1);
    QCOMPARE(read->LineColor, written->LineColor);
    QCOMPARE(read->SymbolColor, written->SymbolColor);
    QCOMPARE(read->FillColor, written->FillColor);
    QCOMPARE(read->FillBaseline, written->FillBaseline);
    QCOMPARE(read->AntiAlias, false);
    // Writing the copy again covers the fields not compared one by one, such as Unit, LineWidth,
    // SymbolType and those of setOwnFields.
    QCOMPARE(read->stream(), text);
}

void TestDashboardItemGraphCurve::escapedTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("quote") << QStringLiteral("a \"b\"");
    QTest::newRow("markup") << QStringLiteral("<T> & 'u'");
    // An XML reader turns a raw line break or tab inside an attribute into a blank, so both must
    // be written as character references to come back unchanged.
    QTest::newRow("line break and tab") << QStringLiteral("one\ntwo\tthree");
    // XML would allow this text as it stands, but the check that the raw text is absent holds for
    // this row too, so it must be written in another form.
    QTest::newRow("percent") << QStringLiteral("RH %");
}

void TestDashboardItemGraphCurve::escapedTexts()
{
    QFETCH(QString, text);
    DashboardItemGraphCurveModelSimulation written(1, 1);
    // Three common fields and one own field take the text, so the escaping is tested in both parts
    // of the element.
    written.Title = text;
    written.Unit = text;
    written.DisplayUnit = text;
    written.QuantityType = text;
    const QString xml = written.stream();
    // A raw quote, tab or line break would end or split the attribute.
    QVERIFY(!xml.contains(text));
    // Each attribute brings two quotes, 44 in all. Left unescaped, the "quote" row would add two
    // in each of four fields and give 52.
    QCOMPARE(xml.count(QLatin1Char('"')), 2 * 22); // 19 common and 3 own attributes

    DashboardItemGraphCurveModelSimulation read(-1, -1);
    QVERIFY(parseText(read, xml));
    QCOMPARE(read.Title, text);
    QCOMPARE(read.Unit, text);
    QCOMPARE(read.DisplayUnit, text);
    QCOMPARE(read.QuantityType, text);
    QCOMPARE(read.QuantityId, 1 - 2); // untouched default -1 written and read back
}

void TestDashboardItemGraphCurve::colourWithoutAlphaIsOpaque()
{
    DashboardItemGraphCurveDeviceChannel curve(-1, -1);
    QCOMPARE(curve.FillColor.alpha(), 128);
    // The two attributes cover both halves of the rule: FillColor comes without its alpha, and
    // LineColorAlpha comes without its colour.
    QVERIFY(parseText(curve, QStringLiteral("<DashboardItemGraphCurveDeviceChannel FillColor=\"#102030\" "
                                            "LineColorAlpha=\"17\"/>")));
    // The alpha goes to 255 and does not stay at the 128 the field had before.
    QCOMPARE(curve.FillColor, QColor(0x10, 0x20, 0x30, 255));
    // An alpha on its own changes only the alpha; the default blue stays.
    QCOMPARE(curve.LineColor, QColor(0, 0, 255, 17));
}

void TestDashboardItemGraphCurve::malformedNumbersReadAsZero()
{
    DashboardItemGraphCurveDeviceChannel curve(-1, -1);
    // Unreadable values are no parse error, so parseText still succeeds. LineWidth started at 1
    // and DeviceId at -1, so their zeros come from the reading.
    QVERIFY(parseText(curve, QStringLiteral("<DashboardItemGraphCurveDeviceChannel LineWidth=\"abc\" "
                                            "FillBaseline=\"x\" DeviceId=\"\" SymbolColor=\"nocolour\"/>")));
    QCOMPARE(curve.LineWidth, 0);
    QCOMPARE(curve.FillBaseline, 0.0);
    QCOMPARE(curve.DeviceId, 0);
    // The field keeps an invalid colour, for which QColor gives the name #000000, so the written
    // text is still well formed.
    QVERIFY(!curve.SymbolColor.isValid());
    QVERIFY(curve.stream().contains(QStringLiteral(" SymbolColor=\"#000000\" ")));
}

void TestDashboardItemGraphCurve::absentAttributesKeepFields()
{
    DashboardItemGraphCurveModelCalibrationOptimizerVariable curve(5, 6);
    curve.Title = QStringLiteral("kept");
    curve.SymbolSize = 11;
    // Three cases in one element: an empty value, a normal value and an attribute the curve does
    // not know, which is passed over.
    QVERIFY(parseText(curve, QStringLiteral("<DashboardItemGraphCurveModelCalibrationOptimizerVariable "
                                            "Title=\"\" OptimizerVariableId=\"3\" Unknown=\"1\"/>")));
    QCOMPARE(curve.Title, QString()); // present though empty: it sets the field
    QCOMPARE(curve.SymbolSize, 11);
    QCOMPARE(curve.GraphId, 5);
    QCOMPARE(curve.Id, 6);
    QCOMPARE(curve.OptimizerVariableId, 3);
}

void TestDashboardItemGraphCurve::otherKindElementChangesNothing()
{
    DashboardItemGraphCurveDeviceChannel curve(2, 3);
    // The text serves as a snapshot of all written fields, so a change to any of them would show.
    const QString before = curve.stream();
    QVERIFY(parseText(curve, QStringLiteral("<DashboardItemGraphCurveModelCalibrationObjectiveValue "
                                            "GraphId=\"9\" Id=\"9\" Title=\"x\" SetupModelId=\"4\"/>")));
    QCOMPARE(curve.stream(), before);
    // Case counts.
    QVERIFY(parseText(curve, QStringLiteral("<dashboarditemgraphcurvedevicechannel Id=\"9\"/>")));
    QCOMPARE(curve.Id, 3);
}

void TestDashboardItemGraphCurve::kindInitKeepsBaseFields()
{
    DashboardItemGraphCurveDeviceTransformationChannel curve(1, 2);
    curve.Title = QStringLiteral("Sap flow");
    curve.DisplayUnit = QStringLiteral("g/h");
    curve.LineWidth = 4;
    curve.DeviceId = 3;
    curve.DeviceTransformationId = 4;
    curve.DeviceTransformationChannelId = 5;
    // This is the init() of the kind, which resets its three ids and leaves the common fields
    // alone.
    curve.init();
    QCOMPARE(curve.DeviceId, -1);
    QCOMPARE(curve.DeviceTransformationId, -1);
    QCOMPARE(curve.DeviceTransformationChannelId, -1);
    QCOMPARE(curve.Title, QStringLiteral("Sap flow"));
    QCOMPARE(curve.DisplayUnit, QStringLiteral("g/h"));
    QCOMPARE(curve.LineWidth, 4);
    QCOMPARE(int(curve.CurveType), int(Curve::DeviceTransformationChannel));

    // The qualified name calls the base version, which resets the common fields; the Id given to
    // the constructor stays.
    curve.DashboardItemGraphCurve::init();
    QCOMPARE(curve.LineWidth, 1);
    QCOMPARE(curve.Title, QString());
    QCOMPARE(curve.Id, 2);
}

void TestDashboardItemGraphCurve::unknownElementNameCreatesNothing()
{
    // This name is the beginning of all five element names, so it also shows that a partial match
    // is not enough.
    QVERIFY(!Curve::create(QStringLiteral("DashboardItemGraph"), 1, 1));
    // The two numbers just outside the valid range 0 to 4.
    QVERIFY(Curve::elementName(5).isEmpty());
    QVERIFY(Curve::elementName(-1).isEmpty());
}

// Runs without a GUI application, as the curves hold only data. The moc file is included below
// because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestDashboardItemGraphCurve)
#include "test_dashboarditemgraphcurve.moc"
