#include "demoorganisation.h"

#include "fakeservice.h"

#include <QLocale>
#include <QRegularExpression>
#include <QtMath>

namespace {

using Attributes = QList<QPair<QString, QString>>;

QString element(QString const &name, Attributes const &attributes, QString const &children = {})
{
    QString text = QLatin1Char('<') + name;
    for (auto const &a : attributes)
        text += QLatin1Char(' ') + a.first + QStringLiteral("=\"") + FakeService::escape(a.second) + QLatin1Char('"');
    return text + QLatin1Char('>') + children + QStringLiteral("</") + name + QLatin1Char('>');
}

QString n(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

QString n(int v)
{
    return QString::number(v);
}

struct ChannelDef
{
    int id;
    int deviceTypeId;
    QString name;
    QString unit;
};

// Device types and their channels: ids are shared by every device of a type.
QList<ChannelDef> const &channelDefs()
{
    static QList<ChannelDef> const defs = {
        {1, 1, QStringLiteral("Temperature"), QStringLiteral("°C")},
        {2, 1, QStringLiteral("Relative humidity"), QStringLiteral("%")},
        {3, 1, QStringLiteral("CO2"), QStringLiteral("ppm")},
        {4, 2, QStringLiteral("Sap flow"), QStringLiteral("g/h")},
        {5, 3, QStringLiteral("Stem diameter"), QStringLiteral("mm")},
        {6, 4, QStringLiteral("Radiation"), QStringLiteral("W/m2")},
        {7, 5, QStringLiteral("Battery"), QStringLiteral("V")},
        {8, 6, QStringLiteral("Battery"), QStringLiteral("V")},
        {9, 6, QStringLiteral("Signal strength"), QStringLiteral("dBm")},
        {10, 7, QStringLiteral("Air temperature"), QStringLiteral("°C")},
        {11, 7, QStringLiteral("Wind speed"), QStringLiteral("m/s")},
        {12, 7, QStringLiteral("Rain"), QStringLiteral("mm")},
    };
    return defs;
}

struct DeviceDef
{
    int id;
    int typeId;
    QString serial;
    QString name;
    int setupId;
};

QList<DeviceDef> const &deviceDefs()
{
    static QList<DeviceDef> const defs = {
        {101, 1, QStringLiteral("CL-1001"), QStringLiteral("Climate bay 1"), 1},
        {102, 1, QStringLiteral("CL-1002"), QStringLiteral("Climate bay 2"), 1},
        {103, 1, QStringLiteral("CL-1003"), QStringLiteral("Climate orchard row 1"), 2},
        {104, 1, QStringLiteral("CL-1004"), QStringLiteral("Climate orchard row 4"), 2},
        {105, 2, QStringLiteral("SF-2001"), QStringLiteral("Sap flow tomato 1"), 1},
        {106, 2, QStringLiteral("SF-2002"), QStringLiteral("Sap flow apple 1"), 2},
        {107, 3, QStringLiteral("DE-3001"), QStringLiteral("Dendrometer tomato 2"), 1},
        {108, 3, QStringLiteral("DE-3002"), QStringLiteral("Dendrometer apple 2"), 2},
        {109, 4, QStringLiteral("LI-4001"), QStringLiteral("Radiation roof"), 1},
        {110, 7, QStringLiteral("WS-7001"), QStringLiteral("Weather station"), 2},
        {111, 5, QStringLiteral("GW-5001"), QStringLiteral("Gateway greenhouse"), 1},
        {112, 6, QStringLiteral("ND-6001"), QStringLiteral("Node bay 1"), 1},
        {113, 6, QStringLiteral("ND-6002"), QStringLiteral("Node bay 2"), 1},
    };
    return defs;
}

constexpr int combinedDeviceId = 114;
constexpr qint64 stepSeconds = 300;

// A small deterministic noise in [-1, 1] from a device, channel and slot.
double noise(int deviceId, int channelId, qint64 slot)
{
    quint64 x = quint64(slot) * 0x9E3779B97F4A7C15ull ^ (quint64(deviceId) << 32) ^ quint64(channelId) * 0xBF58476D1CE4E5B9ull;
    x ^= x >> 31;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 29;
    return double(x % 20001) / 10000.0 - 1.0;
}

QString stamp(QDateTime const &dt)
{
    return FakeService::dateTimeText(dt);
}

QDateTime firstSlotAtOrAfter(QDateTime const &dt)
{
    qint64 const s = dt.toSecsSinceEpoch();
    qint64 const slot = (s + stepSeconds - 1) / stepSeconds;
    return QDateTime::fromSecsSinceEpoch(slot * stepSeconds);
}

// The span the query asks for, with a day back from now when it names none.
void queryRange(FakeRequest const &r, QDateTime const &now, QDateTime *from, QDateTime *till)
{
    *till = now;
    *from = now.addDays(-1);
    if (r.hasQuery(QStringLiteral("from")))
        *from = FakeService::queryDateTime(r.queryValue(QStringLiteral("from")));
    if (r.hasQuery(QStringLiteral("after")))
        *from = FakeService::queryDateTime(r.queryValue(QStringLiteral("after"))).addSecs(1);
    if (r.hasQuery(QStringLiteral("till")))
        *till = FakeService::queryDateTime(r.queryValue(QStringLiteral("till")));
    if (r.hasQuery(QStringLiteral("before")))
        *till = FakeService::queryDateTime(r.queryValue(QStringLiteral("before"))).addSecs(-1);
    if (r.hasQuery(QStringLiteral("after")) && !r.hasQuery(QStringLiteral("till")) && !r.hasQuery(QStringLiteral("before")))
        *till = now;
    if (!from->isValid())
        *from = now.addDays(-1);
    if (!till->isValid() || *till > now)
        *till = now;
}

// Every k-th stamp so a chunk holds about twice the plot's width.
int thinning(FakeRequest const &r, qint64 count)
{
    bool ok = false;
    int const limit = r.queryValue(QStringLiteral("limit")).toInt(&ok);
    if (!ok || limit <= 0 || count <= 2 * limit)
        return 1;
    return int((count + 2 * limit - 1) / (2 * limit));
}

QByteArray valuesBody(FakeRequest const &r, QByteArray const &xml)
{
    bool const compressed = r.queryValue(QStringLiteral("compression")) == QLatin1String("1");
    return FakeService::prologue() + (compressed ? FakeService::compressedSection(xml) : xml) + "</QuorvaneReply>";
}

QList<int> channelsOfType(int typeId)
{
    QList<int> ids;
    for (ChannelDef const &c : channelDefs()) {
        if (c.deviceTypeId == typeId)
            ids << c.id;
    }
    return ids;
}

DeviceDef const *deviceDef(int id)
{
    for (DeviceDef const &d : deviceDefs()) {
        if (d.id == id)
            return &d;
    }
    return nullptr;
}

struct TransformationDef
{
    int id;
    int deviceId;
    int kind;
    QString element;
    QString name;
    int inputChannelId;
    QString outputName;
    QString outputUnit;
    QString extra;  // the kind's own attributes, ready written
};

QList<TransformationDef> const &transformationDefs()
{
    static QList<TransformationDef> const defs = {
        {401, 101, 0, QStringLiteral("DeviceTransformationAverage"), QStringLiteral("Daily mean temperature"), 1,
         QStringLiteral("Mean temperature"), QStringLiteral("°C"), QStringLiteral(" TimeWindowSize=\"1\" TimeWindowUnit=\"d\"")},
        {402, 105, 1, QStringLiteral("DeviceTransformationMovingAverage"), QStringLiteral("Smoothed sap flow"), 4,
         QStringLiteral("Sap flow, 1 h mean"), QStringLiteral("g/h"), QStringLiteral(" TimeWindowSize=\"1\" TimeWindowUnit=\"h\"")},
        {403, 102, 3, QStringLiteral("DeviceTransformationEquation"), QStringLiteral("Temperature in Fahrenheit"), 1,
         QStringLiteral("Temperature (F)"), QStringLiteral("F"), QStringLiteral(" Equation=\"x * 1.8 + 32\"")},
        {404, 110, 5, QStringLiteral("DeviceTransformationCumulate"), QStringLiteral("Rain since start"), 12,
         QStringLiteral("Cumulative rain"), QStringLiteral("mm"), QStringLiteral(" TimeWindowSize=\"1\" TimeWindowUnit=\"d\"")},
        {405, 107, 7, QStringLiteral("DeviceTransformationMaximum"), QStringLiteral("Daily maximum diameter"), 5,
         QStringLiteral("Maximum diameter"), QStringLiteral("mm"), QStringLiteral(" TimeWindowSize=\"1\" TimeWindowUnit=\"d\"")},
    };
    return defs;
}

TransformationDef const *transformationDef(int id)
{
    for (TransformationDef const &t : transformationDefs()) {
        if (t.id == id)
            return &t;
    }
    return nullptr;
}

double transformationValue(TransformationDef const &t, QDateTime const &dt)
{
    double const x = DemoOrganisation::valueAt(t.deviceId, t.inputChannelId, dt);
    switch (t.kind) {
    case 3:
        return x * 1.8 + 32;
    case 5: {
        // Rain summed since midnight, a shape that only grows during a day.
        QDateTime const midnight(dt.date(), QTime(0, 0));
        return double(midnight.secsTo(dt)) / 3600.0 * 0.05;
    }
    default: {
        double sum = 0;
        for (int k = 0; k < 12; ++k)
            sum += DemoOrganisation::valueAt(t.deviceId, t.inputChannelId, dt.addSecs(-k * stepSeconds));
        return sum / 12.0;
    }
    }
}

// The plant models: a small catalogue and one running model per setup. The
// simulated series are functions of the time stamp, like the measurements.
struct SetupModelDef
{
    int id;
    int setupId;
    int modelId;
    QString name;
    QString description;
    QString start;
    QList<QPair<int, double>> parameters;        // catalogue id, value
    QList<QPair<int, double>> derivedVariables;  // catalogue id, initial value
};

QList<SetupModelDef> const &setupModelDefs()
{
    static QList<SetupModelDef> const defs = {
        {DemoOrganisation::greenhouseSetupModelId, 1, 1, QStringLiteral("Tomato water balance"),
         QStringLiteral("Stem water of tomato 2 from its sap flow."), QStringLiteral("2025-01-02 00:00:00"),
         {{11, 0.85}, {12, 1.4}}, {{31, 11.8}}},
        {DemoOrganisation::orchardSetupModelId, 2, 2, QStringLiteral("Apple photosynthesis"),
         QStringLiteral("Light use of the apple rows."), QStringLiteral("2025-03-01 00:00:00"), {{13, 0.045}}, {{32, 0}}},
    };
    return defs;
}

SetupModelDef const *setupModelDef(int id)
{
    for (SetupModelDef const &m : setupModelDefs()) {
        if (m.id == id)
            return &m;
    }
    return nullptr;
}

void addModels(FakeOrganisation &o)
{
    auto variable = [](char const *kind, int id, int modelId, QString const &name, char const *extra, double value,
                       QString const &unit) {
        Attributes attributes = {{QStringLiteral("Id"), n(id)}, {QStringLiteral("ModelId"), n(modelId)}, {QStringLiteral("Name"), name}};
        if (extra)
            attributes.append({QLatin1String(extra), n(value)});
        attributes.append({QStringLiteral("Unit"), unit});
        return QStringLiteral("    ") + element(QLatin1String(kind), attributes) + QLatin1Char('\n');
    };
    auto wrapped = [](char const *wrapper, QString const &records) {
        return QStringLiteral("  <") + QLatin1String(wrapper) + QStringLiteral(">\n") + records + QStringLiteral("  </")
            + QLatin1String(wrapper) + QStringLiteral(">\n");
    };
    o.add(QStringLiteral("Models"),
          element(QStringLiteral("Model"),
                  {{QStringLiteral("Id"), QStringLiteral("1")}, {QStringLiteral("Name"), QStringLiteral("Stem water balance")},
                   {QStringLiteral("Version"), QStringLiteral("2")},
                   {QStringLiteral("Description"), QStringLiteral("Stem diameter from sap flow and transpiration.")}},
                  QStringLiteral("\n")
                      + wrapped("ModelIndependentVariables",
                                variable("ModelIndependentVariable", 1, 1, QStringLiteral("Time"), nullptr, 0, QStringLiteral("h")))
                      + wrapped("ModelParameters",
                                variable("ModelParameter", 11, 1, QStringLiteral("Hydraulic capacitance"), "DefaultValue", 0.8,
                                         QStringLiteral("g/mm"))
                                    + variable("ModelParameter", 12, 1, QStringLiteral("Root conductance"), "DefaultValue", 1.5,
                                               QStringLiteral("g/h")))
                      + wrapped("ModelDataVariables",
                                variable("ModelDataVariable", 41, 1, QStringLiteral("Sap flow"), nullptr, 0, QStringLiteral("g/h")))
                      + wrapped("ModelAlgebraicVariables",
                                variable("ModelAlgebraicVariable", 21, 1, QStringLiteral("Transpiration"), nullptr, 0,
                                         QStringLiteral("g/h")))
                      + wrapped("ModelDerivedVariables",
                                variable("ModelDerivedVariable", 31, 1, QStringLiteral("Stem diameter"), "DefaultInitialValue", 12,
                                         QStringLiteral("mm")))));
    o.add(QStringLiteral("Models"),
          element(QStringLiteral("Model"),
                  {{QStringLiteral("Id"), QStringLiteral("2")}, {QStringLiteral("Name"), QStringLiteral("Leaf photosynthesis")},
                   {QStringLiteral("Version"), QStringLiteral("1")},
                   {QStringLiteral("Description"), QStringLiteral("Assimilation and biomass from radiation.")}},
                  QStringLiteral("\n")
                      + wrapped("ModelIndependentVariables",
                                variable("ModelIndependentVariable", 2, 2, QStringLiteral("Time"), nullptr, 0, QStringLiteral("h")))
                      + wrapped("ModelParameters",
                                variable("ModelParameter", 13, 2, QStringLiteral("Light use efficiency"), "DefaultValue", 0.05,
                                         QStringLiteral("g/MJ")))
                      + wrapped("ModelDataVariables",
                                variable("ModelDataVariable", 42, 2, QStringLiteral("Radiation"), nullptr, 0, QStringLiteral("W/m2")))
                      + wrapped("ModelAlgebraicVariables",
                                variable("ModelAlgebraicVariable", 22, 2, QStringLiteral("Gross assimilation"), nullptr, 0,
                                         QStringLiteral("g/h")))
                      + wrapped("ModelDerivedVariables",
                                variable("ModelDerivedVariable", 32, 2, QStringLiteral("Biomass"), "DefaultInitialValue", 0,
                                         QStringLiteral("g")))));

    for (SetupModelDef const &m : setupModelDefs()) {
        QString parameters;
        for (auto const &p : m.parameters)
            parameters += QStringLiteral("      ")
                + element(QStringLiteral("SetupModelSimulationParameter"),
                          {{QStringLiteral("SetupModelId"), n(m.id)}, {QStringLiteral("ParameterId"), n(p.first)},
                           {QStringLiteral("Value"), n(p.second)}})
                + QLatin1Char('\n');
        QString derived;
        for (auto const &d : m.derivedVariables)
            derived += QStringLiteral("      ")
                + element(QStringLiteral("SetupModelSimulationDerivedVariable"),
                          {{QStringLiteral("SetupModelId"), n(m.id)}, {QStringLiteral("DerivedVariableId"), n(d.first)},
                           {QStringLiteral("InitialValue"), n(d.second)}})
                + QLatin1Char('\n');
        // The data input: the sap flow of tomato 2, the roof radiation.
        QString const data = QStringLiteral("      ")
            + element(QStringLiteral("SetupModelSimulationDataVariable"),
                      {{QStringLiteral("SetupModelId"), n(m.id)}, {QStringLiteral("DataVariableId"), n(m.modelId == 1 ? 41 : 42)},
                       {QStringLiteral("DeviceId"), n(m.modelId == 1 ? 105 : 109)}, {QStringLiteral("Type"), QStringLiteral("0")},
                       {QStringLiteral("DeviceChannelId"), n(m.modelId == 1 ? 4 : 6)},
                       {QStringLiteral("DeviceTransformationId"), QStringLiteral("-1")},
                       {QStringLiteral("DeviceTransformationChannelId"), QStringLiteral("-1")}})
            + QLatin1Char('\n');
        auto inner = [](char const *wrapper, QString const &records) {
            return QStringLiteral("    <") + QLatin1String(wrapper) + QStringLiteral(">\n") + records + QStringLiteral("    </")
                + QLatin1String(wrapper) + QStringLiteral(">\n");
        };
        QString const simulation = QStringLiteral("  ")
            + element(QStringLiteral("SetupModelSimulation"),
                      {{QStringLiteral("SetupModelId"), n(m.id)}, {QStringLiteral("OutputInterval"), QStringLiteral("0.25")},
                       {QStringLiteral("Solver"), QStringLiteral("4")}, {QStringLiteral("AlgebraicStepSize"), QStringLiteral("0.1")},
                       {QStringLiteral("EulerStepSize"), QStringLiteral("0.1")},
                       {QStringLiteral("FourthOrderFixedStepSize"), QStringLiteral("0.1")},
                       {QStringLiteral("FourthOrderVariableAccuracy"), QStringLiteral("1e-06")},
                       {QStringLiteral("FourthOrderVariableMaxStepSize"), QStringLiteral("0.01")},
                       {QStringLiteral("CvodeRelativeAccuracy"), QStringLiteral("1e-06")},
                       {QStringLiteral("CvodeAbsoluteAccuracy"), QStringLiteral("1e-12")},
                       {QStringLiteral("CvodeStiffProblem"), QStringLiteral("0")}, {QStringLiteral("CvodeFixStepSize"), QStringLiteral("0")},
                       {QStringLiteral("CvodeStepSize"), QStringLiteral("0.1")}},
                      QStringLiteral("\n") + inner("SetupModelSimulationParameters", parameters)
                          + inner("SetupModelSimulationDerivedVariables", derived)
                          + inner("SetupModelSimulationDataVariables", data) + QStringLiteral("  "))
            + QLatin1Char('\n');
        QString const calibration = QStringLiteral("  ")
            + element(QStringLiteral("SetupModelCalibration"),
                      {{QStringLiteral("SetupModelId"), n(m.id)}, {QStringLiteral("StartHour"), QStringLiteral("0")},
                       {QStringLiteral("Period"), QStringLiteral("1")}, {QStringLiteral("WindowSize"), QStringLiteral("2")}},
                      QStringLiteral("\n    <SetupModelCalibrationOptimizerVariables>\n    </SetupModelCalibrationOptimizerVariables>\n"
                                     "    <SetupModelCalibrationObjectiveVariables>\n    </SetupModelCalibrationObjectiveVariables>\n  "))
            + QLatin1Char('\n');
        o.add(QStringLiteral("SetupModels"),
              element(QStringLiteral("SetupModel"),
                      {{QStringLiteral("Id"), n(m.id)}, {QStringLiteral("SetupId"), n(m.setupId)}, {QStringLiteral("ModelId"), n(m.modelId)},
                       {QStringLiteral("Name"), m.name}, {QStringLiteral("Description"), m.description},
                       {QStringLiteral("StartDateTime"), m.start}, {QStringLiteral("StopDateTime"), QString()},
                       {QStringLiteral("CalculateSimulation"), QStringLiteral("1")},
                       {QStringLiteral("CalculateCalibration"), QStringLiteral("0")}},
                      QStringLiteral("\n") + simulation + calibration),
              {m.setupId});
    }
}

void addRecords(FakeService &s, QString const &me)
{
    FakeOrganisation &o = s.organisation;
    addModels(o);
    o.add(QStringLiteral("Users"), element(QStringLiteral("User"),
                                            {{QStringLiteral("Id"), QStringLiteral("1")},
                                             {QStringLiteral("Username"), me},
                                             {QStringLiteral("FirstName"), QStringLiteral("Dana")},
                                             {QStringLiteral("LastName"), QStringLiteral("Demo")},
                                             {QStringLiteral("Email"), s.users.value(0).email},
                                             {QStringLiteral("Admin"), QStringLiteral("1")},
                                             {QStringLiteral("Hidden"), QStringLiteral("0")},
                                             {QStringLiteral("Analytics"), QStringLiteral("1")}}));
    o.add(QStringLiteral("Users"), element(QStringLiteral("User"),
                                            {{QStringLiteral("Id"), QStringLiteral("2")},
                                             {QStringLiteral("Username"), QStringLiteral("grower")},
                                             {QStringLiteral("FirstName"), QStringLiteral("Gerrit")},
                                             {QStringLiteral("LastName"), QStringLiteral("Grower")},
                                             {QStringLiteral("Email"), QStringLiteral("grower@quorvane.example")},
                                             {QStringLiteral("Admin"), QStringLiteral("0")},
                                             {QStringLiteral("Hidden"), QStringLiteral("0")},
                                             {QStringLiteral("Analytics"), QStringLiteral("1")}}));

    QStringList const types = {QStringLiteral("DeviceCategories"), QStringLiteral("DeviceTypes"), QStringLiteral("Devices"),
                               QStringLiteral("Device"), QStringLiteral("PlantTypes"), QStringLiteral("Plants"),
                               QStringLiteral("Setups"), QStringLiteral("Setup"), QStringLiteral("DataMappings"),
                               QStringLiteral("ParticleDevices"), QStringLiteral("Integrations")};
    for (int i = 0; i < types.size(); ++i) {
        o.add(QStringLiteral("PermissionTypes"),
              element(QStringLiteral("PermissionType"), {{QStringLiteral("Id"), n(i + 1)}, {QStringLiteral("Name"), types.at(i)}}));
        // The demo user may do everything, the grower may look.
        for (int user = 1; user <= 2; ++user) {
            QString const all = user == 1 ? QStringLiteral("1") : QStringLiteral("0");
            o.add(QStringLiteral("Permissions"),
                  element(QStringLiteral("Permission"),
                          {{QStringLiteral("Id"), n(user * 100 + i + 1)}, {QStringLiteral("UserId"), n(user)},
                           {QStringLiteral("PermissionTypeId"), n(i + 1)}, {QStringLiteral("ScopeId"), QStringLiteral("0")},
                           {QStringLiteral("ReadAccess"), QStringLiteral("1")}, {QStringLiteral("WriteAccess"), all},
                           {QStringLiteral("AddAccess"), all}, {QStringLiteral("RemoveAccess"), all}}));
        }
    }

    o.add(QStringLiteral("ChannelDataTypes"),
          element(QStringLiteral("ChannelDataType"), {{QStringLiteral("Id"), QStringLiteral("1")}, {QStringLiteral("Name"), QStringLiteral("Float")}}));
    o.add(QStringLiteral("ChannelDataTypes"),
          element(QStringLiteral("ChannelDataType"), {{QStringLiteral("Id"), QStringLiteral("2")}, {QStringLiteral("Name"), QStringLiteral("Integer")}}));

    QList<QPair<int, QString>> const kinds = {{0, QStringLiteral("Average")}, {1, QStringLiteral("Moving average")},
                                              {3, QStringLiteral("Equation")}, {5, QStringLiteral("Cumulate")},
                                              {7, QStringLiteral("Maximum")}};
    for (auto const &k : kinds) {
        o.add(QStringLiteral("DeviceTransformationTypes"),
              element(QStringLiteral("DeviceTransformationType"),
                      {{QStringLiteral("Id"), n(k.first)}, {QStringLiteral("Name"), k.second},
                       {QStringLiteral("NumChannels"), QStringLiteral("1")},
                       {QStringLiteral("Description"), k.second + QStringLiteral(" of one input channel.")}}));
    }

    struct Category { int id; QString name; bool gateway; bool node; };
    for (Category const &c : {Category{1, QStringLiteral("Sensors"), false, false},
                              Category{2, QStringLiteral("Gateways"), true, false},
                              Category{3, QStringLiteral("Nodes"), false, true},
                              Category{4, QStringLiteral("Combined devices"), false, false}}) {
        o.add(QStringLiteral("DeviceCategories"),
              element(QStringLiteral("DeviceCategory"),
                      {{QStringLiteral("Id"), n(c.id)}, {QStringLiteral("Name"), c.name},
                       {QStringLiteral("Description"), QString()}, {QStringLiteral("IsGateway"), c.gateway ? QStringLiteral("1") : QStringLiteral("0")},
                       {QStringLiteral("IsNode"), c.node ? QStringLiteral("1") : QStringLiteral("0")}}));
    }
    struct Type { int id; QString name; int category; };
    for (Type const &t : {Type{1, QStringLiteral("Climate sensor"), 1}, Type{2, QStringLiteral("Sap-flow sensor"), 1},
                          Type{3, QStringLiteral("Dendrometer"), 1}, Type{4, QStringLiteral("Radiation sensor"), 1},
                          Type{5, QStringLiteral("Gateway"), 2}, Type{6, QStringLiteral("Sensor node"), 3},
                          Type{7, QStringLiteral("Weather station"), 1}}) {
        o.add(QStringLiteral("DeviceTypes"),
              element(QStringLiteral("DeviceType"), {{QStringLiteral("Id"), n(t.id)}, {QStringLiteral("Name"), t.name},
                                                     {QStringLiteral("Description"), QString()},
                                                     {QStringLiteral("DeviceCategoryId"), n(t.category)}}));
    }
    for (ChannelDef const &c : channelDefs()) {
        o.add(QStringLiteral("Channels"),
              element(QStringLiteral("Channel"), {{QStringLiteral("Id"), n(c.id)}, {QStringLiteral("ChannelId"), n(c.id)},
                                                  {QStringLiteral("Name"), c.name}, {QStringLiteral("Description"), QString()},
                                                  {QStringLiteral("DataTypeId"), QStringLiteral("1")},
                                                  {QStringLiteral("DeviceTypeId"), n(c.deviceTypeId)}, {QStringLiteral("Unit"), c.unit}}));
    }

    double const lat[] = {52.0116, 51.9700};
    double const lon[] = {4.3571, 5.6667};
    int setupDeviceId = 301;
    for (DeviceDef const &d : deviceDefs()) {
        int const si = d.setupId - 1;
        o.add(QStringLiteral("Devices"),
              element(QStringLiteral("Device"),
                      {{QStringLiteral("Id"), n(d.id)}, {QStringLiteral("Type"), QStringLiteral("0")},
                       {QStringLiteral("SerialNumber"), d.serial}, {QStringLiteral("Description"), d.name},
                       {QStringLiteral("DeviceTypeId"), n(d.typeId)}, {QStringLiteral("CombinedDeviceCategoryId"), QStringLiteral("-1")},
                       {QStringLiteral("LocationLatitude"), n(lat[si])}, {QStringLiteral("LocationLongitude"), n(lon[si])},
                       {QStringLiteral("LocationAltitude"), QStringLiteral("2")}}),
              {d.setupId});
        o.add(QStringLiteral("SetupDevices"),
              element(QStringLiteral("SetupDevice"), {{QStringLiteral("Id"), n(setupDeviceId)}, {QStringLiteral("SetupId"), n(d.setupId)},
                                                      {QStringLiteral("DeviceId"), n(d.id)}, {QStringLiteral("Name"), d.name}},
                      QStringLiteral("\n")),
              {d.setupId});
        ++setupDeviceId;
    }
    // A combined device that shows the two greenhouse bays side by side.
    o.add(QStringLiteral("Devices"),
          element(QStringLiteral("Device"),
                  {{QStringLiteral("Id"), n(combinedDeviceId)}, {QStringLiteral("Type"), QStringLiteral("1")},
                   {QStringLiteral("SerialNumber"), QString()}, {QStringLiteral("Description"), QStringLiteral("Greenhouse bays")},
                   {QStringLiteral("DeviceTypeId"), QStringLiteral("-1")}, {QStringLiteral("CombinedDeviceCategoryId"), QStringLiteral("4")},
                   {QStringLiteral("LocationLatitude"), n(lat[0])}, {QStringLiteral("LocationLongitude"), n(lon[0])},
                   {QStringLiteral("LocationAltitude"), QStringLiteral("2")}}),
          {1});
    o.add(QStringLiteral("SetupDevices"),
          element(QStringLiteral("SetupDevice"), {{QStringLiteral("Id"), n(setupDeviceId)}, {QStringLiteral("SetupId"), QStringLiteral("1")},
                                                  {QStringLiteral("DeviceId"), n(combinedDeviceId)},
                                                  {QStringLiteral("Name"), QStringLiteral("Greenhouse bays")}},
                  QStringLiteral("\n")),
          {1});
    for (int bay = 0; bay < 2; ++bay) {
        o.add(QStringLiteral("CombinedDeviceChannels"),
              element(QStringLiteral("CombinedDeviceChannel"),
                      {{QStringLiteral("Id"), n(801 + bay)}, {QStringLiteral("DevicesId"), n(combinedDeviceId)},
                       {QStringLiteral("ChannelId"), n(1 + bay)}, {QStringLiteral("Name"), QStringLiteral("Temperature bay %1").arg(bay + 1)},
                       {QStringLiteral("ChannelType"), QStringLiteral("0")}, {QStringLiteral("DeviceId"), n(101 + bay)},
                       {QStringLiteral("DeviceChannelId"), QStringLiteral("1")}, {QStringLiteral("DeviceTransformationId"), QStringLiteral("-1")},
                       {QStringLiteral("DeviceTransformationChannelId"), QStringLiteral("-1")}}));
    }

    struct SetupDef { int id; QString name; QString start; QString zone; QString description; };
    QList<SetupDef> const setups = {
        {1, QStringLiteral("Greenhouse North"), QStringLiteral("2025-01-01 00:00:00"), QStringLiteral("Europe/Amsterdam"),
         QStringLiteral("Tomatoes under glass, two bays.")},
        {2, QStringLiteral("Orchard"), QStringLiteral("2025-03-01 00:00:00"), QStringLiteral("Europe/Amsterdam"),
         QStringLiteral("Apple rows with a weather station.")},
    };
    for (SetupDef const &st : setups) {
        o.add(QStringLiteral("Setups"),
              element(QStringLiteral("Setup"),
                      {{QStringLiteral("Id"), n(st.id)}, {QStringLiteral("Name"), st.name},
                       {QStringLiteral("StartDateTime"), st.start}, {QStringLiteral("StopDateTime"), QString()},
                       {QStringLiteral("LocationLatitude"), n(lat[st.id - 1])}, {QStringLiteral("LocationLongitude"), n(lon[st.id - 1])},
                       {QStringLiteral("LocationAltitude"), QStringLiteral("2")}, {QStringLiteral("LocationTimeZone"), st.zone},
                       {QStringLiteral("Description"), st.description}}));
    }

    o.add(QStringLiteral("PlantTypes"), element(QStringLiteral("PlantType"), {{QStringLiteral("Id"), QStringLiteral("1")},
                                                                             {QStringLiteral("CommonName"), QStringLiteral("Tomato")},
                                                                             {QStringLiteral("ScientificName"), QStringLiteral("Solanum lycopersicum")}}));
    o.add(QStringLiteral("PlantTypes"), element(QStringLiteral("PlantType"), {{QStringLiteral("Id"), QStringLiteral("2")},
                                                                             {QStringLiteral("CommonName"), QStringLiteral("Apple")},
                                                                             {QStringLiteral("ScientificName"), QStringLiteral("Malus domestica")}}));
    struct PlantDef { int id; int type; int setup; QString name; int onSetupDevice; };
    QList<PlantDef> const plants = {{201, 1, 1, QStringLiteral("Tomato 1"), 305}, {202, 1, 1, QStringLiteral("Tomato 2"), 307},
                                    {203, 2, 2, QStringLiteral("Apple 1"), 306}, {204, 2, 2, QStringLiteral("Apple 2"), 308}};
    for (PlantDef const &p : plants) {
        int const si = p.setup - 1;
        o.add(QStringLiteral("Plants"),
              element(QStringLiteral("Plant"), {{QStringLiteral("Id"), n(p.id)}, {QStringLiteral("PlantTypeId"), n(p.type)},
                                                {QStringLiteral("LocationLatitude"), n(lat[si])},
                                                {QStringLiteral("LocationLongitude"), n(lon[si])},
                                                {QStringLiteral("LocationAltitude"), QStringLiteral("2")},
                                                {QStringLiteral("Height"), p.type == 1 ? QStringLiteral("2.5") : QStringLiteral("3.2")},
                                                {QStringLiteral("Length"), QStringLiteral("0.4")}}),
              {p.setup});
        int const setupPlantId = p.id + 50;
        o.add(QStringLiteral("SetupPlants"),
              element(QStringLiteral("SetupPlant"), {{QStringLiteral("Id"), n(setupPlantId)}, {QStringLiteral("SetupId"), n(p.setup)},
                                                     {QStringLiteral("PlantId"), n(p.id)}, {QStringLiteral("Name"), p.name}}),
              {p.setup});
        // Setup device ids follow the device list: 301 is device 101.
        o.add(QStringLiteral("SetupPlantDevices"),
              element(QStringLiteral("SetupPlantDevice"), {{QStringLiteral("Id"), n(p.id + 700)},
                                                           {QStringLiteral("SetupPlantId"), n(setupPlantId)},
                                                           {QStringLiteral("SetupDeviceId"), n(p.onSetupDevice)}}),
              {p.setup});
    }

    // Sensor network of the greenhouse: gateway 111 (setup device 311), nodes
    // 112 and 113 (312, 313) carrying the bay climate sensors (301, 302), and
    // the roof radiation sensor (309) straight on the gateway.
    QString const attached = QStringLiteral("2025-01-02 09:00:00");
    o.add(QStringLiteral("SetupGateways"),
          element(QStringLiteral("SetupGateway"), {{QStringLiteral("Id"), QStringLiteral("901")}, {QStringLiteral("SetupDeviceId"), QStringLiteral("311")},
                                                   {QStringLiteral("AttachedDateTime"), attached}, {QStringLiteral("DetachedDateTime"), QString()}}),
          {1});
    for (int k = 0; k < 2; ++k) {
        o.add(QStringLiteral("SetupNodes"),
              element(QStringLiteral("SetupNode"), {{QStringLiteral("Id"), n(911 + k)}, {QStringLiteral("SetupDeviceId"), n(312 + k)},
                                                    {QStringLiteral("SetupGatewayId"), QStringLiteral("901")},
                                                    {QStringLiteral("AttachedDateTime"), attached}, {QStringLiteral("DetachedDateTime"), QString()}}),
              {1});
        o.add(QStringLiteral("SetupSensors"),
              element(QStringLiteral("SetupSensor"), {{QStringLiteral("Id"), n(921 + k)}, {QStringLiteral("SetupDeviceId"), n(301 + k)},
                                                      {QStringLiteral("SetupNodeId"), n(911 + k)},
                                                      {QStringLiteral("AttachedDateTime"), attached}, {QStringLiteral("DetachedDateTime"), QString()}}),
              {1});
    }
    o.add(QStringLiteral("SetupGatewaySensors"),
          element(QStringLiteral("SetupGatewaySensor"), {{QStringLiteral("Id"), QStringLiteral("931")}, {QStringLiteral("SetupDeviceId"), QStringLiteral("309")},
                                                         {QStringLiteral("SetupGatewayId"), QStringLiteral("901")},
                                                         {QStringLiteral("AttachedDateTime"), attached}, {QStringLiteral("DetachedDateTime"), QString()}}),
          {1});

    for (TransformationDef const &t : transformationDefs()) {
        DeviceDef const *d = deviceDef(t.deviceId);
        QString const start = QLatin1Char('<') + t.element
            + QStringLiteral(" Id=\"%1\" DeviceId=\"%2\" DeviceTransformationTypeId=\"%3\" SortOrder=\"0\" Name=\"%4\" StartDateTime=\"\" "
                             "StopDateTime=\"\" Hidden=\"0\" MinimumQueueInterval=\"300\" ChannelDeviceId=\"%2\" ChannelType=\"0\" "
                             "ChannelDeviceChannelId=\"%5\" ChannelDeviceTransformationId=\"-1\" ChannelDeviceTransformationChannelId=\"-1\"")
                  .arg(t.id).arg(t.deviceId).arg(t.kind).arg(FakeService::escape(t.name)).arg(t.inputChannelId)
            + t.extra + QStringLiteral(">\n");
        QString const output = QStringLiteral("  ")
            + element(QStringLiteral("DeviceTransformationChannel"),
                      {{QStringLiteral("DeviceTransformationId"), n(t.id)}, {QStringLiteral("DeviceTransformationChannelId"), QStringLiteral("0")},
                       {QStringLiteral("Name"), t.outputName}, {QStringLiteral("Unit"), t.outputUnit}})
            + QLatin1Char('\n');
        o.add(QStringLiteral("DeviceTransformations"), start + output + QStringLiteral("</") + t.element + QStringLiteral(">\n"),
              {d ? d->setupId : 1});
    }

    // Dashboards and their graph tiles.
    struct TileDef { int id; int dashboard; int setup; QString title; QList<QPair<int, int>> curves; };
    QList<TileDef> const tiles = {
        {601, 501, 1, QStringLiteral("Greenhouse climate"), {{101, 1}, {102, 1}}},
        {602, 501, 1, QStringLiteral("Sap flow and radiation"), {{105, 4}, {109, 6}}},
        {603, 502, 2, QStringLiteral("Orchard weather"), {{110, 10}, {103, 2}}},
    };
    // As the client stores them: each curve of a tile in the next colour of
    // its default list.
    QStringList const curveColors = {QStringLiteral("#0000ff"), QStringLiteral("#00aa00"), QStringLiteral("#ff9900")};
    for (TileDef const &t : tiles) {
        QString curves;
        int curveId = 0;
        for (auto const &c : t.curves) {
            ChannelDef const *def = nullptr;
            for (ChannelDef const &cd : channelDefs()) {
                if (cd.id == c.second)
                    def = &cd;
            }
            curves += QStringLiteral("  ")
                + element(QStringLiteral("DashboardItemGraphCurveDeviceChannel"),
                          {{QStringLiteral("GraphId"), n(t.id)}, {QStringLiteral("Id"), n(curveId)},
                           {QStringLiteral("Title"), deviceDef(c.first)->name + QStringLiteral(" ") + (def ? def->name : QString())},
                           {QStringLiteral("Unit"), def ? def->unit : QString()}, {QStringLiteral("Visible"), QStringLiteral("1")},
                           {QStringLiteral("YAxisIndex"), n(curveId)}, {QStringLiteral("LineWidth"), QStringLiteral("1")},
                           {QStringLiteral("LineColor"), curveColors.at(curveId % curveColors.size())},
                           {QStringLiteral("DeviceId"), n(c.first)}, {QStringLiteral("DeviceChannelId"), n(c.second)}})
                + QLatin1Char('\n');
            ++curveId;
        }
        o.add(QStringLiteral("DashboardItems"),
              element(QStringLiteral("DashboardItemGraph"),
                      {{QStringLiteral("Id"), n(t.id)}, {QStringLiteral("DashboardId"), n(t.dashboard)}, {QStringLiteral("Title"), t.title},
                       {QStringLiteral("TimeLocked"), QStringLiteral("0")}, {QStringLiteral("TimeLockedFromDateTime"), QString()},
                       {QStringLiteral("TimeLockedTillDateTime"), QString()}, {QStringLiteral("TimeLockedTimeUnit"), QStringLiteral("0")},
                       {QStringLiteral("TimeLockedLock"), QStringLiteral("0")}, {QStringLiteral("TimeLockedLive"), QStringLiteral("0")},
                       {QStringLiteral("GridEnabled"), QStringLiteral("1")}, {QStringLiteral("YAxisLeftTitle"), QString()},
                       {QStringLiteral("YAxisLeftAutoscale"), QStringLiteral("1")}, {QStringLiteral("YAxisLeftMinimum"), QStringLiteral("0")},
                       {QStringLiteral("YAxisLeftMaximum"), QStringLiteral("100")}, {QStringLiteral("YAxisLeftLogarithmic"), QStringLiteral("0")},
                       {QStringLiteral("YAxisRightTitle"), QString()}, {QStringLiteral("YAxisRightAutoscale"), QStringLiteral("1")},
                       {QStringLiteral("YAxisRightMinimum"), QStringLiteral("0")}, {QStringLiteral("YAxisRightMaximum"), QStringLiteral("100")},
                       {QStringLiteral("YAxisRightLogarithmic"), QStringLiteral("0")}, {QStringLiteral("DayNightEnabled"), QStringLiteral("1")}},
                      QStringLiteral("\n") + curves),
              {t.setup});
    }
    struct DashboardDef { int id; int setup; int type; QString name; QList<int> rows; };
    for (DashboardDef const &d : {DashboardDef{501, 1, 0, QStringLiteral("Greenhouse"), {601, 602}},
                                  DashboardDef{502, 2, 1, QStringLiteral("Orchard overview"), {603}}}) {
        QString rows;
        for (int tile : d.rows) {
            rows += QStringLiteral("  <DashboardRow HeightPercentage=\"%1\">\n    <DashboardRowItem DashboardItemId=\"%2\"></DashboardRowItem>\n  </DashboardRow>\n")
                        .arg(100 / d.rows.size())
                        .arg(tile);
        }
        o.add(QStringLiteral("Dashboards"),
              element(QStringLiteral("Dashboard"), {{QStringLiteral("Id"), n(d.id)}, {QStringLiteral("SetupId"), n(d.setup)},
                                                    {QStringLiteral("Type"), n(d.type)}, {QStringLiteral("UserId"), QStringLiteral("1")},
                                                    {QStringLiteral("Name"), d.name}},
                      QStringLiteral("\n") + rows),
              {d.setup});
    }

    o.add(QStringLiteral("Integrations"),
          element(QStringLiteral("Integration"), {{QStringLiteral("Id"), QStringLiteral("701")}, {QStringLiteral("Name"), QStringLiteral("Climate computer import")},
                                                  {QStringLiteral("Description"), QStringLiteral("Pulls the greenhouse climate computer every 15 minutes.")},
                                                  {QStringLiteral("Enabled"), QStringLiteral("1")}, {QStringLiteral("Type"), QStringLiteral("3")},
                                                  {QStringLiteral("TriggerInterval"), QStringLiteral("900")},
                                                  {QStringLiteral("LastTriggered"), QStringLiteral("2026-01-15 09:45:00")}}));
    o.add(QStringLiteral("Integrations"),
          element(QStringLiteral("Integration"), {{QStringLiteral("Id"), QStringLiteral("702")}, {QStringLiteral("Name"), QStringLiteral("Share with research account")},
                                                  {QStringLiteral("Description"), QStringLiteral("Pushes the orchard weather to the research account.")},
                                                  {QStringLiteral("Enabled"), QStringLiteral("0")}, {QStringLiteral("Type"), QStringLiteral("0")},
                                                  {QStringLiteral("TriggerInterval"), QStringLiteral("3600")},
                                                  {QStringLiteral("LastTriggered"), QString()}}));

    o.add(QStringLiteral("Notifications"),
          QStringLiteral("<Notification Id=\"1001\" UserId=\"1\" Status=\"enabled\" SourceType=\"0\" TriggerType=\"0\" ByMail=\"1\" ByDailyMail=\"0\" BySms=\"0\">\n"
                         "  <NotificationSourceServerLog Id=\"1001\"></NotificationSourceServerLog>\n"
                         "  <NotificationTriggerMessage Id=\"1001\" MessageType=\"error\"></NotificationTriggerMessage>\n"
                         "</Notification>"));
    o.add(QStringLiteral("Notifications"),
          QStringLiteral("<Notification Id=\"1002\" UserId=\"1\" Status=\"disabled\" SourceType=\"2\" TriggerType=\"2\" ByMail=\"0\" ByDailyMail=\"1\" BySms=\"0\">\n"
                         "  <NotificationSourceSetupDeviceChannel Id=\"1002\" SetupId=\"1\" DeviceId=\"101\" ChannelType=\"0\" DeviceChannelId=\"1\" "
                         "DeviceTransformationId=\"-1\" DeviceTransformationChannelId=\"-1\"></NotificationSourceSetupDeviceChannel>\n"
                         "  <NotificationTriggerThreshold Id=\"1002\" ThresholdType=\"0\" ThresholdFirst=\"30\" ThresholdSecond=\"0\" During=\"1\" "
                         "DuringTimeValue=\"15\" DuringTimeUnit=\"m\"></NotificationTriggerThreshold>\n"
                         "</Notification>"));
}

// Log lines of a device (the server's own with device id 0) every six hours
// over the thirty days before now.
QByteArray logItems(int deviceId, QDateTime const &now)
{
    static QStringList const messages = {
        QStringLiteral("Measurements received"), QStringLiteral("Battery low; replace within a week"),
        QStringLiteral("Sensor did not answer"), QStringLiteral("Upload of 288 samples took 1.2 s"),
    };
    QDateTime const end = QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch() / 21600 * 21600);
    QByteArray xml = "<LogItems>";
    for (int k = 0; k < 120; ++k) {
        QDateTime const dt = end.addSecs(-21600LL * k).addMSecs(125);
        int const type = (k + deviceId) % 4;
        xml += element(QStringLiteral("LogItem"),
                       {{QStringLiteral("DeviceId"), n(deviceId)},
                        {QStringLiteral("DateTime"), dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))},
                        {QStringLiteral("Type"), n(type)}, {QStringLiteral("Message"), messages.at(type)}})
                   .toUtf8();
    }
    return xml + "</LogItems>";
}

