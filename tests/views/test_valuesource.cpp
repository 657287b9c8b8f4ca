/*
 * Checks how a cached series becomes a request and how it is read back, with neither window nor
 * service. Before every row init builds a small device, a transformation with one output and a
 * model; the tests fill their caches and wrap them in a ValueSource through the factory for the
 * kind. The source reports what it has cached, ValueRanges turns that and the wanted period into
 * query strings, and the source itself supplies the path and the other parameters. The strings are
 * compared literally, so the order of the parameters counts.
 */
#include "device.h"
#include "devicetransformationchannel.h"
#include "devicetransformationequation.h"
#include "setupmodel.h"
#include "valuesource.h"

#include <QtTest>

// The five kinds of cached series: what loading asks for, what a live tick
// asks for, what a request names, and what a redraw reads.
class TestValueSource : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void loadingRanges_data();
    void loadingRanges();
    void liveRanges_data();
    void liveRanges();
    void requestParameters_data();
    void requestParameters();
    void completeness_data();
    void completeness();
    void keysNameTheCache();
    void dataReadsTheSlice();

private:
    // The sources are made from raw pointers to these three objects, which therefore have to
    // outlive them.
    std::unique_ptr<Device> m_device;
    std::unique_ptr<DeviceTransformationEquation> m_transformation;
    std::unique_ptr<SetupModel> m_model;
};

namespace {
// Local time, as no zone is given. Text that does not fit the format yields an invalid date, which
// the tests would take for an empty cache.
QDateTime at(char const *text)
{
    return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// The count before adding serves as the new output's number, so the first output is channel 0.
void addOutput(DeviceTransformation *transformation)
{
    DeviceTransformationChannel output(transformation->Id, transformation->channelCount());
    transformation->channelIds.append(transformation->channelCount());
    transformation->channels.append(output);
}

// Two samples, one at each end of the cache.
void fill(DataContainer *cache, QDateTime const &from, QDateTime const &till)
{
    cache->addData({from, till}, {1.0, 2.0});
}
}

// Fresh objects for every data row: samples or a last-get time left by one row would change the
// strings expected in the next.
void TestValueSource::init()
{
    m_device = std::make_unique<Device>(12, 7);
    // The order of adding fixes the order of the rows in addData: first channel 5, then channel 7.
    m_device->addChannel(5);
    m_device->addChannel(7);
    m_transformation = std::make_unique<DeviceTransformationEquation>(401, 12, 3, 0);
    addOutput(m_transformation.get());
    m_model = std::make_unique<SetupModel>();
    // Model 3, parameter 4, derived variable 9 and optimizer variable 8 have different ids, so one
    // sent in place of another shows up in the expected strings.
    m_model->Id = 3;
    SetupModelSimulationParameter parameter;
    parameter.ParameterId = 4;
    m_model->simulation.parameters.add(parameter);
    SetupModelSimulationDerivedVariable derived;
    derived.DerivedVariableId = 9;
    m_model->simulation.derivedVariables.add(derived);
    SetupModelCalibrationOptimizerVariable variable;
    variable.Id = 8;
    m_model->calibration.optimizerVariables.add(variable);
}

void TestValueSource::loadingRanges_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QDateTime>("cachedFrom");
    QTest::addColumn<QDateTime>("cachedTill");
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("till");
    // One string per request, in the order they are to be made. In these strings from and till
    // carry the ends of the wanted range, while after and before carry the ends of the cache.
    QTest::addColumn<QStringList>("expected");

    int const device = ValueSource::DeviceChannel;
    int const derived = ValueSource::DeviceTransformationChannel;
    int const simulation = ValueSource::ModelSimulation;
    // An invalid start stands for a cache without samples.
    QDateTime const none;
    // Apart from the empty row, every row has samples at 10:00 and 12:00, so the rows differ only
    // in the kind and the wanted range.
    QDateTime const ten = at("2024-05-01 10:00:00");
    QDateTime const twelve = at("2024-05-01 12:00:00");

