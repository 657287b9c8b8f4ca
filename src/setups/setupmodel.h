#pragma once

#include "setupmodelcalibration.h"
#include "setupmodelsimulation.h"
#include "xml.h"
#include "xmlfields.h"
#include "setupslist.h"

#include <QDateTime>

// A catalogue model put to work in one setup, with exactly one set of
// simulation settings and one of calibration settings.
class SetupModel : public Xml
{
public:
    QString stream() override;
    // A simulation or calibration child replaces the held settings as a whole
    // (entries and value series included); a child whose text breaks off
    // leaves them as they were.
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    static XmlFields<SetupModel> const &fields();

    int Id = -1;
    int SetupId = -1;
    int ModelId = -1; // Model::Id in the catalogue
    QString Name;
    QString Description;
    QDateTime StartDateTime;
    QDateTime StopDateTime;
    bool CalculateSimulation = false;
    bool CalculateCalibration = false;
    SetupModelSimulation simulation;
    SetupModelCalibration calibration;
};

// The setup models of the loaded setups; no key, every one appended.
class SetupModels : public WholeRecordList<SetupModels, SetupModel, XmlNoKey>
{
public:
    static constexpr const char *listElement = "SetupModels";
    static constexpr const char *recordElement = "SetupModel";
    static constexpr XmlListMatch match = XmlListMatch::Append;

    SetupModel *addParsed(QXmlStreamAttributes const &) { return add(SetupModel()); }

    SetupModel *setupModel(int position) { return item(position); }
    SetupModel *setupModelWithId(int id) { return withId(id); }
};
