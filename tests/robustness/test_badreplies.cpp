// Every plural list and collection fed the replies a broken service or a
// broken connection delivers: cut off at any byte, single bytes corrupted,
// empty, not XML, an HTML error page, an error element, attributes missing
// or holding no numbers. A list must never crash, never report a truncated
// reply as read, never hold more records than the intact reply gives, and
// must read the intact reply correctly afterwards. Run it under the sanitizer
// build: completing there is the check for out-of-range reads and leaks.

#include "channel.h"
#include "configuration.h"
#include "device.h"
#include "devicecategory.h"
#include "devicetype.h"
#include "particledevice.h"
#include "permission.h"
#include "plant.h"
#include "user.h"

#include "model.h"
#include "setup.h"
#include "setupdevice.h"
#include "setupgateway.h"
#include "setupgatewaysensor.h"
#include "setupmodel.h"
#include "setupnode.h"
#include "setupplant.h"
#include "setupplantdevice.h"
#include "setupsensor.h"

#include "devicetransformationequation.h"
#include "devicetransformationkind.h"
#include "devicetransformations.h"
#include "devicetransformationtimewindow.h"
#include "devicetransformationtypes.h"

#include "dashboard.h"
#include "dashboarditemgraph.h"
#include "dashboarditemgraphcurve.h"
#include "dashboardrow.h"
#include "dashboardstore.h"

#include "simplecrypt.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QtTest>

#include <functional>
#include <map>
#include <memory>

