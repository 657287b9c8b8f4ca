#pragma once

#include "devicetransformationchannel.h"
#include "devicetransformationchannelselection.h"
#include "devicetransformationkind.h"
#include "xml.h"
#include "xmlfields.h"
#include "xmllist.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QVector>

#include <type_traits>

// The definition of a derived channel that the service computes. Each of the
// 21 kinds derives from it; the record only holds, exchanges and describes
// the definition, and keeps a value cache per output channel.
class DeviceTransformation : public Xml
{
public:
    // A fixed input of a kind: its role name and the member that holds it.
    // The element's Name is compared with the role name, never with what
    // the member's Name holds at the time.
    struct Role
    {
        const char *name;
        DeviceTransformationChannelSelection *selection;
    };
    using Roles = QVector<Role>;
    // Sets each member's Name to its role.
    static void nameRoles(Roles const &roles);

    // A kind is held in one place: a copy would share owned selections and
    // split the output channels that value caches are read through.
    DeviceTransformation(DeviceTransformation const &) = delete;
    DeviceTransformation &operator=(DeviceTransformation const &) = delete;
    ~DeviceTransformation() override;

    QString stream() override = 0;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override = 0;
    virtual void clear();
    virtual void clearData();
    virtual QString toolTip() = 0;

    // The kind of the record's class, whatever DeviceTransformationTypeId holds.
    DeviceTransformationKind kind() const { return m_kind; }
    QString elementName() const;

    DeviceTransformationChannel *channel(int position);
    DeviceTransformationChannel *channelWithId(int id);
    int channelId(DeviceTransformationChannel *channel) const;
    int channelCount() const { return channels.size(); }

    // Tool tips show date-times with the short date and time formats of this
    // locale: the system locale unless a test pins another.
    static QLocale toolTipLocale();
    static void setToolTipLocale(QLocale const &locale);
    static void resetToolTipLocale();
    // Empty for an invalid date-time.
    static QString toolTipDateTime(QDateTime const &dateTime);
    // Real numbers in tool tips: at most six significant digits.
    static QString toolTipNumber(double value);

    int Id = 0;
    int DeviceId = 0;
    int DeviceTransformationTypeId = 0;
    int SortOrder = 0;
    QString Name;
    QDateTime StartDateTime;
    QDateTime StopDateTime;
    bool Hidden = false;
    int MinimumQueueInterval = 0;

    // The output channels in element order, each in a node of its own that
    // no copy shares: a channel keeps its address while more are appended,
    // whatever copies other code takes.
    XmlRecords<DeviceTransformationChannel> channels;
    // Entry k is the position at which channel k was stored, so k.
    QList<int> channelIds;

protected:
    DeviceTransformation(DeviceTransformationKind kind, int id = 0, int deviceId = 0,
                         int deviceTransformationTypeId = 0, int sortOrder = 0);

    // The attributes every kind writes first, in this order.
    static XmlFields<DeviceTransformation> const &commonFields();
    // A kind's whole table: the common attributes, then `own`.
    template<class Kind>
    static XmlFields<Kind>
    kindFields(std::initializer_list<typename XmlFields<Kind>::Field> own = {})
    {
        return XmlFields<Kind>(commonFields(), own);
    }

    // The whole element: the start tag with the kind's attributes (`fields`,
    // common ones included); `leading` lines (already formed) before the
    // output channels; each selection of `trailing` after them, indented.
    template<class Kind>
    QString streamElement(XmlFields<Kind> const &fields, QString const &leading = QString(),
                          Roles const &trailing = {}, bool withChannels = true)
    {
        const char *element = deviceTransformationKindInfo(m_kind).elementName;
        return streamElement(fields.line(element, self<Kind>()), leading, trailing, withChannels);
    }
    QString streamElement(XmlLine const &startTag, QString const &leading,
                          Roles const &trailing, bool withChannels);
    // On the kind's own element: reads the kind's attributes.
    template<class Kind>
    bool parseOwnElement(QString const &name, QXmlStreamAttributes const &attributes,
                         XmlFields<Kind> const &fields)
    {
        if (!isOwnElement(name))
            return false;
        fields.read(attributes, self<Kind>());
        return true;
    }
    bool isOwnElement(QString const &name) const;
    // On "DeviceTransformationChannel": appends one output channel.
    bool parseChannel(QString const &name);
    // On "DeviceTransformationChannelSelection": the member of the role
    // that the element's Name equals parses the element; others are passed over.
    bool parseSelection(QString const &name, QXmlStreamAttributes const &attributes,
                        Roles const &roles);
    // The common parse of the kinds: own element, output channels, roles.
    template<class Kind>
    void parseKind(QString const &name, QXmlStreamAttributes const &attributes,
                   XmlFields<Kind> const &fields, Roles const &roles = {})
    {
        if (parseOwnElement(name, attributes, fields) || parseChannel(name))
            return;
        if (!roles.isEmpty())
            parseSelection(name, attributes, roles);
    }

    // Title, id, "Transformation settings:", start and stop lines.
    QString toolTipFrame() const;

    // An item line under a setting line: six blanks, start, " - ", stop.
    static QString toolTipInterval(QDateTime const &start, QDateTime const &stop);
    // The start and stop of an interval element; false unless both are
    // present and valid date-times.
    static bool readInterval(QXmlStreamAttributes const &attributes, QDateTime *start,
                             QDateTime *stop);
    // A setting line of the tool tip: a line break, "  - " and the text.
    static QString toolTipLine(QString const &text);

private:
    // The kind's own class: a kind applies its table to itself only.
    template<class Kind>
    Kind &self()
    {
        static_assert(std::is_base_of<DeviceTransformation, Kind>::value, "a kind's own table");
        return static_cast<Kind &>(*this);
    }

    DeviceTransformationKind m_kind;
};

// Base of the kinds that read one input channel: the input reference.
class DeviceTransformationSingleChannel : public DeviceTransformation
{
public:
    ~DeviceTransformationSingleChannel() override;

    void init();

    int ChannelDeviceId = -1;
    int ChannelType = 0;
    int ChannelDeviceChannelId = -1;
    int ChannelDeviceTransformationId = -1;
    int ChannelDeviceTransformationChannelId = -1;

protected:
    DeviceTransformationSingleChannel(DeviceTransformationKind kind, int id = 0, int deviceId = 0,
                                      int deviceTransformationTypeId = 0, int sortOrder = 0);

    // The common attributes and the input reference.
    static XmlFields<DeviceTransformationSingleChannel> const &singleInputFields();
    // The common attributes, the input reference, then `own`.
    template<class Kind>
    static XmlFields<Kind> withInput(std::initializer_list<typename XmlFields<Kind>::Field> own)
    {
        return XmlFields<Kind>(singleInputFields(), own);
    }
};
