// The operations that the transformation editor changes records through:
// intervals, combined inputs, output channels, and what reading keeps.

#include "devicetransformationcombine.h"
#include "devicetransformationdiametercorrection.h"
#include "devicetransformationequation.h"
#include "devicetransformationpulse.h"
#include "devicetransformationremove.h"
#include "transformationtexts.h"

#include <QtTest>

using namespace TransformationTexts;

namespace {
// The times are local, like the zoneless stamps in the XML texts, so day(5) equals a parsed
// "2021-03-05 00:00:00".
QDateTime day(int d, int hour = 0)
{
    return QDateTime(QDate(2021, 3, d), QTime(hour, 0));
}

// Fields not set here keep their defaults. The channel id also goes into the name, so
// deviceInput(1, 10) is called "in10".
DeviceTransformationChannelSelection deviceInput(int deviceId, int channelId)
{
    DeviceTransformationChannelSelection selection;
    selection.Name = QStringLiteral("in%1").arg(channelId);
    selection.ChannelDeviceId = deviceId;
    selection.ChannelDeviceChannelId = channelId;
    return selection;
}
} // namespace

// Exercises the editing calls by position, the texts that reading accepts or drops, and the order
// in which stream() writes the parts back. Qt Test runs the slots one by one; intervalPositions()
// runs once per row of its _data table. The records are local to each test, so nothing carries
// over between them.
class TestDeviceTransformationEdits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void intervalPositions_data();
    void intervalPositions();
    void removeIntervals();
    void removeReadsValidIntervalsOnly();
    void correctionIntervals();
    void correctionReadsCompleteIntervals();
    void correctionKeepsThresholdOverClear();
    void combineChannels();
    void combineReadsInDocumentOrder();
    void outputChannels();
    void clearDataEmptiesCachesOnly();
    void decompressionHasNoChannels();
    void compressionSelectionKeepsOtherFields();
};

// The rows are meant for lists with two entries, where 0 and 1 are the valid positions. The value
// 2 catches a bound check that uses <= instead of <.
void TestDeviceTransformationEdits::intervalPositions_data()
{
    QTest::addColumn<int>("position");
    QTest::newRow("negative") << -1;
    QTest::newRow("count") << 2;
    QTest::newRow("past count") << 3;
}

void TestDeviceTransformationEdits::intervalPositions()
{
    QFETCH(int, position);

    // Both records get exactly two entries per list, so one position from the table is out of
    // range for each of them.
    DeviceTransformationRemove remove;
    remove.addInterval(day(1), day(2));
    remove.addInterval(day(3), day(4));
    QVERIFY(!remove.removeInterval(position));
    QVERIFY(!remove.setIntervalStartDateTime(position, day(9)));
    QVERIFY(!remove.setIntervalStopDateTime(position, day(9)));
    // A getter has no separate error result: for a bad position it returns an invalid stamp.
    QVERIFY(!remove.intervalStartDateTime(position).isValid());
    QVERIFY(!remove.intervalStopDateTime(position).isValid());
    QCOMPARE(remove.intervals.size(), 2);

    DeviceTransformationDiameterCorrection correction;
    correction.addForcedCorrectionInterval(day(1), day(2), 1.5);
    correction.addForcedCorrectionInterval(day(3), day(4), 2.5);
    correction.addIgnoredInterval(day(5), day(6));
    correction.addIgnoredInterval(day(7), day(8));
    QVERIFY(!correction.removeForcedCorrectionInterval(position));
    QVERIFY(!correction.setForcedCorrectionIntervalStartDateTime(position, day(9)));
    QVERIFY(!correction.setForcedCorrectionIntervalStopDateTime(position, day(9)));
    QVERIFY(!correction.setForcedCorrectionIntervalCorrection(position, 9.0));
    QVERIFY(!correction.forcedCorrectionIntervalStartDateTime(position).isValid());
    QVERIFY(!correction.forcedCorrectionIntervalStopDateTime(position).isValid());
    // The number returned for a bad position is 0.0, which a real interval may hold too, so a
    // caller cannot detect the error from it.
    QCOMPARE(correction.forcedCorrectionIntervalCorrection(position), 0.0);
    QVERIFY(!correction.removeIgnoredInterval(position));
    QVERIFY(!correction.setIgnoredIntervalStartDateTime(position, day(9)));
    QVERIFY(!correction.setIgnoredIntervalStopDateTime(position, day(9)));
    QVERIFY(!correction.ignoredIntervalStartDateTime(position).isValid());
    QVERIFY(!correction.ignoredIntervalStopDateTime(position).isValid());
    // The refused calls must not have touched the lists: neither day(9) nor 9.0 may turn up in
    // them.
    QCOMPARE(correction.forcedCorrectionIntervalCorrections, (QList<double>{1.5, 2.5}));
    QCOMPARE(correction.ignoredIntervalStopDateTimes, (QList<QDateTime>{day(6), day(8)}));
}

