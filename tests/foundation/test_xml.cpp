#include "xml.h"

#include <QBuffer>
#include <QtTest>

namespace {

// Records every handler call, and can hand a named element to a child.
class Recorder : public Xml
{
public:
    QString stream() override { return text; }
    bool parseElement(QString name, QXmlStreamAttributes attributes) override
    {
        events << QStringLiteral("start:%1:%2").arg(name, elementPath.join(QLatin1Char('/')));
        if (!attributes.value(QStringLiteral("v")).isEmpty())
            values << xmlStringToString(attributes.value(QStringLiteral("v")).toString());
        if (name == failOn)
            return false;
        if (child && name == delegate) {
            if (inSteps)
                parseChild(*child, name, [this](bool whole) {
                    childResults << whole;
                    events << QStringLiteral("done");
                    if (endings)
                        *endings << child->label + (child->parsing() ? QStringLiteral(" still reading") : QString());
                });
            else if (direct)
                childResults << child->parseFrom(*this, name);
            else
                childResults << child->parse(extract(extractName.isEmpty() ? name : extractName));
        }
        return true;
    }
    bool parseEndElement(QString name, QXmlStreamAttributes attributes) override
    {
        events << QStringLiteral("end:%1:%2").arg(name, elementPath.join(QLatin1Char('/')));
        Q_UNUSED(attributes);
        return true;
    }

    QString text;
    QString failOn;
    QString delegate;
    QString extractName; // when set, extract() is asked for this name instead
    Recorder *child = nullptr;
    bool direct = false; // hand the element over with parseFrom()
    bool inSteps = false; // hand it over with parseChild()
    QList<bool> childResults;
    QStringList events;
    QStringList values;
    QString label;
    QStringList *endings = nullptr; // the children's ends, in the order they came
};

bool parseText(Xml &xml, QByteArray const &text)
{
    QBuffer device;
    device.setData(text);
    device.open(QIODevice::ReadOnly);
    return xml.parse(&device);
}

// A parent that hands "L" to a child, which hands "G" to a grandchild and
// gives up at childFailsOn.
struct Chain
{
    Recorder parent, child, grandchild;
    Chain(QString const &childFailsOn, bool direct, bool inSteps)
    {
        parent.child = &child;
        parent.delegate = QStringLiteral("L");
        parent.direct = direct;
        parent.inSteps = inSteps;
        child.child = &grandchild;
        child.delegate = QStringLiteral("G");
        child.direct = direct;
        child.inSteps = inSteps;
        child.failOn = childFailsOn;
    }
    // What each of the three recorded, and how the parse ended.
    void record(QStringList (&runs)[3], QString &result, bool ok)
    {
        runs[0] = parent.events + parent.values;
        runs[1] = child.events + child.values;
        runs[2] = grandchild.events + grandchild.values;
        QDebug(&result) << ok << parent.childResults << child.childResults << parent.elementPath
                        << child.elementPath;
    }
};

} // namespace

class TestXml : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void escape_data();
    void escape();
    void attributeRoundTrip_data();
    void attributeRoundTrip();
    void parseResults_data();
    void parseResults();
    void elementPathDuringParse();
    void extractNestedSameName();
    void extractNestsToAnyDepth();
    void extractWrongNameReadsToTheEnd();
    void extractReadErrorFailsTheParse();
    void streamIndented();
    void copiesTakeNothing();
    void parseFromSeesWhatACopyShows_data();
    void parseFromSeesWhatACopyShows();
    void parseFromReadErrorFails();
    void childInStepsSeesWhatParseFromShows_data();
    void childInStepsSeesWhatParseFromShows();
    void childInStepsEndsOnceWhenCutOrStopped();
    void grandchildInStepsSpansSteps();
    void grandchildInStepsEndsFirstWhenCutOrStopped_data();
    void grandchildInStepsEndsFirstWhenCutOrStopped();
    void childGoneHalfwayIsPassedOver_data();
    void childGoneHalfwayIsPassedOver();
    void ownerGoneHalfwayLeavesItsChildrenWhole();
};

