/*
 * Exercises the list of transformation kinds: reading it from XML, merging repeated kinds,
 * comparing, copying, removing and writing it back. The type and typeChannel helpers compose the
 * input, and parseText feeds it to the list, which may already hold kinds from an earlier parse.
 * Entries added or parsed are matched by name, so pointers to a held kind are compared before and
 * after a second parse to show that it was updated in place. Channel data sits in three parallel
 * lists of ids, names and units, which several cases check for staying in step.
 */
#include "devicetransformationtypes.h"
#include "transformationtexts.h"

#include <QtTest>

using namespace TransformationTexts;

namespace {
// Description and channels are filled in one pass at the end, so percent signs in them stay as
// they are. The name goes in earlier and must not contain a percent sign followed by a digit.
QString type(int id, QString const &name, int numChannels, QString const &description,
             QString const &channels = QString())
{
    return QStringLiteral("<DeviceTransformationType Id=\"%1\" Name=\"%2\" NumChannels=\"%3\""
                          " Description=\"%4\">%5</DeviceTransformationType>")
        .arg(id)
        .arg(name)
        .arg(numChannels)
        .arg(description, channels);
}

// The attributes come as raw text with a leading blank, which lets a case leave one out on
// purpose.
QString typeChannel(QString const &attributes)
{
    return QStringLiteral("<DeviceTransformationTypeChannel%1/>").arg(attributes);
}
} // namespace

class TestDeviceTransformationTypes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsCompleteChannelsOnly();
    void mergesByName();
    void addKeys();
    void streamForms();
    void equality();
    void lookupsAndRemoval();
    void copies();
    void halfReadKindDropped();
    void channelListsOutOfStep();
};

// The second channel has no Unit attribute and is dropped whole. Were its id and name kept, the
// three lists would differ in length and no longer line up by position.
void TestDeviceTransformationTypes::readsCompleteChannelsOnly()
{
    DeviceTransformationTypes types;
    QVERIFY(parseText(types, "<DeviceTransformationTypes>"
                                 + type(0, "Average", 1, "Mean;nl;value",
                                        typeChannel(" ChannelId=\"0\" Name=\"Mean\" Unit=\"mm\"")
                                            + typeChannel(" ChannelId=\"1\" Name=\"Spread\""))
                                 + "</DeviceTransformationTypes>"));
    QCOMPARE(types.size(), 1);
    DeviceTransformationType *average = types.deviceTransformationType(0);
    // The service text marks a line break as ;nl; and reading turns it into a real one.
    QCOMPARE(average->Description, QStringLiteral("Mean\nvalue"));
    QCOMPARE(average->channelIds, QList<int>{0});
    QCOMPARE(average->channelNames, QStringList{"Mean"});
    QCOMPARE(average->channelUnits, QStringList{"mm"});
}

void TestDeviceTransformationTypes::mergesByName()
{
    DeviceTransformationTypes types;
    QVERIFY(parseText(types, "<DeviceTransformationTypes>"
                                 + type(2, "Sum", 1, "first", typeChannel(" ChannelId=\"0\" Name=\"a\" Unit=\"\""))
                                 + type(9, "Sum", 2, "second", typeChannel(" ChannelId=\"1\" Name=\"b\" Unit=\"\""))
                                 + type(3, "Other", 0, "")
                                 + "</DeviceTransformationTypes>"));
    QCOMPARE(types.size(), 2);
    DeviceTransformationType *sum = types.deviceTransformationTypeWithName("Sum");
    // The later element of the same name wins for Id, NumChannels and Description, while its
    // channel is appended to the one already read: a, then b.
    QCOMPARE(sum->Id, 9);
    QCOMPARE(sum->NumChannels, 2);
    QCOMPARE(sum->Description, QStringLiteral("second"));
    QCOMPARE(sum->channelNames, (QStringList{"a", "b"}));

    // A reply that names a held kind updates it in place.
    QVERIFY(parseText(types, "<DeviceTransformationTypes>" + type(9, "Sum", 3, "third")
                                 + "</DeviceTransformationTypes>"));
    // Same pointer as before the second parse, so code that holds a kind sees the new values
    // through it.
    QCOMPARE(types.deviceTransformationTypeWithName("Sum"), sum);
    QCOMPARE(sum->NumChannels, 3);
    QCOMPARE(types.size(), 2);
}

