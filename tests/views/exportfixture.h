/*
 * Runs the main window's exports against a fake service that works out its value answers from the
 * period asked for. start() brings up the demo window, adds one handler per value resource and
 * then the setup model. Each handler asks stamps() which samples fall into the period and pairs
 * the k-th stamp with the k-th entry of deviceValues or seriesValues. reset() belongs between
 * start() and an export: it empties the caches, sets the period and puts the default answers back.
 * Afterwards the requests sent, the prompts shown and the files written can be read back through
 * the fixture.
 */
#pragma once

#include "demowindow.h"
#include "device.h"
#include "devicetransformation.h"
#include "devicetransformations.h"
#include "exporttestaccess.h"
#include "model.h"
#include "settingsdialog.h"
#include "setupmodel.h"

#include <QFile>

#include <ctime>

// The demo organisation's main window with fixed answers for the values the
// exports fetch: every value request is answered with two samples of its day,
// at 12:00:00 and 12:30:15, when they fall into the asked range. A setup
// model (950, of catalogue model 900) with one simulation parameter, two
// optimizer variables and objective values is added to the store.
struct ExportFixture
{
    // These Ids tie addModel(), the lookups in reset() and the tests together. The two optimizer
    // variables differ in what they point at: 31 stands for parameter 11, 32 for derived variable
    // 21.
    static constexpr int setupModelId = 950;
    static constexpr int parameterId = 11;
    static constexpr int derivedVariableId = 21;
    static constexpr int firstOptimizerVariableId = 31;
    static constexpr int secondOptimizerVariableId = 32;

    // Declared before exports and so destroyed after it, because exports keeps a reference to the
    // window held here.
    DemoWindow demo;
    std::unique_ptr<ExportTestAccess> exports;
    // Removed from disk with its contents when the fixture is destroyed, so a test has to read the
    // written files before that.
    QTemporaryDir folder;
    // Values of the three climate channels and of every other series.
    static QList<QStringList> defaultDeviceValues()
    {
        // The outer index is the sample, the inner one the channel. With both samples in the
        // period, 12:00:00 gives 2.5, 1000000 and 0.30000000000000004 for channels 1, 2 and 3. The
        // texts go into the reply exactly as written here, exponent and long fraction included.
        return {{"2.5", "1000000", "0.30000000000000004"}, {"-1.25", "0.000012", "1e20"}};
    }
    // A test may replace this before an export. It needs a row of three texts for every stamp a
    // request can return, at most two, since the handler reads it with at().
    QList<QStringList> deviceValues = defaultDeviceValues();
    // Indexed by the position among the returned stamps, not by the time of day: when 12:00:00
    // lies outside the period, 12:30:15 is answered with 12.3456789.
    QStringList seriesValues{"12.3456789", "7"};
    // Stamps left out of the fixed answers, by series kind.
    QString skipSecondSampleOf;

    // The text needs both date and time in this layout; anything else gives an invalid QDateTime.
    static QDateTime at(QString const &text) { return QDateTime::fromString(text, "yyyy-MM-dd hh:mm:ss"); }

    QList<QDateTime> stamps(FakeRequest const &r, QString const &kind) const
    {
        // Samples are made for the date of from alone. A request running past midnight gets none
        // for the following day, so the answers suit requests of at most one day.
        QDateTime const from = FakeService::queryDateTime(r.queryValue("from"));
        QDateTime const till = FakeService::queryDateTime(r.queryValue("till"));
        QList<QDateTime> out;
        int n = 0;
        for (QTime const time : {QTime(12, 0, 0), QTime(12, 30, 15)}) {
            QDateTime const stamp(from.date(), time);
            // Both limits are inclusive: a till of 12:30:15 still includes the second sample. n
            // counts the candidate times and not the accepted ones, so n == 1 means 12:30:15 even
            // when from has already cut off 12:00:00.
            if (stamp >= from && stamp <= till && !(n == 1 && kind == skipSecondSampleOf))
                out << stamp;
            ++n;
        }
        return out;
    }

    static QByteArray body(QByteArray const &xml)
    {
        // Just the XML handed in is compressed; the closing tag of the reply follows it as plain
        // text.
        return FakeService::prologue() + FakeService::compressedSection(xml) + "</QuorvaneReply>";
    }