namespace {

// Texts that need every escape the writer knows, and a few it leaves alone.
QString nasty(int i)
{
    // Only %1 is a place marker here; the percent sign in "50% " has no digit behind it and stays.
    // The number makes each text different, so callers add 10 or 20 for further fields of the same
    // record: record 1 gets 1, 11 and 21, and a value that lands in the wrong field or record
    // shows up in the comparison.
    return QStringLiteral("A&B <%1> \"q\" 'a'\nline\tTab 50% Grüße 測定 ✓").arg(i);
}

// The day must exist in March, from 1 to 31, or the QDate is invalid; the callers here use 1 to 6.
// UTC keeps the written text the same on machines in different time zones.
QDateTime at(int day)
{
    return QDateTime(QDate(2024, 3, day), QTime(8, 30, 15), Qt::UTC);
}

// The array is taken by value because QBuffer works on the array it points to, not on a copy of
// its own; the parameter lives until the parse has returned.
bool parseBytes(Xml &xml, QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return xml.parse(&buffer);
}

// One collection under test, reached through what every kind has: its
// text, a parse, and the text of each record in order.
class Probe
{
public:
    // Probes are held and deleted through std::unique_ptr<Probe>, so the destructor has to be
    // virtual for the list inside to be destroyed as well.
    virtual ~Probe() = default;
    virtual Xml &xml() = 0;
    virtual int count() = 0;
    virtual QString recordText(int position) = 0;
    virtual int recordId(int position) = 0;
    // Points into the collection, which keeps the record; the caller must not delete it. It lets a
    // test parse a single record's element into the record that is already listed.
    virtual Xml *record(int position) = 0;
    // The reply as the service sends it: the list's stream by default.
    virtual QByteArray reply() { return xml().stream().toUtf8(); }
};

// Serves the lists that have an items container, item(position) and a static idOf(). Collections
// with other accessors get a probe class of their own below.
template<class List>
class ListProbe : public Probe
{
public:
    // Passes constructor arguments on to the list. Permissions needs this, being built from three
    // pointers; listMaker passes none.
    template<class... Args>
    explicit ListProbe(Args &&...args) : list(std::forward<Args>(args)...)
    {
    }
    Xml &xml() override { return list; }
    int count() override { return list.items.size(); }
    QString recordText(int position) override { return list.item(position)->stream(); }
    // Goes through List::idOf, so the probe need not know in what form the list stores its items.
    int recordId(int position) override { return List::idOf(list.items.at(position)); }
    Xml *record(int position) override { return list.item(position); }
    List list;
};

// Offers the same view as ListProbe for a collection that is reached through size() and
// deviceTransformation(position) instead of items.
class TransformationsProbe : public Probe
{
public:
    Xml &xml() override { return list; }
    int count() override { return list.size(); }
    QString recordText(int position) override { return list.deviceTransformation(position)->stream(); }
    int recordId(int position) override { return list.deviceTransformation(position)->Id; }
    Xml *record(int position) override { return list.deviceTransformation(position); }
    DeviceTransformations list;
};

// Tiles and dashboards live in the store, which deletes them all.
class DashboardItemsProbe : public Probe
{
public:
    Xml &xml() override { return store.dashboardItems; }
    int count() override { return store.dashboardItems.count(); }
    QString recordText(int position) override { return store.dashboardItems.dashboardItem(position)->stream(); }
    int recordId(int position) override { return store.dashboardItems.dashboardItem(position)->Id; }
    Xml *record(int position) override { return store.dashboardItems.dashboardItem(position); }
    DashboardStore store;
};

// Holds a whole store because dashboards take their tiles from the pool beside them. Its maker
// therefore fills the pool even when it is asked for an instance without dashboards.
class DashboardsProbe : public Probe
{
public:
    Xml &xml() override { return store.dashboards; }
    int count() override { return store.dashboards.count(); }
    QString recordText(int position) override { return store.dashboards.dashboard(position)->stream(); }
    int recordId(int position) override { return store.dashboards.dashboard(position)->Id; }
    Xml *record(int position) override { return store.dashboards.dashboard(position); }
    DashboardStore store;
};

// How a list treats a record element that the reply breaks off inside.
enum class HalfRead {
    Dropped,     // no trace of it
    AddedValues, // kept with the values its start tag gave add()
};

// The table below fills this by position: make, appends, halfRead, firstWins, samples. Trailing
// fields left out keep the defaults given here, so a new field belongs at the end; one put in
// between would shift the values of the existing entries.
struct Subject
{
    // A new instance; filled with the records of the reference when asked.
    std::function<std::unique_ptr<Probe>(bool filled)> make;
    // Every element is appended: a second read adds the records again.
    bool appends = false;
    // Matters only for truncated replies, where feed() uses it to judge the last record that was
    // read before the cut.
    HalfRead halfRead = HalfRead::Dropped;
    // A record with a held Id is dropped and the held one stays as it was,
    // so a second read cannot mend what a garbled but well-formed first one
    // set: afterwards every Id is there again.
    bool firstWins = false;
    // Cut points of a long reply, and corruptions. The tile collections
    // build a plot per record, so they take fewer.
    int samples = 200;
};

// What the intact reply of a list gives, made once per list.
struct Reference
{
    // The bytes that get parsed, whereas text is the stream feed() compares lists with. They hold
    // the same content unless a probe overrides reply(), which none here does.
    QByteArray reply;
    QString text;
    QStringList records;
    // In the same order as records, so one position serves both. Needed where a half-read record
    // can be recognised by its Id alone.
    QList<int> ids;
};

// Turns a function that fills a list into the maker a Subject needs. List must have a default
// constructor. Each call of the maker builds a new instance, so no test sees what another one left
// behind.
template<class List, class Fill>
std::function<std::unique_ptr<Probe>(bool)> listMaker(Fill fill)
{
    // The fill function is captured by value because the maker stays in the table long after the
    // temporary passed in is gone.
    return [fill](bool filled) -> std::unique_ptr<Probe> {
        auto probe = std::make_unique<ListProbe<List>>();
        if (filled)
            fill(probe->list);
        return probe;
    };
}

// Three links of a sensor network, one with no attach moment.
template<class List, class Record>
std::function<std::unique_ptr<Probe>(bool)> linkMaker()
{
    return listMaker<List>([](List &l) {
        for (int i = 1; i <= 3; ++i) {
            Record r;
            r.Id = i;
            // Device ids 11 to 13 differ from the link ids 1 to 3, so the two attributes cannot be
            // swapped unnoticed.
            r.SetupDeviceId = 10 + i;
            // A compile-time branch: for a record type whose parentAttribute is null the
            // assignment is not instantiated, so such a type needs no usable parentMember().
            if constexpr (Record::parentAttribute != nullptr)
                r.*Record::parentMember() = 4;
            // The second link keeps its default attach moment, so the lists are also tried with a
            // record whose moment was never set.
            if (i != 2)
                r.AttachedDateTime = at(i);
            r.DetachedDateTime = at(i + 3);
            l.add(r);
        }
    });
}

// Adds graphs 11, 12 and 13, each with one curve, so a cut or a corrupted byte can also fall
// inside an element nested in a record.
void fillTiles(DashboardItems &pool)
{
    for (int i = 1; i <= 3; ++i) {
        auto *graph = new DashboardItemGraph(10 + i, nullptr);
        graph->Title = nasty(i);
        graph->setYAxisLeftTitle(nasty(i + 10));
        auto *curve = new DashboardItemGraphCurveDeviceChannel(10 + i, 100 + i);
        curve->Title = nasty(i + 20);
        curve->Unit = QStringLiteral("°C");
        curve->DeviceId = i;
        curve->DeviceChannelId = 2 * i;
        graph->addCurve(curve);
        pool.add(graph);
    }
}

// The pool must already hold three tiles, because dashboard i takes the one at position i - 1
// without a check. The second dashboard also gets the tile at position 2, which the third one uses
// too: one dashboard with two tiles, and one tile on two dashboards.
void fillDashboards(Dashboards &dashboards)
{
    for (int i = 1; i <= 3; ++i) {
        Dashboard *dashboard = dashboards.add(20 + i);
        dashboard->Name = nasty(i);
        dashboard->SetupId = 7;
        dashboard->UserId = i;
        dashboard->insertItem(dashboards.pool->dashboardItem(i - 1), 0, 0);
        if (i == 2)
            dashboard->insertItem(dashboards.pool->dashboardItem(2), 1, 0);
    }
}

// Names every collection under test, with its maker and the rules feed() holds it to. A new
// collection needs just one entry here to be run through the cuts, the corruptions, the malformed
// replies and the repeated reads. Lookups use at(), which throws for an unknown name.
std::map<QString, Subject> const &subjects()
{
    // Built on first use and constant from then on, so references to its entries stay valid for
    // the whole run. The map sorts by name, which also sets the order of the test rows.
    static const std::map<QString, Subject> table = [] {
        std::map<QString, Subject> t;
        const HalfRead added = HalfRead::AddedValues;

        // Records of the organisation's configuration.
        t["Channels"] = {listMaker<Channels>([](Channels &l) {
                             for (int i = 1; i <= 4; ++i) {
                                 Channel *c = l.add(i, nasty(i), 2, 3);
                                 c->Description = nasty(i + 10);
                                 c->Unit = QStringLiteral("µm");
                             }
                         }),
                         false, added};
        t["ChannelDataTypes"] = {listMaker<ChannelDataTypes>([](ChannelDataTypes &l) {
                                     for (int i = 1; i <= 4; ++i)
                                         l.add(i, nasty(i));
                                 }),
                                 false, added};
        t["CombinedDeviceChannels"] = {[](bool filled) -> std::unique_ptr<Probe> {
                                           auto p = std::make_unique<ListProbe<CombinedDeviceChannels>>();
                                           if (filled)
                                               for (int i = 1; i <= 4; ++i) {
                                                   CombinedDeviceChannel *c = p->list.add(i);
                                                   c->Name = nasty(i);
                                                   c->DevicesId = 5;
                                                   c->ChannelId = i;
                                                   c->DeviceId = 9;
                                               }
                                           return p;
                                       },
                                       false, added};
        t["Configurations"] = {listMaker<Configurations>([](Configurations &l) {
                                   for (int i = 1; i <= 4; ++i)
                                       l.add(i, 3, at(i))->Comments = nasty(i);
                               }),
                               false, added};
        t["Devices"] = {listMaker<Devices>([](Devices &l) {
                            for (int i = 1; i <= 4; ++i) {
                                Device *d = l.add(i, 2);
                                d->SerialNumber = nasty(i);
                                d->Description = nasty(i + 10);
                                // 47.25 plus a whole number and -8.125 have exact binary forms, so
                                // rounding plays no part in these two fields.
                                d->LocationLatitude = 47.25 + i;
                                d->LocationLongitude = -8.125;
                                d->FromDateTime = at(i);
                                d->TillDateTime = at(i + 1);
                            }
                        }),
                        false, added};
        t["DeviceCategories"] = {listMaker<DeviceCategories>([](DeviceCategories &l) {
                                     for (int i = 1; i <= 4; ++i) {
                                         DeviceCategory *c = l.add(i, nasty(i));
                                         c->Description = nasty(i + 10);
                                         // Alternates between 1 and 0, so that both states of the
                                         // flag are written and read back.
                                         c->IsGateway = i % 2;
                                     }
                                 }),
                                 false, added};
        t["DeviceTypes"] = {listMaker<DeviceTypes>([](DeviceTypes &l) {
                                for (int i = 1; i <= 4; ++i) {
                                    DeviceType *d = l.add(i, nasty(i));
                                    d->Description = nasty(i + 10);
                                    d->DeviceCategoryId = i;
                                }
                            }),
                            false, added};
        t["ParticleDevices"] = {listMaker<ParticleDevices>([](ParticleDevices &l) {
                                    for (int i = 1; i <= 4; ++i) {
                                        ParticleDevice *d = l.add(i, nasty(i));
                                        d->Description = nasty(i + 10);
                                        d->Configuration = nasty(i + 20);
                                        d->LastContact = at(i);
                                    }
                                }),
                                false, added};
        t["PermissionTypes"] = {listMaker<PermissionTypes>([](PermissionTypes &l) {
                                    for (int i = 1; i <= 4; ++i)
                                        l.add(i, nasty(i));
                                }),
                                false, added};
        // Does without listMaker because that builds its list with no arguments, while this one is
        // given three null pointers.
        t["Permissions"] = {[](bool filled) -> std::unique_ptr<Probe> {
                                auto p = std::make_unique<ListProbe<Permissions>>(nullptr, nullptr, nullptr);
                                if (filled)
                                    for (int i = 1; i <= 4; ++i) {
                                        Permission *r = p->list.add(i);
                                        r->UserId = i;
                                        r->PermissionTypeId = 2;
                                        r->ReadAccess = true;
                                        r->WriteAccess = i % 2;
                                    }
                                return p;
                            },
                            false, added};
        t["Plants"] = {listMaker<Plants>([](Plants &l) {
                           for (int i = 1; i <= 4; ++i) {
                               Plant *p = l.add(i);
                               p->PlantTypeId = 2;
                               p->Height = 1.5 * i;
                               // Unlike the other decimals here, 0.1 * i has no exact binary form;
                               // for i = 3 the product is 0.30000000000000004. As records are
                               // compared by their text, the value must give the same text after
                               // being written, read and written again.
                               p->LocationLatitude = 0.1 * i;
                           }
                       }),
                       false, added};
        t["PlantTypes"] = {listMaker<PlantTypes>([](PlantTypes &l) {
                               for (int i = 1; i <= 4; ++i)
                                   l.add(i, nasty(i), nasty(i + 10));
                           }),
                           false, added};
        t["Users"] = {listMaker<Users>([](Users &l) {
                          for (int i = 1; i <= 4; ++i) {
                              User *u = l.add(i, nasty(i));
                              u->FirstName = nasty(i + 10);
                              u->Email = QStringLiteral("u%1@example.org").arg(i);
                              u->Admin = i == 1;
                          }
                      }),
                      false, added};

        // Setups, their members and links, the model catalogue and setup models.
        t["Setups"] = {listMaker<Setups>([](Setups &l) {
            for (int i = 1; i <= 4; ++i) {
                Setup *s = l.add(i, nasty(i));
                s->StartDateTime = at(i);
                s->Description = nasty(i + 10);
                s->LocationTimeZone = QStringLiteral("Europe/Zürich");
                s->LocationAltitude = 412.5;
            }
        })};
        // With the maker alone, the defaults apply: records are matched by Id on a second read, a
        // half-read record leaves no trace, and 200 samples are taken.
        t["SetupDevices"] = {listMaker<SetupDevices>([](SetupDevices &l) {
            for (int i = 1; i <= 4; ++i)
                l.add(i, 3, 10 + i, nasty(i));
        })};
        t["SetupPlants"] = {listMaker<SetupPlants>([](SetupPlants &l) {
            for (int i = 1; i <= 4; ++i)
                l.add(i, 3, 10 + i, nasty(i));
        })};
        // The second value sets appends: reading the three links into a filled list gives six
        // records, not three.
        t["SetupGateways"] = {linkMaker<SetupGateways, SetupGateway>(), true};
        t["SetupNodes"] = {linkMaker<SetupNodes, SetupNode>(), true};
        t["SetupGatewaySensors"] = {linkMaker<SetupGatewaySensors, SetupGatewaySensor>(), true};
        t["SetupSensors"] = {linkMaker<SetupSensors, SetupSensor>(), true};
        t["SetupPlantDevices"] = {listMaker<SetupPlantDevices>([](SetupPlantDevices &l) {
                                      for (int i = 1; i <= 3; ++i) {
                                          SetupPlantDevice d;
                                          d.Id = i;
                                          d.SetupPlantId = 5;
                                          d.SetupDeviceId = 10 + i;
                                          l.add(d);
                                      }
                                  }),
                                  true};
        // Each model carries a parameter, a derived variable and an independent variable, so
        // replies also break inside nested lists. The last value of the entry sets firstWins,
        // which limits the check after a garbled but complete reply to the Ids.
        t["Models"] = {[](bool filled) -> std::unique_ptr<Probe> {
            auto p = std::make_unique<ListProbe<Models>>();
            if (filled)
                for (int i = 1; i <= 2; ++i) {
                    Model m;
                    m.Id = i;
                    m.Name = nasty(i);
                    m.Description = nasty(i + 10);
                    ModelParameter parameter;
                    parameter.Id = 10 + i;
                    parameter.Name = nasty(i + 20);
                    parameter.DefaultValue = 0.25;
                    m.parameters.add(parameter);
                    ModelDerivedVariable derived;
                    derived.Id = 20 + i;
                    derived.Unit = QStringLiteral("m³");
                    m.derivedVariables.add(derived);
                    ModelIndependentVariable independent;
                    independent.Name = QStringLiteral("t");
                    m.independentVariables.add(independent);
                    p->list.add(m);
                }
            return p;
        },
                       false, HalfRead::Dropped, true};
        // Both the simulation and the calibration part get entries, so the nested lists of each
        // take part in the cuts and in the repeated read of recordReadAgain(). The list appends: a
        // second read of its two records makes four.
        t["SetupModels"] = {listMaker<SetupModels>([](SetupModels &l) {
                                for (int i = 1; i <= 2; ++i) {
                                    SetupModel m;
                                    m.Id = i;
                                    m.SetupId = 3;
                                    m.ModelId = 1;
                                    m.Name = nasty(i);
                                    m.Description = nasty(i + 10);
                                    m.StartDateTime = at(i);
                                    SetupModelSimulationParameter parameter;
                                    parameter.ParameterId = 11;
                                    parameter.Value = 2.5;
                                    m.simulation.parameters.add(parameter);
                                    SetupModelSimulationDataVariable data;
                                    data.DataVariableId = 3;
                                    data.DeviceId = 4;
                                    m.simulation.dataVariables.add(data);
                                    SetupModelCalibrationOptimizerVariable optimizer;
                                    optimizer.Id = 30 + i;
                                    optimizer.VariableId = 11;
                                    m.calibration.optimizerVariables.add(optimizer);
                                    SetupModelCalibrationObjectiveVariable objective;
                                    objective.Id = 40 + i;
                                    objective.StdDev = 0.5;
                                    m.calibration.objectiveVariables.add(objective);
                                    l.add(m);
                                }
                            }),
                            true};

        // Derived channels.
        t["DeviceTransformations"] = {[](bool filled) -> std::unique_ptr<Probe> {
            auto p = std::make_unique<TransformationsProbe>();
            if (filled)
                for (int i = 1; i <= 3; ++i) {
                    DeviceTransformation *d = nullptr;
                    // Mixes two kinds in one list: the second record is an equation, the first and
                    // third are averages. The equation text holds <, & and quotes, which have to
                    // be escaped inside an attribute.
                    if (i == 2) {
                        auto *equation = new DeviceTransformationEquation();
                        equation->Equation = QStringLiteral("x < 2 && y > \"3\"");
                        d = equation;
                    } else {
                        d = new DeviceTransformationAverage();
                    }
                    d->Id = i;
                    d->DeviceId = 5;
                    // Taken from kind(), so the type id written with the record agrees with the
                    // class of the object.
                    d->DeviceTransformationTypeId = int(d->kind());
                    d->SortOrder = i;
                    d->Name = nasty(i);
                    d->StartDateTime = at(i);
                    p->list.add(d);
                }
            return p;
        },
                                      false, HalfRead::Dropped, true};
        t["DeviceTransformationTypes"] = {
            listMaker<DeviceTransformationTypes>([](DeviceTransformationTypes &l) {
                for (int i = 1; i <= 3; ++i) {
                    DeviceTransformationType *type = l.add(i, nasty(i));
                    type->Description = nasty(i + 10);
                    // Ids, names and units are parallel lists with one entry per channel, and
                    // NumChannels below must equal their length, here 2.
                    for (int c = 0; c < 2; ++c) {
                        type->channelIds.append(c);
                        type->channelNames.append(nasty(c + 20));
                        type->channelUnits.append(QStringLiteral("°"));
                    }
                    type->NumChannels = 2;
                }
            }),
            false, added};

        // Dashboards: the tile pool, and dashboards whose rows name its tiles.
        t["DashboardItems"] = {[](bool filled) -> std::unique_ptr<Probe> {
            auto p = std::make_unique<DashboardItemsProbe>();
            if (filled)
                fillTiles(p->store.dashboardItems);
            return p;
        },
                               false, HalfRead::Dropped, true, 40};
        t["Dashboards"] = {[](bool filled) -> std::unique_ptr<Probe> {
                               auto p = std::make_unique<DashboardsProbe>();
                               // Rows resolve tiles in the pool, which the store reads first.
                               fillTiles(p->store.dashboardItems);
                               // Has to follow the tiles: fillDashboards() takes them from the
                               // pool by position.
                               if (filled)
                                   fillDashboards(p->store.dashboards);
                               return p;
                           },
                           false, HalfRead::Dropped, false, 50};
        return t;
    }();
    return table;
}

// A snapshot of the records as text, in list order. Being plain strings, it stays usable when a
// later parse changes or replaces the records.
QStringList recordTexts(Probe &probe)
{
    QStringList texts;
    for (int i = 0; i < probe.count(); ++i)
        texts.append(probe.recordText(i));
    return texts;
}

// Builds the expected result once per name from a filled instance and keeps it. Entries of a
// std::map do not move when others are added, so a reference returned earlier stays valid while
// further names are cached.
Reference const &reference(QString const &name)
{
    static std::map<QString, Reference> cache;
    auto it = cache.find(name);
    if (it == cache.end()) {
        const auto probe = subjects().at(name).make(true);
        // The ids start out empty and are filled in by the loop below. All parts are copies, so
        // nothing points into the probe, which is gone when this block ends.
        Reference r{probe->reply(), probe->xml().stream(), recordTexts(*probe), {}};
        for (int i = 0; i < probe->count(); ++i)
            r.ids.append(probe->recordId(i));
        it = cache.emplace(name, r).first;
    }
    return it->second;
}

// Deterministic positions and bytes for the corruptions.
quint32 nextRandom(quint32 &state)
{
    // A linear congruential step; the unsigned product wraps at 2^32, which is well defined. The
    // low bits of such a generator repeat after few steps, the lowest one simply alternating, so
    // they are shifted out. Results are below 2^24, which is also the limit for the positions that
    // can be picked in a reply.
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

} // namespace

// QtTest runs the private slots as tests, and a slot named with _data supplies the rows for the
// slot of the same name. The tests on whole collections take their rows from subjects(), and three
// of them do their checking in feed(); the last tests deal with single transformations and with
// scrambled frames.
class TestBadReplies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void truncated_data();
    void truncated();
    void corrupted_data() { classes(); }
    void corrupted();
    void malformed_data();
    void malformed();
    void recordReadAgain_data();
    void recordReadAgain();
    void transformationKindReadAgain_data();
    void transformationKindReadAgain();
    void scrambledFrameDamaged_data();
    void scrambledFrameDamaged();

private:
    // Kept out of the slots section, because QtTest would otherwise run it as a test of its own.
    static void classes();