    QTest::newRow("empty cache asks for the whole range")
        << device << none << none << at("2024-05-01 00:00:00") << at("2024-05-02 00:00:00")
        << QStringList{"&from=2024-05-01+00:00:00&till=2024-05-02+00:00:00"};
    // The request starts at the cache's end less 30 s, 12:00:00 to 11:59:30, and not at the wanted
    // 12:30. That leaves no hole between 12:00 and 12:30.
    QTest::newRow("device after its cache re-reads the margin")
        << device << ten << twelve << at("2024-05-01 12:30:00") << at("2024-05-01 13:00:00")
        << QStringList{"&after=2024-05-01+11:59:30&till=2024-05-01+13:00:00"};
    // The same range as above, but without the margin: only the device kind goes back 30 s.
    QTest::newRow("derived channel after its cache")
        << derived << ten << twelve << at("2024-05-01 12:30:00") << at("2024-05-01 13:00:00")
        << QStringList{"&after=2024-05-01+12:00:00&till=2024-05-01+13:00:00"};
    // Only 08:00 to 09:00 is wanted, yet the request runs on to 10:00 so that the new samples join
    // the cache.
    QTest::newRow("before the cache, covering the gap")
        << device << ten << twelve << at("2024-05-01 08:00:00") << at("2024-05-01 09:00:00")
        << QStringList{"&from=2024-05-01+08:00:00&before=2024-05-01+10:00:00"};
    // The wanted range sticks out on both sides, so it takes two requests, and 10:00 to 11:59:30
    // is not fetched again.
    QTest::newRow("around a device cache: before, then after")
        << device << ten << twelve << at("2024-05-01 09:00:00") << at("2024-05-01 13:00:00")
        << QStringList{"&from=2024-05-01+09:00:00&before=2024-05-01+10:00:00",
                       "&after=2024-05-01+11:59:30&till=2024-05-01+13:00:00"};
    // A range that is wholly cached is still requested, unchanged.
    QTest::newRow("inside the cache")
        << derived << ten << twelve << at("2024-05-01 10:30:00") << at("2024-05-01 11:30:00")
        << QStringList{"&from=2024-05-01+10:30:00&till=2024-05-01+11:30:00"};
    // A start equal to the cache's start does not count as before it. There is no split, and the
    // cached two hours are asked for again.
    QTest::newRow("from the cache start to past its end")
        << derived << ten << twelve << ten << at("2024-05-01 13:00:00")
        << QStringList{"&from=2024-05-01+10:00:00&till=2024-05-01+13:00:00"};
    // A partial overlap is not cut down either: 10:00 to 11:00 is cached and still part of the
    // request.
    QTest::newRow("overlapping the start only")
        << derived << ten << twelve << at("2024-05-01 09:00:00") << at("2024-05-01 11:00:00")
        << QStringList{"&from=2024-05-01+09:00:00&till=2024-05-01+11:00:00"};
    QTest::newRow("overlapping the end only")
        << simulation << ten << twelve << at("2024-05-01 11:00:00") << at("2024-05-01 13:00:00")
        << QStringList{"&from=2024-05-01+11:00:00&till=2024-05-01+13:00:00"};
    // An end equal to the cache's start does count as before it, hence the closing before instead
    // of till.
    QTest::newRow("ending at the cache start")
        << simulation << ten << twelve << at("2024-05-01 09:00:00") << ten
        << QStringList{"&from=2024-05-01+09:00:00&before=2024-05-01+10:00:00"};
    // 11:59:30 is earlier than the last sample at 12:00:00 but equal to the end less the margin,
    // and equality counts as after the cache.
    QTest::newRow("starting at the device's adjusted end")
        << device << ten << twelve << at("2024-05-01 11:59:30") << at("2024-05-01 13:00:00")
        << QStringList{"&after=2024-05-01+11:59:30&till=2024-05-01+13:00:00"};
    // The same boundary without a margin: here it is 12:00:00 itself.
    QTest::newRow("starting at a derived cache's end")
        << derived << ten << twelve << twelve << at("2024-05-01 13:00:00")
        << QStringList{"&after=2024-05-01+12:00:00&till=2024-05-01+13:00:00"};
}

