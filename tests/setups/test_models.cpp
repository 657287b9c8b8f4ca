/*
 * Checks how models and their five kinds of variable are written as XML, read back, looked up,
 * removed and copied. Most tests build records in memory or parse a literal text through
 * parseText, then compare the written text, the list sizes or the returned pointers. A Models list
 * is keyed by Id and keeps the first model it gets, while the variable lists inside a Model take
 * repeated ids. Finders return pointers to the stored records, or null when nothing matches.
 */
#include "model.h"
#include "setupstest.h"

#include <QtTest>

class TestModels : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the other tests, so standard paths already point to test locations
    // and not to the user's own data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void variableStream_data();
    void variableStream();
    void variableRoundTrip_data();
    void variableRoundTrip();
    void defaultModelStream();
    void filledModelStreamAndRoundTrip();
    void variablesLandByTheirOwnName();
    void parseAppendsToHeldVariables();
    void addKeepsHeldModel();
    void duplicateIdInReplyKeepsFirst();
    void finders();
    void removeNeighbours();
    void copyIsDeep();
    void truncatedReplyDropsModel();
};

// The texts are produced while the rows are built; variableStream() then just compares two
// strings.
void TestModels::variableStream_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");

    // One object serves the three parameter rows, and its values carry over: the third row changes
    // nothing but DefaultValue.
    ModelParameter p;
    QTest::newRow("parameter default") << p.stream()
        << "<ModelParameter Id=\"0\" ModelId=\"0\" Name=\"\" DefaultValue=\"0\" Unit=\"\"/>\n";
    p.Id = 3;
    p.ModelId = 2;
    // The ampersand and quotes must be escaped, or the attribute would end early and the text
    // would not be valid XML.
    p.Name = "k & \"m\"";
    p.DefaultValue = 0.000001;
    p.Unit = "mm/h";
    QTest::newRow("parameter millionth") << p.stream()
        << "<ModelParameter Id=\"3\" ModelId=\"2\" Name=\"k &amp; &quot;m&quot;\" DefaultValue=\"1e-06\" Unit=\"mm/h\"/>\n";
    // Not cut to six digits.
    p.DefaultValue = 3.14159265358979;
    QTest::newRow("parameter many digits") << p.stream()
        << "<ModelParameter Id=\"3\" ModelId=\"2\" Name=\"k &amp; &quot;m&quot;\" DefaultValue=\"3.14159265358979\" "
           "Unit=\"mm/h\"/>\n";
    ModelDerivedVariable d;
    d.DefaultInitialValue = 12.5;
    QTest::newRow("derived") << d.stream()
        << "<ModelDerivedVariable Id=\"0\" ModelId=\"0\" Name=\"\" DefaultInitialValue=\"12.5\" Unit=\"\"/>\n";
    ModelIndependentVariable i;
    i.Name = "t";
    i.Unit = "s";
    // Independent, data and algebraic variables write no default value; the parameter and the
    // derived variable do, each under its own attribute name.
    QTest::newRow("independent") << i.stream()
        << "<ModelIndependentVariable Id=\"0\" ModelId=\"0\" Name=\"t\" Unit=\"s\"/>\n";
    QTest::newRow("data") << ModelDataVariable().stream()
        << "<ModelDataVariable Id=\"0\" ModelId=\"0\" Name=\"\" Unit=\"\"/>\n";
    QTest::newRow("algebraic") << ModelAlgebraicVariable().stream()
        << "<ModelAlgebraicVariable Id=\"0\" ModelId=\"0\" Name=\"\" Unit=\"\"/>\n";
}

void TestModels::variableStream()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void TestModels::variableRoundTrip_data()
{
    QTest::addColumn<double>("value");
    QTest::newRow("millionth") << 0.000001;
    // A third has no finite decimal form. Cut to six digits it would come back as 0.333333 and
    // fail the comparison.
    QTest::newRow("third") << 1.0 / 3.0;
    QTest::newRow("large") << 123456789.125;
    QTest::newRow("tiny negative") << -2.5e-300;
}