void TestDeviceTransformationEdits::removeIntervals()
{
    DeviceTransformationRemove remove;
    // Adding returns the new entry's position, or -1 when either bound is invalid. A refused
    // interval takes no position, so the next good one gets 2.
    QCOMPARE(remove.addInterval(day(1), day(2)), 0);
    QCOMPARE(remove.addInterval(day(3), day(4)), 1);
    QCOMPARE(remove.addInterval(QDateTime(), day(4)), -1);
    QCOMPARE(remove.addInterval(day(5), QDateTime()), -1);
    QCOMPARE(remove.addInterval(day(5), day(6)), 2);

    // An invalid stamp is refused and the old stop stays in place.
    QVERIFY(!remove.setIntervalStopDateTime(0, QDateTime()));
    QCOMPARE(remove.intervalStopDateTime(0), day(2));
    // Only validity is checked, not order: a stop on 28 February is accepted for an interval that
    // starts on 1 March.
    QVERIFY(remove.setIntervalStopDateTime(0, day(1, 0).addDays(-1))); // before its start
    QCOMPARE(remove.intervalStopDateTime(0), day(1).addDays(-1));

    // Later entries move up by one, so positions held from before a removal no longer fit. What
    // was at 1 and 2 is now at 0 and 1.
    QVERIFY(remove.removeInterval(0));
    QCOMPARE(remove.intervals.size(), 2);
    QCOMPARE(remove.intervalStartDateTime(0), day(3));
    QCOMPARE(remove.intervalStopDateTime(1), day(6));

    // Written unindented before the indented output channels.
    DeviceTransformationRemove written;
    written.addInterval(QDateTime(QDate(2021, 3, 1), QTime(8, 0)),
                        QDateTime(QDate(2021, 3, 2), QTime(18, 30)));
    // Reading adds the output channel to the interval already held, so the record has one of each
    // to write.
    QVERIFY(parseText(written, "<DeviceTransformationRemove>" + channel(0, 0, "a", "b").trimmed()
                                   + "</DeviceTransformationRemove>"));
    QStringList const lines = written.stream().split('\n');
    QCOMPARE(lines.at(1), QStringLiteral("<DeviceTransformationRemoveInterval StartDateTime=\"2021-03-01 08:00:00\""
                                         " StopDateTime=\"2021-03-02 18:30:00\"></DeviceTransformationRemoveInterval>"));
    QVERIFY(lines.at(2).startsWith("  <DeviceTransformationChannel "));
}

void TestDeviceTransformationEdits::removeReadsValidIntervalsOnly()
{
    DeviceTransformationRemove remove;
    remove.addInterval(day(1), day(2));
    // The first interval has no stop and the second starts in month 13; both are skipped, yet
    // parsing still succeeds.
    QVERIFY(parseText(remove, "<DeviceTransformationRemove>"
                              "<DeviceTransformationRemoveInterval StartDateTime=\"2021-03-05 00:00:00\"/>"
                              "<DeviceTransformationRemoveInterval StartDateTime=\"2020-13-01 00:00:00\""
                              " StopDateTime=\"2021-03-05 00:00:00\"/>"
                              "<DeviceTransformationRemoveInterval StartDateTime=\"2021-03-07 00:00:00\""
                              " StopDateTime=\"2021-03-08 00:00:00\"/>"
                              "</DeviceTransformationRemove>"));
    // Appended behind the held one; the broken ones are dropped.
    QCOMPARE(remove.intervals.size(), 2);
    // Reading does not clear the list first, so the interval from before the parse keeps position
    // 0.
    QCOMPARE(remove.intervalStartDateTime(0), day(1));
    QCOMPARE(remove.intervalStartDateTime(1), day(7));
}