void TestXml::escape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::addColumn<QString>("unescaped"); // what xmlStringToString gives for `escaped`

    QTest::newRow("plain") << "abc" << "abc" << "abc";
    QTest::newRow("amp and lt") << "a&b<c" << "a&amp;b&lt;c" << "a&b<c";
    QTest::newRow("gt quote apos") << "> \" '" << "&gt; &quot; &apos;" << "> \" '";
    QTest::newRow("codes") << QStringLiteral("a\nb\tc%d") + QChar(0x2028)
                           << "a;nl;b;tab;c;perc;d;ls;" << QStringLiteral("a\nb\tc%d") + QChar(0x2028);
    QTest::newRow("carriage return passes") << "a\rb;" << "a\rb;" << "a\rb;";
    // The escaping does not protect its own codes: these read back decoded.
    QTest::newRow("code letters") << ";nl;" << ";nl;" << "\n";
    QTest::newRow("perc letters") << ";perc;x" << ";perc;x" << "%x";
    QTest::newRow("amp-lt letters") << "&lt;" << "&amp;lt;" << "&lt;";
}

void TestXml::escape()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QFETCH(QString, unescaped);
    QCOMPARE(Xml::stringToXmlString(text), escaped);
    QCOMPARE(Xml::xmlStringToString(escaped), unescaped);
}

void TestXml::attributeRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("readBack");

    QTest::newRow("plain") << "Greenhouse 1" << "Greenhouse 1";
    QTest::newRow("specials") << QStringLiteral("a&b<c>\"d'\n\t%") + QChar(0x2028)
                              << QStringLiteral("a&b<c>\"d'\n\t%") + QChar(0x2028);
    QTest::newRow("amp lt semicolon") << "&lt;" << "<";
    QTest::newRow("nl letters") << "x;nl;y" << "x\ny";
    QTest::newRow("tab letters") << ";tab;" << "\t";
}

// The record convention: escape into the line, let the reader resolve the
// entities, then unescape.
void TestXml::attributeRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, readBack);
    Recorder recorder;
    const QString line = QStringLiteral("<R v=\"%1\"></R>").arg(Xml::stringToXmlString(text));
    QVERIFY(parseText(recorder, line.toUtf8()));
    QCOMPARE(recorder.values, QStringList{readBack});
}

void TestXml::parseResults_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("failOn");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("pathAfter");

    QTest::newRow("well formed") << QByteArray("<a><b/></a>") << QString() << true << QStringList();
    QTest::newRow("empty") << QByteArray() << QString() << false << QStringList();
    QTest::newRow("truncated") << QByteArray("<a><b>") << QString() << false << QStringList{"a", "b"};
    QTest::newRow("not xml") << QByteArray("HTTP 500") << QString() << false << QStringList();
    QTest::newRow("handler refuses") << QByteArray("<a><b/></a>") << QString("a") << false << QStringList{"a"};
}

void TestXml::parseResults()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, failOn);
    QFETCH(bool, result);
    QFETCH(QStringList, pathAfter);
    Recorder recorder;
    recorder.failOn = failOn;
    QCOMPARE(parseText(recorder, document), result);
    QCOMPARE(recorder.elementPath, pathAfter);
    QVERIFY(!recorder.parsing());

    Recorder none;
    QVERIFY(!none.parse(nullptr));
}

void TestXml::elementPathDuringParse()
{
    Recorder recorder;
    QVERIFY(parseText(recorder, "<a x=\"1\"><b><c/></b></a>"));
    QCOMPARE(recorder.events, (QStringList{"start:a:a", "start:b:a/b", "start:c:a/b/c", "end:c:a/b/c",
                                           "end:b:a/b", "end:a:a"}));
}

void TestXml::extractNestedSameName()
{
    Recorder parent;
    Recorder child;
    parent.child = &child;
    parent.delegate = QStringLiteral("item");
    QVERIFY(parseText(parent, "<list><item v=\"1\"><item v=\"2\"/><x/></item><tail/></list>"));
    // The parent sees the outer item's start and end, nothing inside it.
    QCOMPARE(parent.events, (QStringList{"start:list:list", "start:item:list/item", "end:item:list/item",
                                         "start:tail:list/tail", "end:tail:list/tail", "end:list:list"}));
    QCOMPARE(child.events, (QStringList{"start:item:item", "start:item:item/item", "end:item:item/item",
                                        "start:x:item/x", "end:x:item/x", "end:item:item"}));
    QCOMPARE(child.values, (QStringList{"1", "2"}));
}