// Commands of the last day, so that the demo's default time bar shows them.
QByteArray gatewayCommands(int deviceId, QDateTime const &now)
{
    return "<GatewayCommands>"
        + element(QStringLiteral("GatewayCommandPing"), {{QStringLiteral("Id"), QStringLiteral("1")}, {QStringLiteral("DateTime"), FakeService::dateTimeText(now.addSecs(-5 * 3600))},
                                                          {QStringLiteral("DeviceId"), n(deviceId)}, {QStringLiteral("Status"), QStringLiteral("1")}}).toUtf8()
        + element(QStringLiteral("GatewayCommandEnableDebugMode"), {{QStringLiteral("Id"), QStringLiteral("2")}, {QStringLiteral("DateTime"), FakeService::dateTimeText(now.addSecs(-3600))},
                                                                     {QStringLiteral("DeviceId"), n(deviceId)}, {QStringLiteral("Status"), QStringLiteral("0")},
                                                                     {QStringLiteral("DurationInMinutes"), QStringLiteral("30")}}).toUtf8()
        + "</GatewayCommands>";
}

QByteArray nodeCommands(int deviceId, QDateTime const &now)
{
    return "<NodeCommands>"
        + element(QStringLiteral("NodeCommandSyncTime"), {{QStringLiteral("Id"), QStringLiteral("1")}, {QStringLiteral("DateTime"), FakeService::dateTimeText(now.addSecs(-2 * 3600))},
                                                           {QStringLiteral("DeviceId"), n(deviceId)}, {QStringLiteral("Status"), QStringLiteral("2")}}).toUtf8()
        + "</NodeCommands>";
}