    bool start()
    {
        // The zone has to be set before the window starts and before local times are made, so that
        // day limits do not depend on the machine. tzset() makes the C library take up the changed
        // variable.
        qputenv("TZ", "Europe/Amsterdam");
        tzset();
        if (!demo.start())
            return false;
        // Created here and not as a plain member because it needs the window, which is used only
        // once demo.start() has succeeded.
        exports = std::make_unique<ExportTestAccess>(*demo.window);
        FakeService &s = demo.service;
        // The handlers capture this, so the fixture must stay at its address once start() has run.
        s.on("GET", "Device/(\\d+)", [this](FakeRequest const &r, QRegularExpressionMatch const &m) {
            QByteArray xml = "<DeviceMeasurements Id=\"" + m.captured(1).toUtf8() + "\">";
            // The kind names passed to stamps() are the values skipSecondSampleOf is compared
            // with: device, transformation, simulation, objective, and variable followed by the
            // Id.
            QList<QDateTime> const times = stamps(r, "device");
            for (int k = 0; k < times.size(); ++k) {
                xml += "<DeviceMeasurement DateTime=\"" + FakeService::dateTimeText(times.at(k)).toUtf8() + "\">";
                // An empty text: the channel has no value at that stamp.
                for (int c = 0; c < 3; ++c)
                    if (!deviceValues.at(k).at(c).isEmpty())
                        xml += "<DeviceChannelValue Id=\"" + QByteArray::number(c + 1) + "\" Value=\""
                            + deviceValues.at(k).at(c).toUtf8() + "\"/>";
                // The stamp is sent even when all three channel texts are empty; the reply then
                // holds a measurement without channel values.
                xml += "</DeviceMeasurement>";
            }
            return FakeService::ok(body(xml + "</DeviceMeasurements>"));
        });
        // The transformation Id comes from the path and the channel from the query; both are
        // repeated in the container, which names the series the values belong to.
        s.on("GET", "DeviceTransformation/(\\d+)", [this](FakeRequest const &r, QRegularExpressionMatch const &m) {
            return FakeService::ok(body(series("DeviceTransformationChannelValues",
                                               "DeviceTransformationId=\"" + m.captured(1).toUtf8()
                                                   + "\" DeviceTransformationChannelId=\""
                                                   + r.queryValue("channel").toUtf8() + "\"",
                                               "DeviceTransformationChannelValue", stamps(r, "transformation"))));
        });
        s.on("GET", "ModelSimulation/(\\d+)", [this](FakeRequest const &r, QRegularExpressionMatch const &m) {
            return FakeService::ok(body(series("ModelSimulationValues",
                                               "SetupModelId=\"" + m.captured(1).toUtf8() + "\" ModelQuantityType=\""
                                                   + r.queryValue("quantity_type").toUtf8() + "\" ModelQuantityId=\""
                                                   + r.queryValue("quantity_id").toUtf8() + "\"",
                                               "ModelSimulationValue", stamps(r, "simulation"))));
        });
        // One resource answers two kinds of series: with optimizer_variable_id in the query it is
        // that variable's values, without it the objective values of the model.
        s.on("GET", "ModelCalibration/(\\d+)", [this](FakeRequest const &r, QRegularExpressionMatch const &m) {
            QByteArray const model = "SetupModelId=\"" + m.captured(1).toUtf8() + "\"";
            if (r.hasQuery("optimizer_variable_id")) {
                // The Id is part of the kind, so setting skipSecondSampleOf to variable31 drops
                // the second sample of variable 31 while 32 keeps both.
                QString const id = r.queryValue("optimizer_variable_id");
                return FakeService::ok(body(series("ModelCalibrationOptimizerVariableValues",
                                                   model + " OptimizerVariableId=\"" + id.toUtf8() + "\"",
                                                   "ModelCalibrationOptimizerVariableValue",
                                                   stamps(r, "variable" + id))));
            }
            return FakeService::ok(body(series("ModelCalibrationObjectiveValues", model,
                                               "ModelCalibrationObjectiveValue", stamps(r, "objective"))));
        });
        // Comes last because it writes into the store of the started window.
        addModel();
        return true;
    }

    QByteArray series(QByteArray const &container, QByteArray const &ids, QByteArray const &element,
                      QList<QDateTime> const &times) const
    {
        // With no stamps the container goes out empty, so a day without samples still gets a
        // well-formed answer. The fetch time is fixed, which keeps the replies equal from run to
        // run.
        QByteArray xml = "<" + container + " " + ids + " GetDateTime=\"2026-06-20 00:00:00\">";
        for (int k = 0; k < times.size(); ++k)
            xml += "<" + element + " DateTime=\"" + FakeService::dateTimeText(times.at(k)).toUtf8() + "\" Value=\""
                + seriesValues.at(k).toUtf8() + "\"/>";
        return xml + "</" + container + ">";
    }