void TestDeviceTransformationEdits::correctionIntervals()
{
    DeviceTransformationDiameterCorrection correction;
    QCOMPARE(correction.addForcedCorrectionInterval(day(1), day(2), 1), 0);
    QCOMPARE(correction.addForcedCorrectionInterval(day(3), day(4), 2), 1);
    QCOMPARE(correction.addForcedCorrectionInterval(day(5), day(6), 3), 2);
    QCOMPARE(correction.addForcedCorrectionInterval(day(5), QDateTime(), 4), -1);
    // Start, stop and correction live in three parallel lists, so a removal has to take the same
    // position out of each. Removing from the middle shows a slip at once: day(5), day(6) and 3
    // must end up together at position 1.
    QVERIFY(correction.removeForcedCorrectionInterval(1));
    QCOMPARE(correction.forcedCorrectionIntervalCorrections, (QList<double>{1, 3}));
    QCOMPARE(correction.forcedCorrectionIntervalStartDateTimes, (QList<QDateTime>{day(1), day(5)}));
    QCOMPARE(correction.forcedCorrectionIntervalStopDateTimes, (QList<QDateTime>{day(2), day(6)}));
    // Negative corrections are accepted.
    QVERIFY(correction.setForcedCorrectionIntervalCorrection(1, -7.5));
    QCOMPARE(correction.forcedCorrectionIntervalCorrection(1), -7.5);
    QVERIFY(!correction.setForcedCorrectionIntervalStartDateTime(0, QDateTime()));
    // As with the remove record, order is not checked: day(9) is accepted as a start although the
    // stop is day(2).
    QVERIFY(correction.setForcedCorrectionIntervalStartDateTime(0, day(9)));
    QCOMPARE(correction.forcedCorrectionIntervalStartDateTime(0), day(9));

    // Ignored intervals are numbered apart from the forced ones, so the first gets 0 although two
    // forced intervals are held.
    QCOMPARE(correction.addIgnoredInterval(day(1), day(2)), 0);
    QCOMPARE(correction.addIgnoredInterval(QDateTime(), day(2)), -1);
    QVERIFY(correction.setIgnoredIntervalStopDateTime(0, day(3)));
    QCOMPARE(correction.ignoredIntervalStopDateTime(0), day(3));
    QVERIFY(correction.removeIgnoredInterval(0));
    QVERIFY(correction.ignoredIntervalStartDateTimes.isEmpty());
    QVERIFY(correction.ignoredIntervalStopDateTimes.isEmpty());
}

void TestDeviceTransformationEdits::correctionReadsCompleteIntervals()
{
    DeviceTransformationDiameterCorrection correction;
    // One forced interval has a correction that is not a number, the other has none at all, and
    // one ignored interval has an unreadable stop. None of these makes the parse fail.
    QVERIFY(parseText(correction,
                      "<DeviceTransformationDiameterCorrection>"
                      "<DeviceTransformationDiameterCorrectionIgnoredInterval StartDateTime=\"2021-03-01 00:00:00\""
                      " StopDateTime=\"2021-03-02 00:00:00\"/>"
                      "<DeviceTransformationDiameterCorrectionForcedInterval StartDateTime=\"2021-03-03 00:00:00\""
                      " StopDateTime=\"2021-03-04 00:00:00\" Correction=\"abc\"/>"
                      "<DeviceTransformationDiameterCorrectionForcedInterval StartDateTime=\"2021-03-03 00:00:00\""
                      " StopDateTime=\"2021-03-04 00:00:00\"/>"
                      "<DeviceTransformationDiameterCorrectionIgnoredInterval StartDateTime=\"2021-03-05 00:00:00\""
                      " StopDateTime=\"tomorrow\"/>"
                      "<DeviceTransformationDiameterCorrectionIgnoredInterval StartDateTime=\"2021-03-06 00:00:00\""
                      " StopDateTime=\"2021-03-07 00:00:00\"/>"
                      "</DeviceTransformationDiameterCorrection>"));
    // Of the two forced entries a single one is kept, with a correction of 0.0. The ignored
    // interval that starts on day 5 is dropped, and the one after it is still read.
    QCOMPARE(correction.forcedCorrectionIntervalStartDateTimes, (QList<QDateTime>{day(3)}));
    QCOMPARE(correction.forcedCorrectionIntervalCorrections, (QList<double>{0.0}));
    QCOMPARE(correction.ignoredIntervalStartDateTimes, (QList<QDateTime>{day(1), day(6)}));

    // Written back, the forced interval comes first.
    QStringList const lines = correction.stream().split('\n');
    QVERIFY(lines.at(1).startsWith("<DeviceTransformationDiameterCorrectionForcedInterval "));
    QVERIFY(lines.at(2).startsWith("<DeviceTransformationDiameterCorrectionIgnoredInterval "));
}