// A POST of commands answers with the commands as stored: status 0, a date-time.
QByteArray echoCommands(QByteArray const &body, QString const &container, QDateTime const &now,
                        QString const &deviceId = QString())
{
    QByteArray xml = '<' + container.toUtf8() + '>';
    QStringList records = FakeOrganisation::bodyRecords(body);
    // A new command comes alone, behind the declaration, named by its URL.
    QString const text = QString::fromUtf8(body);
    int const start = text.indexOf(QLatin1Char('<'), text.startsWith(QLatin1String("<?xml")) ? text.indexOf(QLatin1String("?>")) : 0);
    if (records.isEmpty() && start >= 0)
        records << text.mid(start).trimmed();
    for (QString const &c : records) {
        QString e = c;
        if (!deviceId.isEmpty() && !e.contains(QLatin1String(" DeviceId=\"")))
            e.insert(FakeOrganisation::elementOf(e).size() + 1, QStringLiteral(" DeviceId=\"") + deviceId + QLatin1Char('"'));
        if (!e.contains(QLatin1String(" DateTime=\"")))
            e.insert(FakeOrganisation::elementOf(e).size() + 1, QStringLiteral(" DateTime=\"") + FakeService::dateTimeText(now) + QLatin1Char('"'));
        if (!e.contains(QLatin1String(" Status=\"")))
            e.insert(FakeOrganisation::elementOf(e).size() + 1, QStringLiteral(" Status=\"0\""));
        xml += e.toUtf8();
    }
    return xml + "</" + container.toUtf8() + '>';
}

}