    // Reads a bad reply into a fresh and into a filled instance, checks what
    // it left, then reads the intact reply and checks the list again.
    void feed(QString const &name, QByteArray const &bad, bool truncatedReply, int cut = -1);

    QElapsedTimer m_timer;
};

void TestBadReplies::initTestCase()
{
    // Sends the writable standard locations to test directories, so that the run leaves the user's
    // own settings and data alone. It comes first because the collections are created later, by
    // the data functions.
    QStandardPaths::setTestModeEnabled(true);
    m_timer.start();
}

void TestBadReplies::cleanupTestCase()
{
    qInfo("TestBadReplies - %lld ms", static_cast<long long>(m_timer.elapsed()));
}

void TestBadReplies::classes()
{
    QTest::addColumn<QString>("name");
    // The collection name is both the row's tag and its only value, so a single collection can be
    // picked on the command line.
    for (auto const &entry : subjects())
        QTest::newRow(qPrintable(entry.first)) << entry.first;
}

// The flag truncatedReply selects the strict checks: the parse must fail and only whole records
// may be left, with the one exception halfRead allows. The cut only shapes the failure message. A
// failed QVERIFY2 leaves just this function, so callers that loop have to ask
// QTest::currentTestFailed() themselves.
void TestBadReplies::feed(QString const &name, QByteArray const &bad, bool truncatedReply, int cut)
{
    Subject const &subject = subjects().at(name);
    Reference const &intactReply = reference(name);
    QByteArray const &intact = intactReply.reply;
    QString const &intactText = intactReply.text;
    QStringList const &intactRecords = intactReply.records;
    const int total = intactRecords.size();
    const QByteArray where = cut >= 0 ? QByteArray("cut at ") + QByteArray::number(cut) + ": " + bad.right(40)
                                      : bad.left(60);

    // The fresh instance shows what the bad reply yields on its own, the filled one whether it
    // harms records that are already held.
    for (const bool filled : {false, true}) {
        const auto probe = subject.make(filled);
        const bool ok = parseBytes(probe->xml(), bad);
        const QByteArray context = (filled ? "filled, " : "fresh, ") + where;
        // Only truncated replies are bound to a parse result. Other bad replies may be accepted or
        // refused, as a corrupted byte can leave well-formed XML behind.
        if (truncatedReply)
            QVERIFY2(!ok, context.constData());

        const QStringList after = recordTexts(*probe);
        // A single corrupted byte can turn a held Id into a new one: with four records held, a
        // garbled Id may make a fifth. A truncated reply brings no foreign Ids, so there the limit
        // stays at the total. These size checks also have to pass before the loop below uses
        // positions in the intact records.
        if (!subject.appends) {
            // Each record element adds at most one record beyond those held.
            QVERIFY2(after.size() <= total + (filled && !truncatedReply ? 1 : 0), context.constData());
        } else {
            QVERIFY2(after.size() <= (filled ? 2 * total : total), context.constData());
        }

        if (truncatedReply) {
            // A cut reply yields the records before the cut, in order, each
            // whole; only where the list keeps what the start tag gave add()
            // may the last one stand with just those values.
            if (filled && !subject.appends) {
                // The records ahead of the cut carry the values already held, so the whole list
                // must still give the same text, its own attributes included.
                QVERIFY2(probe->xml().stream() == intactText, context.constData());
            } else {
                // Reached by fresh instances, where nothing was held, and by filled appending
                // lists. With three records held and five after the read, positions 3 and 4 are
                // compared with intact records 0 and 1.
                const int held = filled ? total : 0;
                QVERIFY2(after.mid(0, held) == intactRecords.mid(0, held), context.constData());
                for (int i = held; i < after.size(); ++i) {
                    const int original = i - held;
                    const bool last = i == after.size() - 1;
                    // Only the last record can be the one the reply broke off in. Its other values
                    // may be unset, so the Id alone is compared; every earlier record must match
                    // in full.
                    if (last && subject.halfRead == HalfRead::AddedValues) {
                        QVERIFY2(probe->recordId(i) == intactReply.ids.at(original), context.constData());
                        continue;
                    }
                    QVERIFY2(after.at(i) == intactRecords.at(original),
                             (context + "\nrecord " + QByteArray::number(i) + ": " + after.at(i).toUtf8())
                                 .constData());
                }
            }
        }

        // The intact reply still reads: a keyed list holds every record as
        // sent, an appending list appends them all once more.
        const int before = probe->count();
        QVERIFY2(parseBytes(probe->xml(), intact), context.constData());
        const QStringList reread = recordTexts(*probe);
        // Whatever the bad reply left stays in front and the intact records follow. If a cut reply
        // left two of three records in a fresh list, five are expected now, and those from
        // position 2 on must equal the intact ones.
        if (subject.appends) {
            QVERIFY2(reread.size() == before + total, context.constData());
            QVERIFY2(reread.mid(before) == intactRecords, context.constData());
        } else if (truncatedReply) {
            // No strays are possible after a cut: a record that was half read has its proper Id,
            // so the intact reply completes it and the whole text must match.
            QVERIFY2(probe->xml().stream() == intactText, context.constData());
        } else if (subject.firstWins) {
            // A held record is not overwritten here, so values garbled by the bad reply may
            // remain. What can be asked is that each Id of the intact reply is present.
            QList<int> ids;
            for (int i = 0; i < probe->count(); ++i)
                ids.append(probe->recordId(i));
            for (int i = 0; i < total; ++i)
                QVERIFY2(ids.contains(intactReply.ids.at(i)), context.constData());
        } else {
            // Looks for each intact record instead of comparing whole lists, since a garbled Id
            // may have left an extra record that the intact reply does not remove.
            for (QString const &record : intactRecords)
                QVERIFY2(reread.contains(record), (context + "\nmissing: " + record.toUtf8()).constData());
        }
    }
}