void TestModels::variableRoundTrip()
{
    QFETCH(double, value);
    ModelParameter p;
    p.Id = 1;
    // An XML reader turns a raw line break inside an attribute into a space, so the writer has to
    // emit it as a character reference for the name to survive.
    p.Name = "line\nbreak";
    p.DefaultValue = value;
    ModelParameter read;
    QVERIFY(parseText(read, p.stream()));
    QCOMPARE(read.DefaultValue, value); // exactly, not within six digits
    QCOMPARE(read.Name, p.Name);

    // A second write of the read value gives the same text: no drift.
    QCOMPARE(read.stream(), p.stream());

    ModelParameter absent;
    // Set to something other than the default 0, to show that an absent attribute leaves the field
    // alone and does not reset it.
    absent.DefaultValue = 9;
    QVERIFY(parseText(absent, "<ModelParameter Id=\"2\"/>"));
    QCOMPARE(absent.DefaultValue, 9.0);
}

void TestModels::defaultModelStream()
{
    // A new model has Version 1, not 0, and writes all five list elements in a fixed order even
    // when they are empty.
    QCOMPARE(Model().stream(),
             QString("<Model Id=\"0\" Name=\"\" Version=\"1\" Description=\"\">\n"
                     "  <ModelIndependentVariables>\n"
                     "  </ModelIndependentVariables>\n"
                     "  <ModelParameters>\n"
                     "  </ModelParameters>\n"
                     "  <ModelDataVariables>\n"
                     "  </ModelDataVariables>\n"
                     "  <ModelAlgebraicVariables>\n"
                     "  </ModelAlgebraicVariables>\n"
                     "  <ModelDerivedVariables>\n"
                     "  </ModelDerivedVariables>\n"
                     "</Model>\n"));
}

// Gives each list at least one record, with ids 41 to 46 used once each, so a finder that searches
// the wrong list is noticed.
static Model filledModel()
{
    Model m;
    m.Id = 4;
    m.Name = "Water <balance>";
    m.Version = 2;
    m.Description = "d";
    ModelParameter p;
    p.Id = 41;
    p.ModelId = 4;
    p.Name = "k";
    p.DefaultValue = 0.25;
    m.parameters.add(p);
    // The list holds its own copy: changing p afterwards leaves the stored 41 as it was and makes
    // a second parameter, 42.
    p.Id = 42;
    m.parameters.add(p);
    ModelAlgebraicVariable a;
    // ModelId is left unset here. Adding does not fill it in from the model, so the text below
    // expects ModelId 0 for this record.
    a.Id = 43;
    m.algebraicVariables.add(a);
    ModelDerivedVariable d;
    d.Id = 44;
    d.DefaultInitialValue = 1e-12;
    m.derivedVariables.add(d);
    ModelIndependentVariable i;
    i.Id = 45;
    m.independentVariables.add(i);
    ModelDataVariable v;
    v.Id = 46;
    m.dataVariables.add(v);
    return m;
}

void TestModels::filledModelStreamAndRoundTrip()
{
    Model m = filledModel();
    const QString text = m.stream();
    // The order comes from Model::stream(), not from the calls to add: the independent variable
    // was added fourth but is written first.
    QCOMPARE(text,
             QString("<Model Id=\"4\" Name=\"Water &lt;balance&gt;\" Version=\"2\" Description=\"d\">\n"
                     "  <ModelIndependentVariables>\n"
                     "    <ModelIndependentVariable Id=\"45\" ModelId=\"0\" Name=\"\" Unit=\"\"/>\n"
                     "  </ModelIndependentVariables>\n"
                     "  <ModelParameters>\n"
                     "    <ModelParameter Id=\"41\" ModelId=\"4\" Name=\"k\" DefaultValue=\"0.25\" Unit=\"\"/>\n"
                     "    <ModelParameter Id=\"42\" ModelId=\"4\" Name=\"k\" DefaultValue=\"0.25\" Unit=\"\"/>\n"
                     "  </ModelParameters>\n"
                     "  <ModelDataVariables>\n"
                     "    <ModelDataVariable Id=\"46\" ModelId=\"0\" Name=\"\" Unit=\"\"/>\n"
                     "  </ModelDataVariables>\n"
                     "  <ModelAlgebraicVariables>\n"
                     "    <ModelAlgebraicVariable Id=\"43\" ModelId=\"0\" Name=\"\" Unit=\"\"/>\n"
                     "  </ModelAlgebraicVariables>\n"
                     "  <ModelDerivedVariables>\n"
                     "    <ModelDerivedVariable Id=\"44\" ModelId=\"0\" Name=\"\" DefaultInitialValue=\"1e-12\" Unit=\"\"/>\n"
                     "  </ModelDerivedVariables>\n"
                     "</Model>\n"));

    Model read;
    QVERIFY(parseText(read, text));
    // Comparing the written text covers each attribute of each record at once.
    QCOMPARE(read.stream(), text);

    Models models;
    models.add(m);
    const QString listText = models.stream();
    // A list shifts the whole text of a model by two spaces, so the ModelParameters line moves
    // from two to four and a ModelParameter line from four to six.
    QVERIFY(listText.startsWith("<Models>\n  <Model Id=\"4\""));
    QVERIFY(listText.contains("\n    <ModelParameters>\n      <ModelParameter Id=\"41\""));
    Models again;
    QVERIFY(parseText(again, listText));
    QCOMPARE(again.stream(), listText);
}