namespace DemoOrganisation {

LogIn defaultLogIn()
{
    return {QStringLiteral("demo@quorvane.example"), QStringLiteral("demo"), QStringLiteral("demo")};
}

bool inGap(int deviceId, QDateTime const &dateTime)
{
    // A few outages a year, each device on its own days.
    qint64 const hour = dateTime.toSecsSinceEpoch() / 3600;
    qint64 const dayOfCycle = (hour / 24 + deviceId * 7) % 97;
    if (dayOfCycle == 13 && (hour % 24) >= 6 && (hour % 24) < 12)
        return true;
    if (deviceId % 3 == 0 && dayOfCycle >= 50 && dayOfCycle < 52)
        return true;
    return false;
}

double valueAt(int deviceId, int channelId, QDateTime const &dateTime)
{
    qint64 const secs = dateTime.toSecsSinceEpoch();
    qint64 const slot = secs / stepSeconds;
    // Sun time near 5 degrees east, so the shape does not follow the machine's zone.
    double const dayPhase = 2 * M_PI * double((secs + 1200) % 86400) / 86400.0;
    double const yearPhase = 2 * M_PI * double(dateTime.date().dayOfYear()) / 365.25;
    double const sun = qMax(0.0, -qCos(dayPhase)) * (0.6 + 0.4 * qSin(yearPhase - M_PI / 2 + M_PI));
    double const warm = qSin(dayPhase - 2 * M_PI * 9 / 24);  // coolest before dawn, warmest mid-afternoon
    double const season = -qCos(yearPhase - 0.35);
    double const e = noise(deviceId, channelId, slot);
    double const offset = (deviceId % 5) * 0.4;
    switch (channelId) {
    case 1:
        return 19 + offset + 4 * warm + 2 * season + 0.3 * e;
    case 2:
        return qBound(30.0, 72 - 15 * warm - 5 * season + 2 * e, 100.0);
    case 3:
        return 420 + 380 * (1 - sun) + 20 * e;
    case 4:
        return qMax(0.0, 180 * sun + 4 * e);
    case 5: {
        double const days = double(secs % (365 * 86400)) / 86400.0;
        return 12 + days * 0.02 - 0.15 * sun + 0.01 * e;
    }
    case 6:
        return qMax(0.0, 850 * sun + 10 * e);
    case 7:
    case 8:
        return 4.1 - double(secs % (180 * 86400)) / (180 * 86400.0) * 0.7 + 0.01 * e;
    case 9:
        return -70 + 6 * e;
    case 10:
        return 11 + 7 * season + 5 * warm + 0.5 * e;
    case 11:
        return qMax(0.0, 3 + 2 * warm + 1.5 * e);
    case 12:
        return (slot % 61 == deviceId % 61) ? 0.2 : 0.0;
    default:
        return 0.0;
    }
}

double modelValueAt(int setupModelId, QString const &quantityType, int quantityId, QDateTime const &dateTime)
{
    SetupModelDef const *m = setupModelDef(setupModelId);
    if (!m)
        return qQNaN();
    if (quantityType == QLatin1String("parameter")) {
        for (auto const &p : m->parameters) {
            if (p.first == quantityId)
                return p.second;
        }
        return qQNaN();
    }
    QDateTime const start = QDateTime::fromString(m->start, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    double const days = double(start.secsTo(dateTime)) / 86400.0;
    if (quantityType == QLatin1String("algebraic_variable")) {
        if (m->modelId == 1 && quantityId == 21)
            return 0.9 * valueAt(105, 4, dateTime);
        if (m->modelId == 2 && quantityId == 22)
            return 0.045 * valueAt(109, 6, dateTime);
        return qQNaN();
    }
    if (quantityType == QLatin1String("derived_variable")) {
        // The stem shrinks while it transpires and swells and shrinks over the year.
        if (m->modelId == 1 && quantityId == 31)
            return 11.8 + 0.3 * qSin(2 * M_PI * days / 365.0) - 0.002 * valueAt(105, 4, dateTime);
        if (m->modelId == 2 && quantityId == 32)
            return 0.8 * days + 0.002 * valueAt(109, 6, dateTime);
    }
    return qQNaN();
}

QVector<Sample> samples(int deviceId, int channelId, QDateTime const &from, QDateTime const &till, QDateTime const &now)
{
    QVector<Sample> result;
    QDateTime const first = qMax(firstSlotAtOrAfter(from), firstSlotAtOrAfter(now.addDays(-365)));
    QDateTime const last = qMin(till, now);
    for (QDateTime dt = first; dt <= last; dt = dt.addSecs(stepSeconds)) {
        if (!inGap(deviceId, dt))
            result.append({dt.toLocalTime(), valueAt(deviceId, channelId, dt)});
    }
    return result;
}

void install(FakeService &service, LogIn const &logIn, QDateTime const &now)
{
    service.shortName = QStringLiteral("demo");
    service.otherShortNames = QStringList{QStringLiteral("demo-research")};
    FakeUser user;
    user.email = logIn.email;
    user.username = logIn.username;
    user.password = logIn.password;
    QString const base = service.organisationBaseUrl();
    user.accounts.append({{QStringLiteral("OrganisationFullName"), QStringLiteral("Demo Growers")},
                          {QStringLiteral("OrganisationShortName"), QStringLiteral("demo")},
                          {QStringLiteral("OrganisationBaseUrl"), base},
                          {QStringLiteral("Username"), logIn.username},
                          {QStringLiteral("SupportEmail"), QStringLiteral("support@quorvane.example")}});
    user.accounts.append({{QStringLiteral("OrganisationFullName"), QStringLiteral("Demo Research Station")},
                          {QStringLiteral("OrganisationShortName"), QStringLiteral("demo-research")},
                          {QStringLiteral("OrganisationBaseUrl"), base},
                          {QStringLiteral("Username"), logIn.username},
                          {QStringLiteral("SupportEmail"), QString()}});
    service.users = {user};
    service.organisation.clear();
    addRecords(service, logIn.username);
    installStatistics(service, now);
    service.on("GET", QStringLiteral("Device/(\\d+)"), [now](FakeRequest const &r, QRegularExpressionMatch const &m) {
        int const id = m.captured(1).toInt();
        DeviceDef const *d = deviceDef(id);
        if (!d)
            return FakeService::error(404, QStringLiteral("No device with that id."), r.path);
        QDateTime from;
        QDateTime till;
        queryRange(r, now, &from, &till);
        QList<int> const channels = channelsOfType(d->typeId);
        QVector<Sample> const stamps = samples(id, channels.value(0), from, till, now);
        int const step = thinning(r, stamps.size());
        QByteArray xml = "<DeviceMeasurements Id=\"" + QByteArray::number(id) + "\">";
        for (int k = 0; k < stamps.size(); k += step) {
            QDateTime const &dt = stamps.at(k).dateTime;
            xml += "<DeviceMeasurement DateTime=\"" + stamp(dt).toUtf8() + "\">";
            for (int c : channels)
                xml += "<DeviceChannelValue Id=\"" + QByteArray::number(c) + "\" Value=\"" + n(valueAt(id, c, dt)).toUtf8()
                    + "\"></DeviceChannelValue>";
            xml += "</DeviceMeasurement>";
        }
        xml += "</DeviceMeasurements>";
        return FakeService::ok(valuesBody(r, xml));
    });
    service.on("GET", QStringLiteral("DeviceTransformation/(\\d+)"), [now](FakeRequest const &r, QRegularExpressionMatch const &m) {
        TransformationDef const *t = transformationDef(m.captured(1).toInt());
        if (!t)
            return FakeService::error(404, QStringLiteral("No transformation with that id."), r.path);
        QDateTime from;
        QDateTime till;
        queryRange(r, now, &from, &till);
        QVector<Sample> const stamps = samples(t->deviceId, t->inputChannelId, from, till, now);
        int const step = thinning(r, stamps.size());
        QByteArray xml = "<DeviceTransformationChannelValues DeviceTransformationId=\"" + QByteArray::number(t->id)
            + "\" DeviceTransformationChannelId=\"" + r.queryValue(QStringLiteral("channel")).toUtf8() + "\" GetDateTime=\""
            + stamp(now).toUtf8() + "\">";
        for (int k = 0; k < stamps.size(); k += step) {
            QDateTime const &dt = stamps.at(k).dateTime;
            xml += "<DeviceTransformationChannelValue DateTime=\"" + stamp(dt).toUtf8() + "\" Value=\""
                + n(transformationValue(*t, dt)).toUtf8() + "\"></DeviceTransformationChannelValue>";
        }
        xml += "</DeviceTransformationChannelValues>";
        return FakeService::ok(valuesBody(r, xml));
    });
    service.on("GET", QStringLiteral("ModelSimulation/(\\d+)"), [now](FakeRequest const &r, QRegularExpressionMatch const &m) {
        int const id = m.captured(1).toInt();
        SetupModelDef const *def = setupModelDef(id);
        QString const type = r.queryValue(QStringLiteral("quantity_type"));
        int const quantity = r.queryValue(QStringLiteral("quantity_id")).toInt();
        if (!def)
            return FakeService::error(404, QStringLiteral("No setup model with that id."), r.path);
        if (qIsNaN(modelValueAt(id, type, quantity, now)))
            return FakeService::error(404, QStringLiteral("No such model quantity."), r.path);
        QDateTime from;
        QDateTime till;
        queryRange(r, now, &from, &till);
        QDateTime const start = QDateTime::fromString(def->start, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        QVector<QDateTime> stamps;
        QDateTime const last = qMin(till, now);
        for (QDateTime dt = firstSlotAtOrAfter(qMax(qMax(from, start), now.addDays(-365))); dt <= last; dt = dt.addSecs(stepSeconds))
            stamps.append(dt.toLocalTime());
        int const step = thinning(r, stamps.size());
        QByteArray xml = "<ModelSimulationValues SetupModelId=\"" + QByteArray::number(id) + "\" ModelQuantityType=\""
            + FakeService::escape(type).toUtf8() + "\" ModelQuantityId=\"" + QByteArray::number(quantity) + "\" GetDateTime=\""
            + stamp(now).toUtf8() + "\">";
        for (int k = 0; k < stamps.size(); k += step)
            xml += "<ModelSimulationValue DateTime=\"" + stamp(stamps.at(k)).toUtf8() + "\" Value=\""
                + n(modelValueAt(id, type, quantity, stamps.at(k))).toUtf8() + "\"></ModelSimulationValue>";
        xml += "</ModelSimulationValues>";
        return FakeService::ok(valuesBody(r, xml));
    });
    service.on("GET", QStringLiteral("ServerLog"), [now](FakeRequest const &, QRegularExpressionMatch const &) {
        return FakeService::ok(FakeService::reply(QStringLiteral("ServerLogGet"), logItems(0, now)));
    });
    service.on("GET", QStringLiteral("(Gateway|Node)Log/(\\d+)"), [now](FakeRequest const &, QRegularExpressionMatch const &m) {
        return FakeService::ok(FakeService::reply(m.captured(1) + QStringLiteral("LogGetWithId"), logItems(m.captured(2).toInt(), now)));
    });
    service.on("GET", QStringLiteral("GatewayCommands/(\\d+)"), [now](FakeRequest const &, QRegularExpressionMatch const &m) {
        return FakeService::ok(FakeService::reply(QStringLiteral("GatewayCommandsGetWithId"), gatewayCommands(m.captured(1).toInt(), now)));
    });
    service.on("GET", QStringLiteral("NodeCommands/(\\d+)"), [now](FakeRequest const &, QRegularExpressionMatch const &m) {
        return FakeService::ok(FakeService::reply(QStringLiteral("NodeCommandsGetWithId"), nodeCommands(m.captured(1).toInt(), now)));
    });
    service.on("POST", QStringLiteral("(Gateway|Node)Commands/(\\d+)"), [now](FakeRequest const &r, QRegularExpressionMatch const &m) {
        QString const kind = m.captured(1);
        return FakeService::ok(FakeService::reply(kind + QStringLiteral("CommandsPostWithId"),
                                                  echoCommands(r.body, kind + QStringLiteral("Commands"), now, m.captured(2))));
    });
    service.on("PUT", QStringLiteral("(Gateway|Node)Commands"), [now](FakeRequest const &r, QRegularExpressionMatch const &m) {
        QString const kind = m.captured(1);
        return FakeService::ok(FakeService::reply(kind + QStringLiteral("CommandsPut"),
                                                  echoCommands(r.body, kind + QStringLiteral("Commands"), now)));
    });
    // A combined channel's change is answered with the whole stored record.
    service.on("PUT", QStringLiteral("CombinedDeviceChannels"), [&service](FakeRequest const &r, QRegularExpressionMatch const &) {
        // The body is the declaration and the record, without a list around it.
        QString xml = QString::fromUtf8(r.body);
        xml = xml.mid(xml.indexOf(QLatin1Char('<'), xml.indexOf(QLatin1String("?>")) + 1)).trimmed();
        if (FakeOrganisation::idOf(xml) < 0)
            return FakeService::error(400, QStringLiteral("No combined device channel."), r.path);
        service.organisation.put(QStringLiteral("CombinedDeviceChannels"), xml);
        QByteArray const records = xml.toUtf8();
        return FakeService::ok(FakeService::reply(QStringLiteral("CombinedDeviceChannelsPut"), records));
    });
    // A new derived channel of the asked kind, last of its device, with one output.
    service.on("POST", QStringLiteral("DeviceTransformations"), [&service](FakeRequest const &r, QRegularExpressionMatch const &) {
        static char const *const kinds[] = {
            "Average", "MovingAverage", "Devudure", "Equation", "Sum", "Cumulate", "Minimum", "Maximum", "Integrate",
            "Remove", "Combine", "Hrm", "DiameterCorrection", "DiameterStatistics", "Filter", "Tendrix", "TimeShift",
            "DiameterStatisticsPlus", "PulseCompression", "PulseDecompression", "TendrixDigital"};
        int const kind = r.queryValue(QStringLiteral("deviceTransformationTypeId")).toInt();
        if (kind < 0 || kind > 20)
            return FakeService::error(400, QStringLiteral("Unknown transformation type."), r.path);
        QString const resource = QStringLiteral("DeviceTransformations");
        QString const deviceId = r.queryValue(QStringLiteral("device_id"));
        int sortOrder = 0;
        for (FakeOrganisation::Record const &t : service.organisation.records(resource))
            if (t.xml.contains(QStringLiteral(" DeviceId=\"") + deviceId + QLatin1Char('"')))
                ++sortOrder;
        int const id = service.organisation.nextId(resource);
        QString const name = QStringLiteral("DeviceTransformation") + QLatin1String(kinds[kind]);
        QString const xml = QLatin1Char('<') + name
            + QStringLiteral(" Id=\"%1\" DeviceId=\"%2\" DeviceTransformationTypeId=\"%3\" SortOrder=\"%4\" Name=\"New\">")
                  .arg(id).arg(deviceId).arg(kind).arg(sortOrder)
            + element(QStringLiteral("DeviceTransformationChannel"),
                      {{QStringLiteral("DeviceTransformationId"), n(id)}, {QStringLiteral("DeviceTransformationChannelId"), QStringLiteral("0")},
                       {QStringLiteral("Name"), QStringLiteral("Output")}, {QStringLiteral("Unit"), QString()}})
            + QStringLiteral("</") + name + QLatin1Char('>');
        service.organisation.add(resource, xml, {r.queryValue(QStringLiteral("setup_id")).toInt()});
        return FakeService::ok(FakeService::reply(QStringLiteral("DeviceTransformationsPost"), xml.toUtf8()));
    });
}

}