void TestXml::extractNestsToAnyDepth()
{
    Recorder top, middle, leaf;
    top.child = &middle;
    top.delegate = QStringLiteral("m");
    middle.child = &leaf;
    middle.delegate = QStringLiteral("l");
    QVERIFY(parseText(top, "<t><m><l v=\"a&amp;b\"><z/></l></m></t>"));
    QCOMPARE(leaf.events, (QStringList{"start:l:l", "start:z:l/z", "end:z:l/z", "end:l:l"}));
    QCOMPARE(leaf.values, QStringList{"a&b"});
    QCOMPARE(middle.events.size(), 4);
}

void TestXml::extractWrongNameReadsToTheEnd()
{
    Recorder parent;
    Recorder child;
    parent.child = &child;
    parent.delegate = QStringLiteral("item");
    parent.extractName = QStringLiteral("other");
    QVERIFY(parseText(parent, "<list><item><x/></item><tail/></list>"));
    // The copy ran to the end of the document: nothing after it reached the parent.
    QCOMPARE(parent.events, (QStringList{"start:list:list", "start:item:list/item"}));
    QCOMPARE(child.events.mid(0, 4), (QStringList{"start:item:item", "start:x:item/x", "end:x:item/x",
                                                  "end:item:item"}));

    // With such an element nested inside, the copy ends at its end tag.
    Recorder nestedParent;
    Recorder nestedChild;
    nestedParent.child = &nestedChild;
    nestedParent.delegate = QStringLiteral("item");
    nestedParent.extractName = QStringLiteral("other");
    QVERIFY(parseText(nestedParent, "<list><item><other/><x/></item></list>"));
    QCOMPARE(nestedParent.events.mid(0, 4), (QStringList{"start:list:list", "start:item:list/item",
                                                         "end:other:list/item", "start:x:list/x"}));
}

// A reply cut off inside an element handed to a child is not a good parse,
// neither for the child nor for the parent.
void TestXml::extractReadErrorFailsTheParse()
{
    Recorder parent;
    Recorder child;
    parent.child = &child;
    parent.delegate = QStringLiteral("item");
    QVERIFY(!parseText(parent, "<list><item v=\"1\"><x/>"));
    QCOMPARE(parent.childResults, QList<bool>{false});
    QVERIFY(child.events.isEmpty());
    QCOMPARE(parent.events, (QStringList{"start:list:list", "start:item:list/item"}));
    QVERIFY(!parent.parsing());
}

void TestXml::streamIndented()
{
    Recorder recorder;
    recorder.text = QStringLiteral("<a></a>\n\n   \n<b></b>\n");
    QCOMPARE(recorder.streamIndented(QStringLiteral("  ")), QStringLiteral("  <a></a>\n     \n  <b></b>\n"));
    recorder.text.clear();
    QCOMPARE(recorder.streamIndented(QStringLiteral("  ")), QString());
}

void TestXml::copiesTakeNothing()
{
    Recorder source;
    source.failOn = QStringLiteral("b");
    QVERIFY(!parseText(source, "<a><b/></a>"));
    QCOMPARE(source.elementPath, (QStringList{"a", "b"}));

    Recorder copied(source);
    QVERIFY(copied.elementPath.isEmpty());
    QVERIFY(copied.reader && !copied.reader->device());
    QVERIFY(copied.buffer && copied.buffer->data().isEmpty());
    QVERIFY(copied.reader != source.reader);

    Recorder assigned;
    assigned.elementPath = QStringList{"kept"};
    assigned = source;
    QCOMPARE(assigned.elementPath, QStringList{"kept"});
    QVERIFY(assigned.reader && !assigned.reader->device());

    // Safe to destroy after clear().
    Recorder cleared;
    cleared.clear();
    QVERIFY(cleared.errorString().isEmpty());

    // init() again gives a fresh, usable pair.
    Recorder reinit;
    QVERIFY(!parseText(reinit, "<a>"));
    reinit.init();
    QVERIFY(!reinit.reader->hasError() && !reinit.reader->device());
    QVERIFY(parseText(reinit, "<a/>"));
}