void TestBadReplies::truncated_data()
{
    classes();
}

void TestBadReplies::truncated()
{
    QFETCH(QString, name);
    Subject const &subject = subjects().at(name);
    const QByteArray intact = reference(name).reply;
    // Everything up to the '>' that closes the root element is cut off; a
    // cut after it loses only white space.
    const int complete = intact.lastIndexOf('>') + 1;
    // lastIndexOf() gives -1 when there is no '>', which makes this 0: a collection that writes no
    // element at all fails here instead of passing without a single cut.
    QVERIFY(complete > 0);
    // Short replies are cut at every byte. For longer ones the added 1 keeps the number of cuts
    // within samples: 1000 bytes and 200 samples give a step of 6, so cuts at 0, 6 and on to 996,
    // which are 167.
    const int step = complete <= subject.samples ? 1 : complete / subject.samples + 1;
    for (int cut = 0; cut < complete; cut += step) {
        feed(name, intact.left(cut), true, cut);
        // The checks in feed() return only from feed(). Without this the loop would go on and
        // report the same fault for every later cut.
        if (QTest::currentTestFailed())
            return;
    }
    // One byte short of the end tag, and the whole document.
    feed(name, intact.left(complete - 1), true, complete - 1);
    // Passed as not truncated, because the document is whole and only white space after the root
    // element can be lacking.
    feed(name, intact.left(complete), false, complete);
}