void TestDeviceTransformationEdits::correctionKeepsThresholdOverClear()
{
    DeviceTransformationDiameterCorrection correction;
    QVERIFY(parseText(correction, "<DeviceTransformationDiameterCorrection Threshold=\"0.3\"/>"));
    correction.addIgnoredInterval(day(1), day(2));
    correction.clear();
    // This text has no Threshold, so 0.3 can only come from the first parse. clear() drops the
    // intervals but leaves the threshold, and reading does not reset an absent attribute.
    QVERIFY(parseText(correction, "<DeviceTransformationDiameterCorrection Id=\"5\"/>"));
    QCOMPARE(correction.Threshold, 0.3);
    QVERIFY(correction.ignoredIntervalStartDateTimes.isEmpty());
}

void TestDeviceTransformationEdits::combineChannels()
{
    DeviceTransformationCombine combine;
    QCOMPARE(combine.addCombineChannel(deviceInput(1, 10)), 0);
    QCOMPARE(combine.addCombineChannel(deviceInput(2, 20)), 1);
    // The pointer is kept to follow this entry through the edits below. A position outside the
    // list gives null.
    DeviceTransformationChannelSelection *second = combine.combineChannel(1);
    QVERIFY(!combine.combineChannel(2));
    QVERIFY(!combine.combineChannel(-1));

    // The contents are copied into the existing object instead of a new one taking its place, so
    // pointers held elsewhere see the new values.
    QVERIFY(combine.setCombineChannel(1, deviceInput(3, 30)));
    QCOMPARE(combine.combineChannel(1), second); // the same object, overwritten
    QCOMPARE(second->ChannelDeviceChannelId, 30);
    QCOMPARE(combine.combineChannel(0)->ChannelDeviceChannelId, 10);
    QVERIFY(!combine.setCombineChannel(2, deviceInput(4, 40)));

    // Swapping an entry with itself counts as success and changes nothing.
    QVERIFY(combine.swapCombineChannels(1, 1));
    QCOMPARE(combine.combineChannel(1), second);
    QVERIFY(!combine.swapCombineChannels(0, 2));
    // The list entries trade places, not their contents. Swapping the contents would leave the
    // pointer at position 1 with the other input's data.
    QVERIFY(combine.swapCombineChannels(0, 1));
    QCOMPARE(combine.combineChannel(0), second); // the pointer follows its entry

    QVERIFY(!combine.removeCombineChannel(2));
    QVERIFY(!combine.removeCombineChannel(-1));
    QCOMPARE(combine.combineChannels.size(), 2);
    // After the swap, position 0 holds the input with channel 30, so channel 10 is the one left.
    QVERIFY(combine.removeCombineChannel(0));
    QCOMPARE(combine.combineChannel(0)->ChannelDeviceChannelId, 10);
}

void TestDeviceTransformationEdits::combineReadsInDocumentOrder()
{
    DeviceTransformationCombine combine;
    // The output channel comes before the inputs here, to show that the two kinds are kept apart
    // while the inputs keep their own order.
    QVERIFY(parseText(combine, "<DeviceTransformationCombine Id=\"3\">" + channel(3, 0, "out", "").trimmed()
                                   + selection("a", 1, 0, 1).trimmed() + selection("b", 2, 0, 2).trimmed()
                                   + "</DeviceTransformationCombine>"));
    QCOMPARE(combine.combineChannels.size(), 2);
    QCOMPARE(combine.combineChannel(0)->Name, QStringLiteral("a"));
    QCOMPARE(combine.channelCount(), 1);
    QStringList const lines = combine.stream().split('\n');
    // The inputs are written before the output channel, whatever order was read.
    QVERIFY(lines.at(1).contains("Name=\"a\""));
    QVERIFY(lines.at(2).contains("Name=\"b\""));
    QVERIFY(lines.at(3).startsWith("  <DeviceTransformationChannel "));

    combine.clear();
    // clear() empties the inputs and the outputs but keeps the record's identity, so Id is still
    // 3.
    QCOMPARE(combine.Id, 3);
    QVERIFY(combine.combineChannels.isEmpty());
    QCOMPARE(combine.channelCount(), 0);
}