void TestXml::parseFromSeesWhatACopyShows_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("childFailsOn");
    QTest::newRow("flat") << QByteArray("<R><A v=\"1\"/><L><E v=\"a&amp;b\"/><E v=\"c\"/></L><B/></R>")
                          << QString();
    QTest::newRow("same name nested")
        << QByteArray("<R><L><L><E v=\"x\"/></L><G><E/></G></L><L><E v=\"second\"/></L></R>") << QString();
    QTest::newRow("grandchild") << QByteArray("<R><L><E/><G><H v=\"deep\"/></G><E/></L><Z/></R>") << QString();
    QTest::newRow("text and comments")
        << QByteArray("<R><L>text<!-- c --><E v=\"1\">t</E><![CDATA[<x/>]]></L><Z/></R>") << QString();
    QTest::newRow("child gives up")
        << QByteArray("<R><L><E v=\"1\"/><F><E v=\"2\"/></F><E v=\"3\"/></L><Z v=\"after\"/></R>")
        << QStringLiteral("F");
    QTest::newRow("empty element") << QByteArray("<R><L/><Z/></R>") << QString();
}

// The parent, the child and the child's own child record the same calls
// whether the element reaches the child as a copy or straight from the
// parent's reader.
void TestXml::parseFromSeesWhatACopyShows()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, childFailsOn);
    QStringList runs[2][3];
    QString results[2];
    for (int direct = 0; direct < 2; ++direct) {
        Chain chain(childFailsOn, direct, false);
        chain.record(runs[direct], results[direct], parseText(chain.parent, document));
    }
    QCOMPARE(runs[1][0], runs[0][0]);
    QCOMPARE(runs[1][1], runs[0][1]);
    QCOMPARE(runs[1][2], runs[0][2]);
    QCOMPARE(results[1], results[0]);
    QVERIFY(!runs[1][1].isEmpty());
    // The parent goes on after the element as it does after a copy.
    QVERIFY(runs[1][0].contains(QStringLiteral("end:R:R")));
}

void TestXml::parseFromReadErrorFails()
{
    Recorder parent, child;
    parent.child = &child;
    parent.delegate = QStringLiteral("L");
    parent.direct = true;
    QVERIFY(!parseText(parent, QByteArray("<R><L><E v=\"1\"/><E v=\"2\"")));
    QCOMPARE(parent.childResults, QList<bool>({false}));
    // What the child read before the cut it keeps; the parent sees nothing of it.
    QCOMPARE(child.values, QStringList({"1"}));
    QCOMPARE(parent.events, QStringList({"start:R:R", "start:L:R/L"}));
    // Not standing on the element: nothing read.
    Recorder lone, other;
    QVERIFY(!other.parseFrom(lone, QStringLiteral("L")));
    QVERIFY(other.events.isEmpty());
}

namespace {
// parseStart(), then parseSteps() of one token until it ends; the steps it
// took after the child began.
Xml::Step parseInSteps(Recorder &xml, QBuffer &device, int *stepsInChild = nullptr, int stopAfter = -1,
                       Xml const *counted = nullptr)
{
    device.open(QIODevice::ReadOnly);
    xml.parseStart(&device);
    Xml::Step step = Xml::Step::Running;
    int steps = 0;
    while (step == Xml::Step::Running) {
        step = xml.parseSteps(1);
        if (counted ? counted->parsing() : xml.childReading())
            ++steps;
        if (steps == stopAfter) {
            xml.parseStop();
            break;
        }
    }
    if (stepsInChild)
        *stepsInChild = steps;
    return step;
}
// Whether a child is free of its owner's read: it reads a document of its
// own with its own reader.
bool readsOnItsOwn(Recorder &own)
{
    if (own.parsing())
        return false;
    QBuffer again;
    again.setData("<L><E v=\"x\"/></L>");
    again.open(QIODevice::ReadOnly);
    return own.parse(&again) && own.values.contains(QStringLiteral("x"));
}
} // namespace

void TestXml::childInStepsSeesWhatParseFromShows_data()
{
    parseFromSeesWhatACopyShows_data();
}