void TestValueSource::loadingRanges()
{
    QFETCH(int, kind);
    QFETCH(QDateTime, cachedFrom);
    QFETCH(QDateTime, cachedTill);
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, till);
    QFETCH(QStringList, expected);

    ValueSource source;
    if (kind == ValueSource::DeviceChannel) {
        // The device takes a row of values per channel: {1, 2} for channel 5 and {3, 4} for
        // channel 7. An invalid cachedFrom skips this and leaves the cache empty.
        if (cachedFrom.isValid())
            m_device->addData({cachedFrom, cachedTill}, {{1.0, 2.0}, {3.0, 4.0}});
        source = ValueSource::forDevice(m_device.get());
    } else if (kind == ValueSource::DeviceTransformationChannel) {
        if (cachedFrom.isValid())
            m_transformation->channel(0)->addData({cachedFrom, cachedTill}, {1.0, 2.0});
        source = ValueSource::forTransformationChannel(m_transformation.get(), m_transformation->channel(0));
    } else {
        // Reached by every kind other than the two above; in the table that is ModelSimulation.
        if (cachedFrom.isValid())
            fill(m_model->simulation.parameterWithId(4), cachedFrom, cachedTill);
        source = ValueSource::forSimulation(m_model.get(), QStringLiteral("parameter"), 4);
    }
    // In the empty row both sides are invalid dates: a source without samples has to report no
    // start.
    QCOMPARE(source.cachedFrom(), cachedFrom);
    // missing() is not told the kind. The device's 30 s are already taken off in
    // cachedTillForLoading(), which is why equal ranges give different strings for a device and a
    // derived channel.
    QCOMPARE(ValueRanges::missing(from, till, source.cachedFrom(), source.cachedTillForLoading()), expected);
}

// A live request has no upper end: it carries neither till nor before. With samples it continues
// after the cache, without them it starts at the period's start.
void TestValueSource::liveRanges_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("cached");
    QTest::addColumn<QString>("expected");

    // The cache ends at 12:00:00; less the device's 30 s that is 11:59:30.
    QTest::newRow("device re-reads its last 30 s") << int(ValueSource::DeviceChannel) << true
                                                    << QStringLiteral("&after=2024-05-01+11:59:30");
    QTest::newRow("derived channel from its end") << int(ValueSource::DeviceTransformationChannel) << true
                                                  << QStringLiteral("&after=2024-05-01+12:00:00");
    // The calibration's series follow the derived channel and have no margin.
    QTest::newRow("objective from its end") << int(ValueSource::ModelCalibrationObjectiveValue) << true
                                            << QStringLiteral("&after=2024-05-01+12:00:00");
    QTest::newRow("empty device from the start, no end") << int(ValueSource::DeviceChannel) << false
                                                         << QStringLiteral("&from=2024-05-01+00:00:00");
    QTest::newRow("empty optimizer variable") << int(ValueSource::ModelCalibrationOptimizerVariable) << false
                                              << QStringLiteral("&from=2024-05-01+00:00:00");
}