void TestDeviceTransformationEdits::outputChannels()
{
    DeviceTransformationEquation equation;
    // The third channel carries 7 as its own id, so position and id differ and the lookups below
    // can tell which one is used.
    QVERIFY(parseText(equation, "<DeviceTransformationEquation>" + channel(1, 0, "a", "").trimmed()
                                    + channel(1, 1, "b", "").trimmed() + channel(1, 7, "c", "").trimmed()
                                    + "</DeviceTransformationEquation>"));
    // The ids handed out are the positions 0, 1 and 2; the 7 from the text does not appear among
    // them.
    QCOMPARE(equation.channelIds, (QList<int>{0, 1, 2}));
    QCOMPARE(equation.channelWithId(1)->Name, QStringLiteral("b"));
    QCOMPARE(equation.channel(1), equation.channelWithId(1));
    // The number is a position, not the channel's own id.
    QCOMPARE(equation.channelWithId(2)->Name, QStringLiteral("c"));
    QVERIFY(!equation.channelWithId(7));
    QVERIFY(!equation.channelWithId(3));
    QVERIFY(!equation.channel(3));
    QVERIFY(!equation.channel(-1));
    // The copy has the same contents but another address. channelId() looks for the object itself,
    // so an equal channel that is not held gives -1.
    DeviceTransformationChannel equal = *equation.channel(0);
    QCOMPARE(equation.channelId(&equal), -1);
    QCOMPARE(equation.channelId(equation.channel(2)), 2);
}

void TestDeviceTransformationEdits::clearDataEmptiesCachesOnly()
{
    DeviceTransformationEquation equation;
    QVERIFY(parseText(equation, "<DeviceTransformationEquation>" + channel(1, 0, "a", "mm").trimmed()
                                    + channel(1, 1, "b", "").trimmed() + "</DeviceTransformationEquation>"));
    // Both channels get samples, so clearing just the first one would be noticed.
    equation.channel(0)->addData({day(1), day(2)}, {1, 2});
    equation.channel(1)->addData({day(3)}, {3});
    equation.clearData();
    // The channels themselves and their settings stay; only the samples and the covered range go.
    QCOMPARE(equation.channelCount(), 2);
    QCOMPARE(equation.channel(0)->Unit, QStringLiteral("mm"));
    QVERIFY(equation.channel(0)->values.isEmpty());
    QVERIFY(!equation.channel(0)->coveredFromDateTime.isValid());
    QVERIFY(equation.channel(1)->dateTimes.isEmpty());
}

void TestDeviceTransformationEdits::decompressionHasNoChannels()
{
    DeviceTransformationPulseDecompression decompression;
    // The channel element is skipped without failing the parse, and a heater current that is not a
    // number reads as 0.
    QVERIFY(parseText(decompression, "<DeviceTransformationPulseDecompression HeaterCurrent=\"x\">"
                                         + channel(1, 0, "a", "").trimmed()
                                         + "</DeviceTransformationPulseDecompression>"));
    QCOMPARE(decompression.channelCount(), 0);
    QCOMPARE(decompression.HeaterCurrent, 0.0);
    // The record's own tag name does not contain the searched text, so a match could only come
    // from a written channel.
    QVERIFY(!decompression.stream().contains("DeviceTransformationChannel"));
}

void TestDeviceTransformationEdits::compressionSelectionKeepsOtherFields()
{
    DeviceTransformationPulseCompression compression;
    // These are set beforehand because the text does not mention them: reading a selection must
    // change only the attributes it finds.
    compression.T3.ChannelType = 1;
    compression.T3.ChannelDeviceTransformationId = 8;
    QVERIFY(parseText(compression, "<DeviceTransformationPulseCompression NumTemperatures=\"2\">"
                                   "<DeviceTransformationChannelSelection Name=\"t1\" ChannelDeviceId=\"5\"/>"
                                   "<DeviceTransformationChannelSelection Name=\"T3\" ChannelDeviceId=\"5\"/>"
                                   "</DeviceTransformationPulseCompression>"));
    // Selections are matched by exact name. The lower-case "t1" is not taken as T1, whose device
    // id stays at -1.
    QCOMPARE(compression.T1.ChannelDeviceId, -1);
    // T3 is read although NumTemperatures is 2, so the count does not limit which selections are
    // taken in.
    QCOMPARE(compression.T3.ChannelDeviceId, 5);
    QCOMPARE(compression.T3.ChannelType, 1);
    QCOMPARE(compression.T3.ChannelDeviceTransformationId, 8);
    // All four are written whatever NumTemperatures says.
    QVERIFY(compression.stream().contains("Name=\"T3\""));
}

// This macro defines main() as well, so the test is built as its own executable.
QTEST_GUILESS_MAIN(TestDeviceTransformationEdits)
#include "test_devicetransformationedits.moc"