// A child read in the parent's steps sees the same calls in the same order
// as one read at once, and its parent goes on after it in the same way; the
// element is read over several steps, not in one.
void TestXml::childInStepsSeesWhatParseFromShows()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, childFailsOn);
    QStringList runs[2][3];
    QString results[2];
    int stepsInChild = 0;
    for (int stepped = 0; stepped < 2; ++stepped) {
        Chain chain(childFailsOn, false, true);
        bool ok = false;
        if (stepped) {
            QBuffer device;
            device.setData(document);
            ok = parseInSteps(chain.parent, device, &stepsInChild) == Xml::Step::Done;
            QVERIFY(!chain.parent.childReading());
            QVERIFY(!chain.parent.parsing());
            QVERIFY(!chain.child.parsing());
        } else {
            ok = parseText(chain.parent, document);
        }
        chain.record(runs[stepped], results[stepped], ok);
    }
    QCOMPARE(runs[1][0], runs[0][0]);
    QCOMPARE(runs[1][1], runs[0][1]);
    QCOMPARE(runs[1][2], runs[0][2]);
    QCOMPARE(results[1], results[0]);
    QVERIFY(runs[1][0].contains(QStringLiteral("done")));
    QVERIFY(runs[1][0].contains(QStringLiteral("end:R:R")));
    // Every element but an empty one spans steps.
    if (!document.contains("<L/>"))
        QVERIFY2(stepsInChild > 1, QByteArray::number(stepsInChild));
}

// A cut document or a parse stopped halfway ends the child once, not whole.
void TestXml::childInStepsEndsOnceWhenCutOrStopped()
{
    {
        Recorder parent, child;
        parent.child = &child;
        parent.delegate = QStringLiteral("L");
        parent.inSteps = true;
        QBuffer device;
        device.setData("<R><L><E v=\"1\"/><E v=\"2\"");
        QCOMPARE(parseInSteps(parent, device), Xml::Step::Failed);
        QCOMPARE(parent.childResults, QList<bool>({false}));
        QCOMPARE(child.values, QStringList({"1"}));
        QVERIFY(!child.parsing());
    }
    {
        Recorder parent, child;
        parent.child = &child;
        parent.delegate = QStringLiteral("L");
        parent.inSteps = true;
        QBuffer device;
        device.setData("<R><L><E v=\"1\"/><E v=\"2\"/><E v=\"3\"/></L><Z/></R>");
        parseInSteps(parent, device, nullptr, 2);
        QCOMPARE(parent.childResults, QList<bool>({false}));
        QVERIFY(!parent.parseStarted());
        QVERIFY(!child.parsing());
        QVERIFY(!parent.events.contains(QStringLiteral("end:L:R/L")));
        // The child's reader is its own again.
        QBuffer again;
        again.setData("<L><E v=\"x\"/></L>");
        again.open(QIODevice::ReadOnly);
        QVERIFY(child.parse(&again));
        QVERIFY(child.values.contains(QStringLiteral("x")));
    }
}

// A record of a list read in steps is read in steps too: a grandchild
// handed over by the child's own parseChild() spans the parent's steps.
void TestXml::grandchildInStepsSpansSteps()
{
    Chain chain(QString(), false, true);
    QBuffer device;
    device.setData("<R><L><E v=\"1\"/><G><H v=\"a\"/><H v=\"b\"/><H v=\"c\"/></G><E v=\"2\"/></L><Z/></R>");
    int stepsInGrandchild = 0;
    QCOMPARE(parseInSteps(chain.parent, device, &stepsInGrandchild, -1, &chain.grandchild), Xml::Step::Done);
    QVERIFY2(stepsInGrandchild > 3, QByteArray::number(stepsInGrandchild));
    QCOMPARE(chain.grandchild.values, QStringList({"a", "b", "c"}));
    QCOMPARE(chain.child.values, QStringList({"1", "2"}));
    QCOMPARE(chain.child.childResults, QList<bool>({true}));
    QCOMPARE(chain.parent.childResults, QList<bool>({true}));
    QVERIFY(!chain.child.parsing() && !chain.grandchild.parsing());
}

void TestXml::grandchildInStepsEndsFirstWhenCutOrStopped_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<int>("stopAfter");
    QTest::newRow("cut inside the grandchild") << QByteArray("<R><L><E/><G><H v=\"a\"/><H v=\"b\"") << -1;
    QTest::newRow("stopped inside the grandchild")
        << QByteArray("<R><L><E/><G><H v=\"a\"/><H v=\"b\"/><H v=\"c\"/></G></L><Z/></R>") << 2;
}