void TestBadReplies::corrupted()
{
    QFETCH(QString, name);
    Subject const &subject = subjects().at(name);
    const QByteArray intact = reference(name).reply;
    // Characters with a meaning in XML, a few plain ones, and two bytes that break UTF-8: 0xC3
    // opens a two-byte sequence and 0xFF never occurs. Keep hex digits from following an \x
    // escape, which would absorb them. The index below leaves out the terminating zero by
    // subtracting 1 from sizeof.
    static const char replacements[] = "<>&\"'/= x0\xC3\xFF";
    // A fixed start value for each collection, so a failing corruption comes back at the same
    // place in the next run.
    quint32 state = 20240315u;
    for (int n = 0; n < subject.samples; ++n) {
        QByteArray bad = intact;
        const int position = int(nextRandom(state) % quint32(bad.size()));
        // The chosen character may equal the one it replaces, which leaves the reply intact. That
        // is allowed, since feed() is told the reply is not truncated and then does not demand a
        // failed parse.
        bad[position] = replacements[nextRandom(state) % (sizeof(replacements) - 1)];
        feed(name, bad, false, position);
        if (QTest::currentTestFailed())
            return;
    }
}

// Rows marked truncatedReply are not well-formed XML: the parse must fail and a filled keyed list
// must stay as it was. The other rows may be accepted, and are judged by the number of records and
// by the intact reply read afterwards.
void TestBadReplies::malformed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("truncatedReply");

    for (auto const &entry : subjects()) {
        const QString name = entry.first;
        const QByteArray intact = reference(name).reply;
        const QByteArray row = name.toUtf8();
        auto add = [&](char const *what, QByteArray const &reply, bool truncatedReply) {
            QTest::newRow((row + ": " + what).constData()) << name << reply << truncatedReply;
        };
        add("empty", QByteArray(), true);
        add("white space", "  \n", true);
        add("not xml", "not xml", true);
        // Starts like a document, but its br element is never closed, so as XML it is not
        // well-formed and has to be refused.
        add("html error page",
            "<!DOCTYPE html>\n<html><head><title>502 Bad Gateway</title></head>"
            "<body><h1>Bad Gateway</h1><p>The proxy got no answer.<br></p></body></html>",
            true);
        add("error element", "<Error Message=\"x\" Path=\"y\"/>", false);
        // Keeps the root's start and end tags and puts the error element in place of the records.
        // It counts on the reply opening with the root tag itself, as the first '>' is taken for
        // the end of that tag.
        add("error element inside the list", intact.left(intact.indexOf('>') + 1) + "<Error Message=\"x\" Path=\"y\"/>"
                                                 + intact.mid(intact.lastIndexOf("</")),
            false);

        QString stripped = QString::fromUtf8(intact);
        // Drops every attribute, Ids included. The pattern runs to the next double quote, which
        // works because quotes inside a value are written escaped; line breaks within a value are
        // matched too.
        stripped.replace(QRegularExpression(QStringLiteral(" [A-Za-z_]+=\"[^\"]*\"")), QString());
        add("attributes missing", stripped.toUtf8(), false);

        // Matches attribute values that are a number from quote to quote, such as "47.25" or
        // "-8.125". A moment with a T or colons in it does not match and stays as it is.
        const QRegularExpression number(QStringLiteral("=\"-?[0-9][0-9.eE+-]*\""));
        // Covers text that is no number, an empty value, one too large for a double, one too large
        // for 64 bits, and spellings that some number readers accept. Each numeric attribute gets
        // the same text, so the records also end up with identical Id values.
        for (char const *text : {"abc", "", "1e999", "99999999999999999999", "nan", "-", "0x1F", " 7 "}) {
            QString broken = QString::fromUtf8(intact);
            broken.replace(number, QStringLiteral("=\"%1\"").arg(QLatin1String(text)));
            add(QByteArray("numbers as \"").append(text).append('"').constData(), broken.toUtf8(), false);
        }
        // The list's own element name, and the record element's as written.
        const QByteArray listElement = intact.mid(1, intact.indexOf('>') - 1);
        // The first '<' behind the root's start tag opens the first record. The name runs up to
        // the first space: "<Item Id=" would give "Item". Without any space it becomes empty.
        const int recordStart = intact.indexOf('<', intact.indexOf('>'));
        QByteArray recordElement = intact.mid(recordStart + 1);
        recordElement.truncate(recordElement.indexOf(' ') < 0 ? 0 : recordElement.indexOf(' '));
        // Opens 3000 records inside one another, all with Id 1. The document is well-formed, so it
        // reaches the record readers, and one that calls itself for every level has to cope with
        // that depth.
        add("record elements nested deep",
            "<" + listElement + ">" + QByteArray("<" + recordElement + " Id=\"1\">").repeated(3000)
                + QByteArray("</" + recordElement + ">").repeated(3000) + "</" + listElement + ">",
            false);
        // Each entity repeats the one before it 100 times: a is 100 characters, b 10,000 and c
        // 1,000,000, so one short Name attribute stands for a million characters.
        add("entities expanding without end",
            "<!DOCTYPE " + listElement + " [<!ENTITY a \"" + QByteArray("x").repeated(100)
                + "\"><!ENTITY b \"" + QByteArray("&a;").repeated(100) + "\"><!ENTITY c \""
                + QByteArray("&b;").repeated(100) + "\">]><" + listElement + "><" + recordElement
                + " Id=\"1\" Name=\"&c;\"/></" + listElement + ">",
            false);
        // The pattern of a line break and two spaces matches only the children of the root,
        // because deeper elements are indented further. It depends on the writer's indentation;
        // with another one no Unknown element would be put in.
        add("unknown elements and attributes",
            QString::fromUtf8(intact)
                .replace(QStringLiteral("\n  <"), QStringLiteral("\n  <Unknown Zz=\"1\"/><"))
                .replace(QStringLiteral(" Id=\""), QStringLiteral(" Extra=\"&amp;\" Id=\""))
                .toUtf8(),
            false);
    }
}