void TestValueSource::liveRanges()
{
    QFETCH(int, kind);
    QFETCH(bool, cached);
    QFETCH(QString, expected);

    QDateTime const ten = at("2024-05-01 10:00:00");
    QDateTime const twelve = at("2024-05-01 12:00:00");
    ValueSource source;
    switch (kind) {
    case ValueSource::DeviceChannel:
        if (cached)
            m_device->addData({ten, twelve}, {{1.0, 2.0}, {3.0, 4.0}});
        source = ValueSource::forDevice(m_device.get());
        break;
    case ValueSource::DeviceTransformationChannel:
        if (cached)
            m_transformation->channel(0)->addData({ten, twelve}, {1.0, 2.0});
        source = ValueSource::forTransformationChannel(m_transformation.get(), m_transformation->channel(0));
        break;
    case ValueSource::ModelCalibrationOptimizerVariable:
        if (cached)
            fill(m_model->calibration.optimizerVariableWithId(8), ten, twelve);
        source = ValueSource::forOptimizerVariable(m_model.get(), 8);
        break;
    // In the table only the objective's kind comes here.
    default:
        // The objective's series is a member of the calibration and needs no look-up by id, hence
        // the address.
        if (cached)
            fill(&m_model->calibration.objectiveValues, ten, twelve);
        source = ValueSource::forObjective(m_model.get());
        break;
    }
    // Midnight is the period's start and appears in the result only when nothing is cached.
    QCOMPARE(ValueRanges::live(at("2024-05-01 00:00:00"), source.cachedFrom(), source.cachedTillForLoading()),
             expected);
}

void TestValueSource::requestParameters_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<bool>("fetchedBefore");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<bool>("limit");

    // The source is made for channel 5, but neither the path nor the parameters name a channel:
    // the request is for the device.
    QTest::newRow("device, never a last-get") << "device" << true << "/Device/12" << "" << true;
    QTest::newRow("derived channel") << "derived" << false << "/DeviceTransformation/401" << "&channel=0" << true;
    // The last-get time is added after the parameters that name the series, with a plus sign for
    // the space between date and time.
    QTest::newRow("derived channel fetched before")
        << "derived" << true << "/DeviceTransformation/401" << "&channel=0&last_get=2024-05-01+12:00:05" << true;
    QTest::newRow("simulation quantity")
        << "parameter" << true << "/ModelSimulation/3"
        << "&quantity_type=parameter&quantity_id=4&last_get=2024-05-01+12:00:05" << true;
    // "a&b=c" becomes "a%26b%3Dc". Unencoded, the ampersand would end the value and start a second
    // parameter named b.
    QTest::newRow("quantity type from outside is encoded")
        << "hostile" << false << "/ModelSimulation/3" << "&quantity_type=a%26b%3Dc&quantity_id=4" << true;
    // The calibration's two kinds send no limit, unlike the three others.
    QTest::newRow("optimizer variable")
        << "optimizer" << true << "/ModelCalibration/3" << "&optimizer_variable_id=8&last_get=2024-05-01+12:00:05"
        << false;
    // The objective is named by the model's id in the path alone, so its parameters are empty
    // until there is a last-get time.
    QTest::newRow("objective") << "objective" << false << "/ModelCalibration/3" << "" << false;
    QTest::newRow("objective fetched before")
        << "objective" << true << "/ModelCalibration/3" << "&last_get=2024-05-01+12:00:05" << false;
}

void TestValueSource::requestParameters()
{
    QFETCH(QString, which);
    QFETCH(bool, fetchedBefore);
    QFETCH(QString, path);
    QFETCH(QString, parameters);
    QFETCH(bool, limit);

    // Five seconds past noon, a time found in no cache here, so a cache end sent by mistake would
    // be noticed.
    QDateTime const get = at("2024-05-01 12:00:05");
    ValueSource source;
    if (which == QLatin1String("device")) {
        source = ValueSource::forDevice(m_device.get(), 5);
    } else if (which == QLatin1String("derived")) {
        if (fetchedBefore)
            m_transformation->channel(0)->lastGetDateTime = get;
        source = ValueSource::forTransformationChannel(m_transformation.get(), m_transformation->channel(0));
    } else if (which == QLatin1String("parameter")) {
        // The table's only row for this branch has fetchedBefore set, so the time is set without
        // asking. The same goes for the optimizer variable.
        m_model->simulation.parameterWithId(4)->lastGetDateTime = get;
        source = ValueSource::forSimulation(m_model.get(), QStringLiteral("parameter"), 4);
    } else if (which == QLatin1String("hostile")) {
        source = ValueSource::forSimulation(m_model.get(), QStringLiteral("a&b=c"), 4);
    } else if (which == QLatin1String("optimizer")) {
        m_model->calibration.optimizerVariableWithId(8)->lastGetDateTime = get;
        source = ValueSource::forOptimizerVariable(m_model.get(), 8);
    } else {
        // With the flag false the time stays unset, and no last_get may appear in the parameters.
        if (fetchedBefore)
            m_model->calibration.objectiveValues.lastGetDateTime = get;
        source = ValueSource::forObjective(m_model.get());
    }
    QCOMPARE(source.resourcePath(), path);
    QCOMPARE(source.targetParameters(), parameters);
    QCOMPARE(source.sendsLimit(), limit);
}