    void addModel()
    {
        // The catalogue model carries the names and units, while the setup model refers to its
        // entries by Id. Both are needed for an export to find what a series is called.
        SettingsDialog *store = demo.access->store();
        Model model;
        model.Id = 900;
        model.Name = "Tomato growth";
        ModelParameter parameter;
        parameter.Id = parameterId;
        parameter.Name = "Leaf area";
        parameter.Unit = "m2";
        model.parameters.add(parameter);
        ModelDerivedVariable derived;
        derived.Id = derivedVariableId;
        derived.Name = "Fruit load";
        // One variable without a unit beside one with m2, so both cases can occur in an export.
        derived.Unit = "";
        model.derivedVariables.add(derived);
        store->models.add(model);
        SetupModel setupModel;
        setupModel.Id = setupModelId;
        setupModel.SetupId = 1;
        setupModel.ModelId = 900;
        setupModel.Name = "Tomatoes";
        SetupModelSimulationParameter simulated;
        simulated.ParameterId = parameterId;
        setupModel.simulation.parameters.add(simulated);
        SetupModelCalibrationOptimizerVariable first;
        first.Id = firstOptimizerVariableId;
        // VariableType decides where VariableId is looked up: 0 goes with the model's parameter
        // here, 1 with its derived variable below.
        first.VariableType = 0;
        first.VariableId = parameterId;
        setupModel.calibration.optimizerVariables.add(first);
        SetupModelCalibrationOptimizerVariable second;
        second.Id = secondOptimizerVariableId;
        second.VariableType = 1;
        second.VariableId = derivedVariableId;
        setupModel.calibration.optimizerVariables.add(second);
        store->setupModels.add(setupModel);
    }

    // Looked up by Id at each call, so a result is null when start() has not added the model.
    SetupModel *setupModel() { return demo.access->store()->setupModels.setupModelWithId(setupModelId); }
    Device *device(int id = DemoOrganisation::climateDeviceId) { return demo.access->store()->devices.deviceWithId(id); }
    DeviceTransformation *transformation(int id) { return demo.access->store()->deviceTransformations.deviceTransformationWithId(id); }

    // Empties every cache the exports fill and sets the period.
    void reset(QString const &from, QString const &till)
    {
        SettingsDialog *store = demo.access->store();
        store->devices.clearData();
        for (int i = 0; i < store->deviceTransformations.size(); ++i) {
            DeviceTransformation *t = store->deviceTransformations.deviceTransformation(i);
            // A null transformation ends the loop through its condition before channelCount() is
            // read.
            for (int c = 0; t && c < t->channelCount(); ++c) {
                t->channel(c)->clearData(QDateTime(), QDateTime());
                // The time of the last fetch is cleared along with the values, so nothing of an
                // earlier export is left in the channel.
                t->channel(c)->lastGetDateTime = QDateTime();
            }
        }
        SetupModel *m = setupModel();
        // The four series share the base type DataContainer and so can be cleared in one loop. The
        // lookups are used unchecked: start() must have succeeded before.
        for (DataContainer *c : QList<DataContainer *>{m->simulation.parameterWithId(parameterId),
                                                        m->calibration.optimizerVariableWithId(firstOptimizerVariableId),
                                                        m->calibration.optimizerVariableWithId(secondOptimizerVariableId),
                                                        &m->calibration.objectiveValues}) {
            c->clearData(QDateTime(), QDateTime());
            c->lastGetDateTime = QDateTime();
        }
        demo.access->from() = at(from);
        demo.access->till() = at(till);
        demo.access->live() = false;
        // Requests logged and faults set for an earlier export are dropped, so a test counts from
        // zero.
        demo.service.clearRequests();
        demo.service.clearFaults();
        // Undoes what a test changed in the answers. seriesValues is not among the things put
        // back, so a test that replaces it keeps its values over a reset().
        skipSecondSampleOf.clear();
        deviceValues = defaultDeviceValues();
        exports->requestTimer().start();
        // QTemporaryDir gives its path without a trailing slash, so one is added.
        exports->exportPath() = folder.path() + "/";
    }

    // The value requests the exports sent, in order.
    // The value requests of exports: a shown dashboard loads its tiles with
    // requests limited to the window's width, which exports never are.
    QList<FakeRequest> valueRequests() const
    {
        QList<FakeRequest> chunks;
        for (FakeRequest const &r :
             demo.service.requestsTo("(Device|DeviceTransformation|ModelSimulation|ModelCalibration)/\\d+"))
            if (!r.rawQuery.contains(QLatin1String("limit=")))
                chunks.append(r);
        return chunks;
    }

    // Take this count before an action and pass it to shownSince() afterwards. With 2 prompts
    // before and 3 after, mid(2) returns the one the action caused.
    int shownCount() const { return demo.script.shown().size(); }
    QList<Prompt::Shown> shownSince(int count) const { return demo.script.shown().mid(count); }

    static QString read(QString const &path)
    {
        QFile file(path);
        // The marker text tells a file that cannot be opened from an existing empty one, which
        // reads as an empty string.
        if (!file.open(QIODevice::ReadOnly))
            return "<missing>";
        return QString::fromUtf8(file.readAll());
    }
};