void TestDeviceTransformationTypes::addKeys()
{
    DeviceTransformationTypes types;
    DeviceTransformationType *sum = types.add(4, "Sum");
    // A held name is enough to get the existing kind back, even with a new Id.
    QCOMPARE(types.add(7, "Sum"), sum);
    QCOMPARE(types.add(4, "Another"), sum); // the Id is held under another name
    QCOMPARE(sum->Name, QStringLiteral("Sum"));
    DeviceTransformationType given(5, "Max");
    given.NumChannels = 1;
    DeviceTransformationType *max = types.add(given);
    // Adding by reference stores a copy, so the list does not depend on the lifetime of the
    // caller's object.
    QVERIFY(max != &given);
    QCOMPARE(max->NumChannels, 1);
    // Four calls to add leave two kinds, as two of them found Sum already there.
    QCOMPARE(types.size(), 2);
}

void TestDeviceTransformationTypes::streamForms()
{
    DeviceTransformationType fresh;
    QCOMPARE(fresh.stream(), QStringLiteral("<DeviceTransformationType Id=\"0\" Name=\"\" NumChannels=\"0\""
                                            " Description=\"\">\n</DeviceTransformationType>\n"));

    DeviceTransformationTypes types;
    DeviceTransformationType *type = types.add(1, "A & B");
    // One entry in each list describes one channel: id 0, name x, unit m%.
    type->channelIds = {0};
    type->channelNames = QStringList{"x"};
    type->channelUnits = QStringList{"m%"};
    // The ampersand is written as an XML entity and the percent sign as ;perc;. Inside the list a
    // kind is indented by two blanks and its channels by four.
    QCOMPARE(types.stream(),
             QStringLiteral("<DeviceTransformationTypes>\n"
                            "  <DeviceTransformationType Id=\"1\" Name=\"A &amp; B\" NumChannels=\"0\" Description=\"\">\n"
                            "    <DeviceTransformationTypeChannel ChannelId=\"0\" Name=\"x\" Unit=\"m;perc;\">"
                            "</DeviceTransformationTypeChannel>\n"
                            "  </DeviceTransformationType>\n"
                            "</DeviceTransformationTypes>\n"));
    DeviceTransformationTypes again;
    QVERIFY(parseText(again, types.stream()));
    QCOMPARE(again.stream(), types.stream());
}

void TestDeviceTransformationTypes::equality()
{
    DeviceTransformationTypes a;
    DeviceTransformationTypes b;
    a.add(1, "One")->NumChannels = 1;
    a.add(2, "Two");
    // Added in the opposite order to show that equality does not depend on position.
    b.add(2, "Two");
    b.add(1, "One")->NumChannels = 1;
    QVERIFY(a == b);
    // Neither the description nor the channel units count towards equality; the change of
    // NumChannels further down does.
    b.deviceTransformationTypeWithName("Two")->Description = "changed";
    b.deviceTransformationTypeWithName("Two")->channelUnits = QStringList{"mm"};
    QVERIFY(a == b);
    b.deviceTransformationTypeWithName("Two")->NumChannels = 4;
    QVERIFY(a != b);
}

void TestDeviceTransformationTypes::lookupsAndRemoval()
{
    DeviceTransformationTypes types;
    types.add(DeviceTransformationType(1, "A"));
    // Appended to items directly because add would return the held B instead of storing a second
    // one. The positions are then A 0, B 1, B 2 and C 3.
    types.items.append(DeviceTransformationType(2, "B"));
    types.items.append(DeviceTransformationType(3, "B"));
    types.add(4, "C");
    QVERIFY(!types.deviceTransformationType(-1));
    QVERIFY(!types.deviceTransformationType(4));
    QCOMPARE(types.count("B"), 2);
    QCOMPARE(types.index("C"), 3);
    QCOMPARE(types.deviceTransformationTypeWithId(3)->Name, QStringLiteral("B"));
    QVERIFY(types.exists(4));
    QVERIFY(!types.exists(QString("b")));
    // Removing by name takes out both entries called B, not just the first.
    types.remove(QString("B"));
    QCOMPARE(types.names(), (QStringList{"A", "C"}));
    // The number is an Id: A has Id 1 and goes, although C is the one at position 1.
    types.remove(1);
    QCOMPARE(types.names(), QStringList{"C"});
}