// Being complete and having a cache are independent. Complete means the source names something
// that can be requested; it may be so without a series to read, as for a quantity the model lacks.
// The foreign output is the reverse: a series is there, but the source is not complete.
void TestValueSource::completeness_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<bool>("hasCache");

    QTest::newRow("device") << "device" << true << true;
    QTest::newRow("no device") << "no device" << false << false;
    QTest::newRow("derived output") << "derived" << true << true;
    QTest::newRow("output of another transformation") << "foreign output" << false << true;
    QTest::newRow("quantity without type") << "no type" << false << false;
    QTest::newRow("quantity id -1") << "no id" << false << false;
    // The word is given as "Parameter" with a capital. It matches no list of the model, so the
    // comparison is case-sensitive, yet any word that is not empty leaves the source complete.
    QTest::newRow("unknown type word: complete, empty cache") << "odd type" << true << false;
    // Id 4 exists in this model, but as a parameter and not as an algebraic variable: ids are
    // looked up within their type.
    QTest::newRow("quantity the model lacks") << "missing quantity" << true << false;
    QTest::newRow("derived variable") << "derived variable" << true << true;
    QTest::newRow("variable id -1") << "no variable" << false << false;
    QTest::newRow("variable the model lacks") << "missing variable" << true << false;
    QTest::newRow("objective without model") << "no model" << false << false;
}

void TestValueSource::completeness()
{
    QFETCH(QString, which);
    QFETCH(bool, complete);
    QFETCH(bool, hasCache);

    // A second transformation whose output is also channel 0, so the channel number alone cannot
    // tell it from the right one. It lives until the end of the test, as the source may point into
    // it.
    DeviceTransformationEquation other(402, 12, 3, 0);
    addOutput(&other);
    ValueSource source;
    if (which == QLatin1String("device"))
        source = ValueSource::forDevice(m_device.get());
    else if (which == QLatin1String("no device"))
        source = ValueSource::forDevice(nullptr);
    else if (which == QLatin1String("derived"))
        source = ValueSource::forTransformationChannel(m_transformation.get(), m_transformation->channel(0));
    else if (which == QLatin1String("foreign output"))
        source = ValueSource::forTransformationChannel(m_transformation.get(), other.channel(0));
    else if (which == QLatin1String("no type"))
        source = ValueSource::forSimulation(m_model.get(), QString(), 4);
    else if (which == QLatin1String("no id"))
        source = ValueSource::forSimulation(m_model.get(), QStringLiteral("parameter"), -1);
    else if (which == QLatin1String("odd type"))
        source = ValueSource::forSimulation(m_model.get(), QStringLiteral("Parameter"), 4);
    else if (which == QLatin1String("missing quantity"))
        source = ValueSource::forSimulation(m_model.get(), QStringLiteral("algebraic_variable"), 4);
    else if (which == QLatin1String("derived variable"))
        source = ValueSource::forSimulation(m_model.get(), QStringLiteral("derived_variable"), 9);
    else if (which == QLatin1String("no variable"))
        source = ValueSource::forOptimizerVariable(m_model.get(), -1);
    else if (which == QLatin1String("missing variable"))
        source = ValueSource::forOptimizerVariable(m_model.get(), 2);
    else
        source = ValueSource::forObjective(nullptr);
    QCOMPARE(source.isComplete(), complete);
    // For the device and the transformation kinds a pointer that is set counts as the cache;
    // container() is asked only for the model's kinds.
    bool const cache = source.kind == ValueSource::DeviceChannel || source.kind == ValueSource::DeviceTransformationChannel
        ? (source.device || source.deviceTransformationChannel)
        : source.container() != nullptr;
    QCOMPARE(cache, hasCache);
}