void TestModels::variablesLandByTheirOwnName()
{
    Model m;
    // A variable goes into the list for its own element name, whatever surrounds it. Parameter 7
    // sits in the data wrapper yet lands in parameters, derived variable 8 has no wrapper, and
    // algebraic variable 9 is found inside an unknown element.
    QVERIFY(parseText(m, "<Model Id=\"1\">"
                         "<ModelDataVariables><ModelParameter Id=\"7\" Name=\"p\"/></ModelDataVariables>"
                         "<ModelDerivedVariable Id=\"8\"/>"
                         "<Unknown><ModelAlgebraicVariable Id=\"9\"/></Unknown>"
                         "</Model>"));
    QCOMPARE(m.parameters.items.size(), 1);
    QCOMPARE(m.parameters.items.at(0).Name, QString("p"));
    QVERIFY(m.dataVariables.items.isEmpty());
    QCOMPARE(m.derivedVariables.items.size(), 1);
    QCOMPARE(m.algebraicVariables.items.size(), 1);
    QCOMPARE(m.algebraicVariableWithId(9), &m.algebraicVariables.items[0]);
}

void TestModels::parseAppendsToHeldVariables()
{
    Model m = filledModel();
    // Parsing neither clears the variables nor matches them by id: 41 is already held, and the
    // count still goes from 2 to 3. The absent Id attribute leaves the model's Id at 4.
    QVERIFY(parseText(m, "<Model Name=\"renamed\"><ModelParameter Id=\"41\"/></Model>"));
    QCOMPARE(m.Id, 4);
    QCOMPARE(m.Name, QString("renamed"));
    QCOMPARE(m.parameters.items.size(), 3);
}

void TestModels::addKeepsHeldModel()
{
    Models models;
    Model *held = models.add(filledModel());
    Model other;
    other.Id = 4;
    other.Name = "other";
    // Id 4 is taken, so add returns the held model and drops the given one; neither name nor
    // variables are merged.
    QCOMPARE(models.add(other), held);
    QCOMPARE(models.items.size(), 1);
    QCOMPARE(held->Name, QString("Water <balance>"));
    QCOMPARE(held->parameters.items.size(), 2);
}

void TestModels::duplicateIdInReplyKeepsFirst()
{
    Models models;
    QVERIFY(parseText(models, "<Models>"
                              "<Model Id=\"1\" Name=\"first\"><ModelParameters><ModelParameter Id=\"10\"/></ModelParameters></Model>"
                              "<Model Id=\"1\" Name=\"second\"><ModelParameters><ModelParameter Id=\"20\"/>"
                              "<ModelParameter Id=\"21\"/></ModelParameters></Model>"
                              "<Model Id=\"2\" Name=\"third\"/>"
                              "</Models>"));
    // Three elements with two different ids. The second model is dropped with its parameters 20
    // and 21, so the third ends up at index 1.
    QCOMPARE(models.items.size(), 2);
    Model *first = models.modelWithId(1);
    QCOMPARE(first->Name, QString("first"));
    QCOMPARE(first->parameters.items.size(), 1);
    QVERIFY(first->parameterWithId(10));
    QCOMPARE(first->parameterWithId(20), nullptr);
    QCOMPARE(models.model(1)->Name, QString("third"));
}