void TestDeviceTransformationTypes::copies()
{
    DeviceTransformationTypes types;
    types.add(1, "A")->channelNames = QStringList{"x"};
    DeviceTransformationTypes copy(types);
    // Changed after copying, so a copy that still shared its entries would show y.
    types.deviceTransformationType(0)->channelNames = QStringList{"y"};
    QCOMPARE(copy.deviceTransformationType(0)->channelNames, QStringList{"x"});
    // Assigning a list to itself must keep its contents, which would be lost if the target were
    // emptied before being read.
    copy = copy;
    QCOMPARE(copy.size(), 1);
    types.clear();
    QCOMPARE(types.size(), 0);
    QCOMPARE(copy.size(), 1);
}

void TestDeviceTransformationTypes::halfReadKindDropped()
{
    // The channel is complete but the closing tag of the kind is absent, so the text ends in the
    // middle of Sum.
    QString const cut = QStringLiteral("<DeviceTransformationType Id=\"5\" Name=\"Sum\" NumChannels=\"1\">")
        + typeChannel(" ChannelId=\"0\" Name=\"a\" Unit=\"mm\"");
    DeviceTransformationTypes types;
    QVERIFY(!parseText(types, "<DeviceTransformationTypes>"
                                  + type(0, "Average", 1, "", typeChannel(" ChannelId=\"0\" Name=\"Mean\" Unit=\"mm\""))
                                  + cut));
    // The parse reports failure yet keeps what was finished: Average stays, while Sum can be found
    // neither by Id nor by name.
    QCOMPARE(types.size(), 1);
    QCOMPARE(types.names(), QStringList{"Average"});
    QVERIFY(!types.deviceTransformationTypeWithId(5));
    QVERIFY(!types.deviceTransformationTypeWithName("Sum"));

    // A kind already held stays, at its address, when its element breaks off.
    DeviceTransformationType *average = types.deviceTransformationType(0);
    QVERIFY(!parseText(types, "<DeviceTransformationTypes><DeviceTransformationType Id=\"0\" Name=\"Average\">"));
    QCOMPARE(types.size(), 1);
    QCOMPARE(types.deviceTransformationTypeWithName("Average"), average);

    // The next whole reply reads as ever.
    QVERIFY(parseText(types, "<DeviceTransformationTypes>" + type(5, "Sum", 0, "") + "</DeviceTransformationTypes>"));
    // Sum is now read as a new kind and lands behind Average, with nothing left over from the
    // broken attempt.
    QCOMPARE(types.names(), (QStringList{"Average", "Sum"}));
}

void TestDeviceTransformationTypes::channelListsOutOfStep()
{
    DeviceTransformationType kind(4, "Sum");
    // The id list decides how many channels are written. With two ids, one name and no units,
    // channel 0 gets the name a, channel 1 an empty name, and both an empty unit.
    kind.channelIds = {0, 1};
    kind.channelNames = QStringList{"a"};
    QCOMPARE(kind.stream(),
             QStringLiteral("<DeviceTransformationType Id=\"4\" Name=\"Sum\" NumChannels=\"0\" Description=\"\">\n"
                            "  <DeviceTransformationTypeChannel ChannelId=\"0\" Name=\"a\" Unit=\"\"></DeviceTransformationTypeChannel>\n"
                            "  <DeviceTransformationTypeChannel ChannelId=\"1\" Name=\"\" Unit=\"\"></DeviceTransformationTypeChannel>\n"
                            "</DeviceTransformationType>\n"));
}

// QtTest supplies main here, so these cases form a program of their own.
QTEST_GUILESS_MAIN(TestDeviceTransformationTypes)
#include "test_devicetransformationtypes.moc"