void TestValueSource::keysNameTheCache()
{
    // Every channel of a device shares its cache and so one live request.
    QCOMPARE(ValueSource::forDevice(m_device.get(), 5).key(), ValueSource::forDevice(m_device.get(), 7).key());
    // The ids are chosen to collide: 4 appears as parameter, derived variable and optimizer
    // variable. Some of these quantities are not in the model, so a key has to come from the names
    // alone, without a cached series.
    QStringList const keys = {
        ValueSource::forDevice(m_device.get()).key(),
        ValueSource::forTransformationChannel(m_transformation.get(), m_transformation->channel(0)).key(),
        ValueSource::forSimulation(m_model.get(), QStringLiteral("parameter"), 4).key(),
        ValueSource::forSimulation(m_model.get(), QStringLiteral("derived_variable"), 4).key(),
        ValueSource::forSimulation(m_model.get(), QStringLiteral("parameter"), 9).key(),
        ValueSource::forOptimizerVariable(m_model.get(), 8).key(),
        ValueSource::forOptimizerVariable(m_model.get(), 4).key(),
        ValueSource::forObjective(m_model.get()).key(),
    };
    // Compares each pair once, 28 for the eight keys.
    for (int i = 0; i < keys.size(); ++i)
        for (int j = i + 1; j < keys.size(); ++j)
            QVERIFY2(keys.at(i) != keys.at(j), qPrintable(keys.at(i)));
}

void TestValueSource::dataReadsTheSlice()
{
    // Four samples a minute apart, from 10:00 to 10:03. The second row of values is that of
    // channel 7, which is read below.
    QDateTime const t0 = at("2024-05-01 10:00:00");
    m_device->addData({t0, t0.addSecs(60), t0.addSecs(120), t0.addSecs(180)},
                      {{1.0, 2.0, 3.0, 4.0}, {10.0, 20.0, 30.0, 40.0}});
    QVector<QDateTime> stamps;
    QVector<double> seconds;
    QVector<double> values;
    // The window runs from 10:01:10 to 10:02:10. The last argument asks for the nearest sample on
    // either side as well, and the seconds must be those of the same samples, so they begin at
    // 10:01:00.
    ValueSource::forDevice(m_device.get(), 7)
        .data(t0.addSecs(70), t0.addSecs(130), &stamps, &seconds, &values, true);
    // 02:00 lies inside; 01:00 and 03:00 are its neighbours.
    QCOMPARE(values, (QVector<double>{20.0, 30.0, 40.0}));
    QCOMPARE(seconds.first(), double(t0.addSecs(60).toSecsSinceEpoch()));

    // Emptied before each call, so that what is checked comes from that call alone.
    values.clear();
    // The device has no channel 99, and nothing is to be written. Null is passed for the outputs
    // that are not wanted.
    ValueSource::forDevice(m_device.get(), 99).data(t0, t0.addSecs(180), nullptr, nullptr, &values, false);
    QVERIFY(values.isEmpty());

    // The two samples lie exactly on the ends of the window and both are returned without asking
    // for neighbours, so both ends are inclusive.
    fill(m_model->simulation.derivedVariableWithId(9), t0, t0.addSecs(60));
    values.clear();
    ValueSource::forSimulation(m_model.get(), QStringLiteral("derived_variable"), 9)
        .data(t0, t0.addSecs(60), nullptr, nullptr, &values, false);
    QCOMPARE(values, (QVector<double>{1.0, 2.0}));
}

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestValueSource)
#include "test_valuesource.moc"