void TestBadReplies::malformed()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, reply);
    QFETCH(bool, truncatedReply);
    feed(name, reply, truncatedReply);
}

void TestBadReplies::recordReadAgain_data()
{
    QTest::addColumn<QString>("name");
    for (auto const &entry : subjects()) {
        // A model read again adds the quantities to those it holds (a
        // partial update); the catalogue never reads a held one again.
        if (entry.first != QLatin1String("Models"))
            QTest::newRow(qPrintable(entry.first)) << entry.first;
    }
}

// A listed record that reads its own element again (a retried or repeated
// reply) ends as it was: children are replaced, not appended once more.
void TestBadReplies::recordReadAgain()
{
    QFETCH(QString, name);
    const auto probe = subjects().at(name).make(true);
    // An empty list would skip the loop and pass without having read anything.
    QVERIFY(probe->count() > 0);
    for (int i = 0; i < probe->count(); ++i) {
        // Taken before the parse, since the record is about to read this very text into itself.
        const QString text = probe->recordText(i);
        QVERIFY(parseBytes(*probe->record(i), text.toUtf8()));
        QCOMPARE(probe->recordText(i), text);
    }
    // Besides the records one by one, the list as a whole must be unchanged: no record added and
    // no neighbour altered. The expected text comes from another instance, so the makers have to
    // fill the same values each time.
    QCOMPARE(probe->xml().stream(), reference(name).text);
}

