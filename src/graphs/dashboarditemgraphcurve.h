#pragma once

#include "valuekinds.h"
#include "xml.h"

#include <QColor>
#include <QString>

class XmlLine;

// Stored description of one curve of a dashboard graph tile. The kind of a
// stored description is its element name, which equals the class name; its
// Type is the value kind it shows.
class DashboardItemGraphCurve : public Xml, public ValueKinds
{
public:
    DashboardItemGraphCurve(int graphId, int id);
    ~DashboardItemGraphCurve() override;

    QString stream() override = 0;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override = 0;

    void init();

    // The element name of a kind, or empty for a value outside the enum.
    static QString elementName(int curveType);
    // A new description of the kind whose element name is given; null for
    // any other name. The caller owns it.
    static DashboardItemGraphCurve *create(QString const &elementName, int graphId, int id);

    int GraphId;
    int Id;
    Type CurveType;
    QString Title;
    QString Unit;
    QString DisplayUnit;
    bool Visible;
    int YAxisIndex;
    int LineWidth;
    int LineWidthRestore;
    QColor LineColor;
    int SymbolType;
    int SymbolTypeRestore;
    int SymbolSize;
    QColor SymbolColor;
    bool Fill;
    double FillBaseline;
    QColor FillColor;
    bool AntiAlias;

protected:
    // The common attributes, in their stored order, and their reading; the
    // kinds add their own after them.
    void streamBase(XmlLine &line) const;
    void parseBase(QXmlStreamAttributes const &attributes);
    // "<Element …>\n</Element>\n"
    static QString element(XmlLine const &line);
};

class DashboardItemGraphCurveDeviceChannel : public DashboardItemGraphCurve
{
public:
    DashboardItemGraphCurveDeviceChannel(int graphId, int id);
    ~DashboardItemGraphCurveDeviceChannel() override;
    void init();
    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;

    int DeviceId;
    int DeviceChannelId;
};

class DashboardItemGraphCurveDeviceTransformationChannel : public DashboardItemGraphCurve
{
public:
    DashboardItemGraphCurveDeviceTransformationChannel(int graphId, int id);
    ~DashboardItemGraphCurveDeviceTransformationChannel() override;
    void init();
    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;

    int DeviceId;
    int DeviceTransformationId;
    int DeviceTransformationChannelId;
};

class DashboardItemGraphCurveModelSimulation : public DashboardItemGraphCurve
{
public:
    DashboardItemGraphCurveModelSimulation(int graphId, int id);
    ~DashboardItemGraphCurveModelSimulation() override;
    void init();
    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;

    int SetupModelId;
    QString QuantityType; // "parameter", "algebraic_variable" or "derived_variable"
    int QuantityId;
};

class DashboardItemGraphCurveModelCalibrationOptimizerVariable : public DashboardItemGraphCurve
{
public:
    DashboardItemGraphCurveModelCalibrationOptimizerVariable(int graphId, int id);
    ~DashboardItemGraphCurveModelCalibrationOptimizerVariable() override;
    void init();
    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;

    int SetupModelId;
    int OptimizerVariableId;
};

class DashboardItemGraphCurveModelCalibrationObjectiveValue : public DashboardItemGraphCurve
{
public:
    DashboardItemGraphCurveModelCalibrationObjectiveValue(int graphId, int id);
    ~DashboardItemGraphCurveModelCalibrationObjectiveValue() override;
    void init();
    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;

    int SetupModelId;
};