// Cut or stopped while the grandchild reads: it ends first, then the child,
// each once and not whole, and each has its own reader back.
void TestXml::grandchildInStepsEndsFirstWhenCutOrStopped()
{
    QFETCH(QByteArray, document);
    QFETCH(int, stopAfter);
    Chain chain(QString(), false, true);
    QStringList endings;
    chain.child.label = QStringLiteral("child");
    chain.grandchild.label = QStringLiteral("grandchild");
    chain.parent.endings = &endings;
    chain.child.endings = &endings;
    QBuffer device;
    device.setData(document);
    const Xml::Step step = parseInSteps(chain.parent, device, nullptr, stopAfter, &chain.grandchild);
    if (stopAfter < 0)
        QCOMPARE(step, Xml::Step::Failed);
    QCOMPARE(endings, QStringList({"grandchild", "child"}));
    QCOMPARE(chain.child.childResults, QList<bool>({false}));
    QCOMPARE(chain.parent.childResults, QList<bool>({false}));
    QVERIFY(chain.grandchild.values.contains(QStringLiteral("a")));
    QVERIFY(!chain.grandchild.values.contains(QStringLiteral("c")));
    QVERIFY(!chain.parent.parseStarted());
    QVERIFY(readsOnItsOwn(chain.child));
    QVERIFY(readsOnItsOwn(chain.grandchild));
}

void TestXml::childGoneHalfwayIsPassedOver_data()
{
    QTest::addColumn<bool>("grandchildGoes");
    QTest::newRow("the child") << false;
    QTest::newRow("the grandchild") << true;
}

// A child deleted while the parent's steps read it: the parent passes over
// the rest of its element and goes on after it; the child's end comes once,
// not whole.
void TestXml::childGoneHalfwayIsPassedOver()
{
    QFETCH(bool, grandchildGoes);
    Recorder parent;
    auto child = std::make_unique<Recorder>();
    auto grandchild = std::make_unique<Recorder>();
    parent.child = child.get();
    parent.delegate = QStringLiteral("L");
    parent.inSteps = true;
    child->child = grandchild.get();
    child->delegate = QStringLiteral("G");
    child->inSteps = true;
    QBuffer device;
    device.setData("<R><L><G><H v=\"a\"/><H v=\"b\"/><H v=\"c\"/></G><E v=\"2\"/></L><Z v=\"after\"/></R>");
    device.open(QIODevice::ReadOnly);
    parent.parseStart(&device);
    Xml::Step step = Xml::Step::Running;
    while (step == Xml::Step::Running && !grandchild->values.contains(QStringLiteral("a")))
        step = parent.parseSteps(1);
    QCOMPARE(step, Xml::Step::Running);
    if (grandchildGoes) {
        grandchild.reset();
        child->child = nullptr;
    } else {
        grandchild.reset();
        child.reset();
        parent.child = nullptr;
    }
    while (step == Xml::Step::Running)
        step = parent.parseSteps(1);
    QCOMPARE(step, Xml::Step::Done);
    QCOMPARE(parent.childResults, QList<bool>({grandchildGoes}));
    QCOMPARE(parent.values, QStringList({"after"}));
    QVERIFY(parent.events.contains(QStringLiteral("end:L:R/L")));
    QCOMPARE(parent.events.last(), QStringLiteral("end:R:R"));
    if (grandchildGoes) {
        // The child goes on after its element, and hears of its end once.
        QCOMPARE(child->childResults, QList<bool>({false}));
        QCOMPARE(child->values, QStringList({"2"}));
        QVERIFY(!child->parsing());
    }
}

// The owner deleted while its child reads: the child has its own reader
// back and reads a document of its own whole.
void TestXml::ownerGoneHalfwayLeavesItsChildrenWhole()
{
    Recorder child, grandchild;
    auto parent = std::make_unique<Recorder>();
    parent->child = &child;
    parent->delegate = QStringLiteral("L");
    parent->inSteps = true;
    child.child = &grandchild;
    child.delegate = QStringLiteral("G");
    child.inSteps = true;
    QBuffer device;
    device.setData("<R><L><G><H v=\"a\"/><H v=\"b\"/></G></L></R>");
    device.open(QIODevice::ReadOnly);
    parent->parseStart(&device);
    while (!grandchild.values.contains(QStringLiteral("a")))
        QCOMPARE(parent->parseSteps(1), Xml::Step::Running);
    parent.reset();
    QVERIFY(readsOnItsOwn(child));
    QVERIFY(readsOnItsOwn(grandchild));
    // The child's own read of its grandchild never told an end.
    QVERIFY(child.childResults.isEmpty());
}

QTEST_GUILESS_MAIN(TestXml)
#include "test_xml.moc"