void TestBadReplies::transformationKindReadAgain_data()
{
    QTest::addColumn<int>("kind");
    // Counts through the kinds by number, so a kind added to the enumeration gets its row without
    // a change here.
    for (int kind = 0; kind < deviceTransformationKindCount(); ++kind)
        QTest::newRow(deviceTransformationKindInfo(DeviceTransformationKind(kind)).elementName) << kind;
}

void TestBadReplies::transformationKindReadAgain()
{
    QFETCH(int, kind);
    std::unique_ptr<DeviceTransformation> written(createDeviceTransformation(kind));
    QVERIFY(written);
    // Only fields common to all kinds are set; those of a particular kind keep the values its
    // constructor gave them.
    written->Id = 4;
    written->Name = nasty(kind);
    written->StartDateTime = at(2);
    const QString text = written->stream();
    // A second object of the same kind, so the first comparison shows that everything written is
    // also read. The read after that goes into an object that is already filled and must not
    // change it.
    std::unique_ptr<DeviceTransformation> read(createDeviceTransformation(kind));
    QVERIFY(parseBytes(*read, text.toUtf8()));
    QCOMPARE(read->stream(), text);
    QVERIFY(parseBytes(*read, text.toUtf8()));
    QCOMPARE(read->stream(), text);
    // Cut short, it keeps what it had.
    QVERIFY(!parseBytes(*read, text.left(text.size() / 2).toUtf8()));
    QVERIFY(parseBytes(*read, text.toUtf8()));
    QCOMPARE(read->stream(), text);
}