void TestModels::finders()
{
    Models models;
    // Positions outside the list give null, on an empty list too.
    QCOMPARE(models.model(0), nullptr);
    Model a;
    a.Id = 1;
    a.Name = "Growth";
    a.Version = 1;
    // The copy shares the name, so the version alone tells the two models apart.
    Model b = a;
    b.Id = 2;
    b.Version = 2;
    models.add(a);
    models.add(b);
    QCOMPARE(models.model(-1), nullptr);
    QCOMPARE(models.model(2), nullptr);
    QVERIFY(models.exists(2));
    QVERIFY(!models.exists(3));
    QCOMPARE(models.modelWithNameAndVersion("Growth", 2), models.model(1));
    QCOMPARE(models.modelWithNameAndVersion("Growth", 3), nullptr);
    // Names match by case and in full: neither "growth" nor "Grow" finds "Growth".
    QCOMPARE(models.modelWithNameAndVersion("growth", 1), nullptr);
    QCOMPARE(models.modelWithNameAndVersion("Grow", 1), nullptr);

    QCOMPARE(a.parameterWithId(1), nullptr);
    Model f = filledModel();
    QCOMPARE(f.parameterWithId(42), &f.parameters.items[1]);
    QCOMPARE(f.derivedVariableWithId(44)->DefaultInitialValue, 1e-12);
    QCOMPARE(f.derivedVariableWithId(43), nullptr);
}

void TestModels::removeNeighbours()
{
    Models models;
    for (int id : {1, 2, 2, 3}) {
        Model m;
        m.Id = id;
        // Appended past add(), which would refuse the second model with Id 2.
        models.items.append(m);
    }
    Model *three = models.model(3);
    // The two matches are neighbours. A loop that steps on after removing the first would miss the
    // second.
    models.remove(2);
    QCOMPARE(models.items.size(), 2);
    // The last model moves from index 3 to 1 but keeps its address, so pointers to remaining
    // records stay usable after a removal.
    QCOMPARE(models.model(1), three);
    models.clear();
    QCOMPARE(models.items.size(), 0);
}

void TestModels::copyIsDeep()
{
    Model m = filledModel();
    Model copy = m;
    // Changing and clearing the copy must not reach the original, even if both shared their data
    // until this write.
    copy.parameters.items[0].DefaultValue = 99;
    copy.derivedVariables.clear();
    QCOMPARE(m.parameters.items[0].DefaultValue, 0.25);
    QCOMPARE(m.derivedVariables.items.size(), 1);
}

void TestModels::truncatedReplyDropsModel()
{
    Models models;
    // The text ends inside model 2. Parsing reports failure but keeps model 1, which was complete.
    QVERIFY(!parseText(models, "<Models><Model Id=\"1\" Name=\"whole\"/>"
                               "<Model Id=\"2\" Name=\"cut\"><ModelParameters><ModelParameter Id=\"5\""));
    QCOMPARE(models.items.size(), 1);
    QCOMPARE(models.modelWithId(2), nullptr);
    // 0 is the Id of a fresh model, so this shows that no blank record is left behind.
    QCOMPARE(models.modelWithId(0), nullptr);

    // Read directly, a variable whose element never ends is not kept either.
    Model model;
    // The start tag of parameter 2 is whole but its end never comes. Parameter 1 was closed and
    // stays.
    QVERIFY(!parseText(model, "<Model Id=\"3\"><ModelParameter Id=\"1\"/><ModelParameter Id=\"2\">"));
    QCOMPARE(model.parameters.ids(), QList<int>({1}));
    QCOMPARE(model.parameterWithId(0), nullptr);
}

// These tests use no widgets, so a QCoreApplication is enough and no display is needed.
QTEST_GUILESS_MAIN(TestModels)
#include "test_models.moc"