namespace {

// Used both for building frames and for the SimpleCrypt under test. With two different keys the
// frames would be refused as garbage, and the damage they are made to show would never be reached.
quint64 const scramblerKey = Q_UINT64_C(0x0c2ad4a4acb9f023);

// A frame as the scrambler writes it: version 3, the flags, then the body
// (one free byte, integrity data, payload) chained byte by byte under the key.
QByteArray scrambledFrame(char flags, QByteArray const &payload)
{
    QByteArray body = QByteArray(1, 'x') + payload;
    char previous = 0;
    for (int i = 0; i < body.size(); ++i) {
        // Each byte is combined with one key byte, lowest first and starting over after eight, so
        // byte 9 uses key byte 1 again. It is also combined with the previous byte in its
        // scrambled form, which is why previous is read after the assignment; the first byte has 0
        // there.
        body[i] = char(body.at(i) ^ char((scramblerKey >> (8 * (i % 8))) & 0xff) ^ previous);
        previous = body.at(i);
    }
    // The version and the flags stand in front of the chained part and are not scrambled, so a
    // changed flags byte leaves the body readable.
    return QByteArray(1, 0x03) + QByteArray(1, flags) + body;
}

} // namespace

void TestBadReplies::scrambledFrameDamaged_data()
{
    // The flags byte is not covered by the checksum: one damaged byte makes a
    // frame that claims compression without any integrity data.
    QTest::addColumn<QByteArray>("frame");
    // The payload follows the layout of qCompress(): four bytes of size, highest first, then the
    // zlib stream. 0x7ff00000 claims 2,146,435,072 bytes, while only a zlib header and a few stray
    // bytes follow.
    QTest::newRow("claims 2 GB") << scrambledFrame(0x01, QByteArray::fromHex("7ff00000789c") + "damaged");
    // Claims 0x00100000, or 1,048,576 bytes, in front of a proper stream that holds eight. mid(4)
    // removes the true size qCompress() wrote. Deflate expands to roughly 1032 times its input at
    // best, so a stream this short cannot give that much.
    QTest::newRow("claims more than deflate gives")
        << scrambledFrame(0x01, QByteArray::fromHex("00100000") + qCompress(QByteArray(8, 'a')).mid(4));
    // Two bytes where the size alone takes four.
    QTest::newRow("no room for the size") << scrambledFrame(0x01, QByteArray::fromHex("0000"));
}

void TestBadReplies::scrambledFrameDamaged()
{
    QFETCH(QByteArray, frame);
    SimpleCrypt crypt(scramblerKey);
    QElapsedTimer timer;
    timer.start();
    // An empty result does not prove a refusal, because an empty text decrypts to the same; the
    // error code tells the two apart.
    QCOMPARE(crypt.decryptToByteArray(frame), QByteArray());
    QCOMPARE(crypt.errorCode, int(SimpleCrypt::ErrorIntegrityFailed));
    // Catches a decoder that works through the claimed size before it notices that the data cannot
    // fill it.
    QVERIFY(timer.elapsed() < 1000);

    // Frames that do compress, up to deflate's best ratio, still read.
    for (QByteArray const &plain : {QByteArray(), QByteArray("pw"), QByteArray(1 << 20, 'a')}) {
        // The object has just reported an error, so these rounds also show that it still works
        // afterwards and that the error code is set back. The last text is 1,048,576 bytes long,
        // the very size refused above, but here the stream really holds that much.
        crypt.compression = SimpleCrypt::CompressionAlways;
        QCOMPARE(crypt.decryptToByteArray(crypt.encryptToByteArray(plain)), plain);
        QCOMPARE(crypt.errorCode, int(SimpleCrypt::ErrorNoError));
        // Compressed and without integrity data, like the damaged frames, but with a size that
        // fits its stream, so it must be read.
        QCOMPARE(crypt.decryptToByteArray(scrambledFrame(0x01, qCompress(plain, 9))), plain);
    }
}

// Creates the application object before the tests run, which the tile collections need for their
// plots. The moc file is included because the Q_OBJECT class is defined in a source file and not
// in a header.
QTEST_MAIN(TestBadReplies)
#include "test_badreplies.moc"
