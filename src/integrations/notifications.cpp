/*
 * Serves a list of notification rules as a Qt table model and sorts it through a proxy. Rules come
 * in by parsing or as copies through add() and replace(), belong to the model, and go out as XML
 * or as cells. The Source cell is put together from other collections whenever it is asked for.
 * The proxy turns each sorted column into integer ranks, so that a compare is mostly two array
 * reads; it drops the ranks when the model changes and checks them again before a new sort.
 */
#include "notifications.h"

#include "channel.h"
#include "devicetransformation.h"
#include "devicetransformations.h"
#include "devicetransformationtypes.h"
#include "devicetype.h"
#include "setup.h"
#include "setupdevice.h"

#include <QBuffer>
#include <QFont>
#include <QGuiApplication>
#include <QPixmap>

#include <algorithm>
#include <memory>
#include <numeric>

namespace {

// A pixmap that failed to load is returned as it is, because scaling a null pixmap makes Qt print
// a warning.
QPixmap icon(const char *path)
{
    const QPixmap pixmap(QString::fromLatin1(path));
    return pixmap.isNull() ? pixmap : pixmap.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QFont smallFont()
{
    QFont font = QGuiApplication::font();
    font.setPointSize(font.pointSize() - 2);
    return font;
}

// The order is that of headers[] in headerData(), and columnTotal has to grow with it. The proxy
// relies on the Id column being 0.
enum Column { IdColumn, StatusColumn, AdminColumn, SourceColumn, TriggerColumn, MailColumn, DailyMailColumn };
constexpr int columnTotal = 7;

} // namespace

Notifications::Notifications(StoreCollections settingsDialog) : settingsDialog(settingsDialog)
{
    beginResetModel();
    endResetModel();
}

Notifications::~Notifications()
{
    qDeleteAll(m_entries);
}

void Notifications::clear()
{
    // The rules are deleted inside the reset, so views are told beforehand that their indexes end.
    // m_listedIds is left alone: take() gathers it again when the parse serial has changed.
    beginResetModel();
    qDeleteAll(m_entries);
    m_entries.clear();
    endResetModel();
}

// Copies by writing one rule as XML and reading it into the other, so whatever stream() leaves out
// is not carried over. The buffer works on text itself, which therefore has to live until parse()
// is done.
void Notifications::readInto(Notification &entry, Notification &from)
{
    QByteArray text = from.stream().toUtf8();
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    entry.parse(&buffer);
}

// The caller keeps its notification, as the table stores a copy. When the Id is already listed,
// the listed rule is returned unchanged; replace() is the way to update it.
Notification *Notifications::add(Notification *notification)
{
    beginResetModel();
    Notification *entry = notificationWithId(notification->Id);
    if (!entry) {
        entry = new Notification;
        readInto(*entry, *notification);
        m_entries.append(entry);
    }
    endResetModel();
    return entry;
}

Notification *Notifications::replace(Notification *notification)
{
    // Looked up before the reset begins, so an unknown Id returns null without disturbing the
    // views.
    Notification *entry = notificationWithId(notification->Id);
    if (!entry)
        return nullptr;
    beginResetModel();
    // The listed object is rewritten in place and pointers to it stay valid, but its source and
    // trigger may be new objects afterwards.
    readInto(*entry, *notification);
    endResetModel();
    return entry;
}

void Notifications::remove(int id)
{
    beginResetModel();
    const int row = index(id);
    // add() and take() both refuse an Id that is listed, so taking out the first match is enough.
    if (row >= 0)
        delete m_entries.takeAt(row);
    endResetModel();
}

bool Notifications::exists(int id) const
{
    return index(id) >= 0;
}

Notification *Notifications::notificationWithId(int id)
{
    const int row = index(id);
    return row >= 0 ? m_entries.at(row) : nullptr;
}

// Turns a rule's Id into its row, or -1 when no rule has it; the overload with row, column and
// parent makes model indexes instead.
int Notifications::index(int id) const
{
    for (int row = 0; row < m_entries.size(); ++row)
        if (m_entries.at(row)->Id == id)
            return row;
    return -1;
}

Notification *Notifications::notification(int row)
{
    return row >= 0 && row < m_entries.size() ? m_entries.at(row) : nullptr;
}

QString Notifications::stream()
{
    QString text = QStringLiteral("<Notifications>\n");
    for (Notification *entry : qAsConst(m_entries))
        text += entry->streamIndented(QStringLiteral("  "));
    return text + QStringLiteral("</Notifications>\n");
}

bool Notifications::parseElement(QString name, QXmlStreamAttributes attributes)
{
    Q_UNUSED(attributes)
    if (name != QLatin1String("Notification"))
        return true;
    // Read straight from this reader: a copy of the element and a reader of
    // its own per rule cost more than the rule. A rule whose element breaks
    // off is not taken.
    parseOwnedChild(std::make_unique<Notification>(), name, [this](std::unique_ptr<Notification> read, bool whole) {
        if (whole)
            take(std::move(read));
    });
    return true;
}

void Notifications::take(std::unique_ptr<Notification> read)
{
    // The listed Ids, gathered once per parse: a scan of the table for every
    // rule read would grow with the square of its size.
    if (m_listedIdsSerial != parseSerial()) {
        m_listedIds.clear();
        m_listedIds.reserve(m_entries.size());
        for (Notification const *entry : qAsConst(m_entries))
            m_listedIds.insert(entry->Id);
        m_listedIdsSerial = parseSerial();
    }
    // The listed rule wins and the one read is deleted with its unique_ptr, so parsing adds rules
    // but updates none. With 3 and 5 listed, reading 5, 7 and 7 appends a single 7.
    if (m_listedIds.contains(read->Id))
        return;
    // The rule read is taken as it is; inserting a row keeps a sorted view
    // from sorting the whole table again for every rule.
    const int row = m_entries.size();
    // Has to come before the append, since Qt expects the row count to change between begin and
    // end. Both bounds are inclusive, so row to row is one row.
    beginInsertRows(QModelIndex(), row, row);
    // Uses read->Id while read still holds the rule; release() on the next line empties it.
    m_listedIds.insert(read->Id);
    m_entries.append(read.release());
    endInsertRows();
}

bool Notifications::parseEndElement(QString, QXmlStreamAttributes)
{
    return true;
}

// Appends to the source's own string from the general to the particular, and mostly stops at the
// first part that cannot be found. With a setup named Home and device and channel left open, ":
// Home > Any > Any" is added; with an unknown setup nothing is.
QString Notifications::sourceDescription(Notification const &notification) const
{
    NotificationSource *source = notification.source;
    QString text = source->sourceString();
    // Each collection pointer may be null, which is treated like an id that is not found.
    StoreCollections const &store = settingsDialog;

    // ": Any" or ": " and the setup's name; false when the setup is unknown.
    auto setupPart = [&](int setupId) {
        if (setupId == 0) {
            text += QStringLiteral(": Any");
            return true;
        }
        Setup *setup = store.setups ? store.setups->setupWithId(setupId) : nullptr;
        if (!setup)
            return false;
        text += QStringLiteral(": ") + setup->Name;
        return true;
    };
    // Devices are looked up by setup and device id together, so the setup id is needed here as
    // well. False means the device is unknown and the text should end.
    auto devicePart = [&](int setupId, int deviceId) {
        if (deviceId == 0) {
            text += QStringLiteral(" > Any");
            return true;
        }
        SetupDevice *device = store.setupDevices
            ? store.setupDevices->setupDeviceWithSetupIdAndDeviceId(setupId, deviceId)
            : nullptr;
        if (!device)
            return false;
        text += QStringLiteral(" > ") + device->Name;
        return true;
    };

    // Each cast below relies on type naming the real class of the source object.
    switch (source->type) {
    case NotificationSource::SetupGatewayLog: {
        auto *gateway = static_cast<NotificationSourceSetupGatewayLog *>(source);
        if (setupPart(gateway->SetupId))
            devicePart(gateway->SetupId, gateway->GatewayDeviceId);
        break;
    }
    case NotificationSource::SetupDeviceChannel: {
        auto *channel = static_cast<NotificationSourceSetupDeviceChannel *>(source);
        // The order of the two calls is the order of the text, and || keeps the device part from
        // being added after an unknown setup.
        if (!setupPart(channel->SetupId) || !devicePart(channel->SetupId, channel->DeviceId))
            break;
        // 0 stands for any channel, 1 for an entry of store.channels and 2 for an output of a
        // device transformation; another value adds nothing.
        if (channel->ChannelType == 0) {
            text += QStringLiteral(" > Any");
        } else if (channel->ChannelType == 1) {
            if (Channel *found = store.channels ? store.channels->channelWithId(channel->DeviceChannelId) : nullptr)
                text += QStringLiteral(" > ") + found->Name;
        } else if (channel->ChannelType == 2) {
            DeviceTransformation *transformation = store.deviceTransformations
                ? store.deviceTransformations->deviceTransformationWithId(channel->DeviceTransformationId)
                : nullptr;
            DeviceTransformationChannel *output =
                transformation ? transformation->channelWithId(channel->DeviceTransformationChannelId) : nullptr;
            // A non-null output also proves that transformation is not null, which the lines below
            // depend on.
            if (!output)
                break;
            // The output's name is enough when there is just one. With several, an output Humidity
            // of a transformation Climate reads " > Climate - Humidity".
            if (transformation->channelCount() == 1)
                text += QStringLiteral(" > ") + output->Name;
            else
                text += QStringLiteral(" > ") + transformation->Name + QStringLiteral(" - ") + output->Name;
        }
        break;
    }
    case NotificationSource::DeviceType: {
        auto *kind = static_cast<NotificationSourceDeviceType *>(source);
        ::DeviceType *type = store.deviceTypes ? store.deviceTypes->deviceTypeWithId(kind->DeviceTypeId) : nullptr;
        if (!type)
            break;
        text += QStringLiteral(": ") + type->Name;
        if (!kind->DeviceName.isEmpty())
            text += QStringLiteral(" (") + kind->DeviceName + QLatin1Char(')');
        if (!kind->SetupName.isEmpty())
            text += QStringLiteral("(in setup named ") + kind->SetupName + QLatin1Char(')');
        // The numbers mean something else than in the case above: 0 is a raw channel here and 1 a
        // channel of a transformation.
        if (kind->ChannelType == 0) {
            text += QStringLiteral(" > Raw");
            if (Channel *raw = store.channels ? store.channels->channelWithId(kind->RawChannelId) : nullptr)
                text += QStringLiteral(" > ") + raw->Name;
        }
        if (kind->ChannelType == 1) {
            text += QStringLiteral(" > Transformation");
            DeviceTransformationType *transformationType = store.deviceTransformationTypes
                ? store.deviceTransformationTypes->deviceTransformationTypeWithId(kind->TransformationTypeId)
                : nullptr;
            // The text then ends in " > Transformation", without a type name or a channel.
            if (!transformationType)
                break;
            text += QStringLiteral(" > ") + transformationType->Name;
            if (!kind->TransformationName.isEmpty())
                text += QStringLiteral(" (") + kind->TransformationName + QLatin1Char(')');
            // Used as a position in channelNames, counted from 0, and not looked up as an id. A
            // position outside the list leaves the channel out.
            const int position = kind->TransformationChannelId;
            if (position >= 0 && position < transformationType->channelNames.size()) {
                QString label = transformationType->channelNames.at(position);
                // value() gives an empty string when channelUnits is shorter than channelNames,
                // where at() would be out of range.
                const QString unit = transformationType->channelUnits.value(position);
                if (!unit.isEmpty())
                    label += QStringLiteral(" (") + unit + QLatin1Char(')');
                text += QStringLiteral(" > ") + label;
            }
        }
        break;
    }
    // The remaining kinds show their sourceString() alone.
    default:
        break;
    }
    return text;
}

// Protects the list accesses in data() and setData() from an index of another model, or from one
// kept since the table was longer.
bool Notifications::inside(QModelIndex const &index) const
{
    return index.isValid() && index.model() == this && index.row() < m_entries.size();
}

Qt::ItemFlags Notifications::flags(QModelIndex const &index) const
{
    // The root stays without flags, as views and proxies expect.
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

// No cell has children, so a valid parent has no rows; that is what makes this a flat table.
int Notifications::rowCount(QModelIndex const &parent) const
{
    return parent.isValid() ? 0 : m_entries.size();
}

int Notifications::columnCount(QModelIndex const &parent) const
{
    return parent.isValid() ? 0 : columnTotal;
}

QModelIndex Notifications::index(int row, int column, QModelIndex const &parent) const
{
    // Asked twice per compare of a sort: no virtual row and column counts.
    const bool inTable = !parent.isValid() && row >= 0 && row < m_entries.size() && column >= 0 && column < columnTotal;
    return inTable ? createIndex(row, column) : QModelIndex();
}

QVariant Notifications::data(QModelIndex const &index, int role) const
{
    if (!inside(index))
        return QVariant();
    if (role == Qt::FontRole)
        return smallFont();
    Notification const &entry = *m_entries.at(index.row());
    // Text columns give the same text for display and tooltip, while icon columns put their words
    // in the tooltip alone. The proxy sorts all but the Id column by the tooltip, so a new column
    // needs one to be sortable.
    const bool shown = role == Qt::DisplayRole || role == Qt::ToolTipRole;
    switch (index.column()) {
    case IdColumn:
        return shown ? QVariant(entry.Id) : QVariant();
    case StatusColumn: {
        static const char *const words[] = {"Enabled", "Disabled", "Suspended"};
        static const char *const lamps[] = {":/Quorvane/icons/32x32/LedGreen.png", ":/Quorvane/icons/32x32/LedRed.png",
                                            ":/Quorvane/icons/32x32/LedOrange.png"};
        // setData() stores whatever number it is given, so the range is checked before Status
        // indexes the two tables.
        if (entry.Status < 0 || entry.Status > 2)
            return QVariant();
        if (role == Qt::ToolTipRole)
            return QString::fromLatin1(words[entry.Status]);
        if (role == Qt::DecorationRole)
            return icon(lamps[entry.Status]);
        return QVariant();
    }
    case AdminColumn:
        // A UserId of 0 marks an administrator notification; for other rules the cell stays empty,
        // tooltip included.
        if (entry.UserId != 0)
            return QVariant();
        if (role == Qt::ToolTipRole)
            return QStringLiteral("Admin notification");
        if (role == Qt::DecorationRole)
            return icon(":/Quorvane/icons/32x32/Admin.png");
        return QVariant();
    case SourceColumn:
        // Made anew for each request, so a renamed setup or device shows the next time the cell is
        // read.
        return shown ? QVariant(sourceDescription(entry)) : QVariant();
    case TriggerColumn:
        return shown ? QVariant(entry.trigger->triggerString()) : QVariant();
    case MailColumn:
        // An unset flag gives no tooltip either, so in a sort by this column the rules without it
        // share one rank.
        if (!entry.ByMail)
            return QVariant();
        if (role == Qt::ToolTipRole)
            return QStringLiteral("Direct email");
        if (role == Qt::DecorationRole)
            return icon(":/Quorvane/icons/32x32/Email.png");
        return QVariant();
    case DailyMailColumn:
        if (!entry.ByDailyMail)
            return QVariant();
        if (role == Qt::ToolTipRole)
            return QStringLiteral("Daily email");
        if (role == Qt::DecorationRole)
            return icon(":/Quorvane/icons/32x32/Newspaper.png");
        return QVariant();
    default:
        return QVariant();
    }
}

bool Notifications::setData(QModelIndex const &index, QVariant const &value, int role)
{
    Q_UNUSED(role)
    if (!inside(index))
        return false;
    Notification &entry = *m_entries.at(index.row());
    // The Status column takes the status number and the Admin column a user id, where 0 makes the
    // rule an administrator notification.
    if (index.column() == StatusColumn)
        entry.Status = value.toInt();
    else if (index.column() == AdminColumn)
        entry.UserId = value.toInt();
    // Besides refreshing the views, this makes the proxy drop its ranks.
    emit dataChanged(index, index);
    return true;
}

bool Notifications::setHeaderData(int, Qt::Orientation, QVariant const &, int)
{
    return true;
}

QVariant Notifications::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::FontRole)
        return smallFont();
    if (orientation != Qt::Horizontal)
        return QVariant();
    struct Header
    {
        const char *text;
        const char *tooltip;
        const char *icon;
    };
    // One entry for each Column value, in that order. A null text marks a heading shown as an
    // icon, with its name in the tooltip.
    static const Header headers[columnTotal] = {
        {"Id", nullptr, nullptr},
        {nullptr, "Status", ":/Quorvane/icons/64x64/Notifications.png"},
        {nullptr, "Admin notification", ":/Quorvane/icons/32x32/Admin.png"},
        {"Source", nullptr, nullptr},
        {"Trigger condition", nullptr, nullptr},
        {nullptr, "Direct email", ":/Quorvane/icons/32x32/Email.png"},
        {nullptr, "Daily email", ":/Quorvane/icons/32x32/Newspaper.png"},
    };
    // Has to come before section is used as an index into headers.
    if (section < 0 || section >= columnTotal)
        return QVariant();
    Header const &header = headers[section];
    if (role == Qt::DisplayRole && header.text)
        return QString::fromLatin1(header.text);
    if (role == Qt::ToolTipRole && header.tooltip)
        return QString::fromLatin1(header.tooltip);
    if (role == Qt::DecorationRole && header.icon)
        return icon(header.icon);
    return QVariant();
}

NotificationsSortFilterProxyModel::NotificationsSortFilterProxyModel(Notifications *notifications, QObject *parent)
    : QSortFilterProxyModel(parent), notifications(notifications)
{
    // Every sort of its own starts here, a click on a header as well as an
    // invalidate(): the Source texts are made of other collections (setups,
    // devices, derived channels), whose renames the table never hears of.
    connect(this, &QAbstractItemModel::layoutAboutToBeChanged, this, &NotificationsSortFilterProxyModel::checkSortRanks);
}

void NotificationsSortFilterProxyModel::setSourceModel(QAbstractItemModel *model)
{
    // Without this, changes in the former model would go on dropping the ranks made for the new
    // one.
    for (QMetaObject::Connection const &connection : qAsConst(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    dropSortRanks();
    // Kept so that lessThan() can tell whether an index belongs to the model the ranks were made
    // for.
    m_source = model;
    // Connected before the base class connects its own: the keys are gone
    // before it sorts again for a change.
    if (model) {
        m_sourceConnections
            << connect(model, &QAbstractItemModel::dataChanged, this, &NotificationsSortFilterProxyModel::dropSortRanks)
            << connect(model, &QAbstractItemModel::rowsInserted, this, &NotificationsSortFilterProxyModel::dropSortRanks)
            << connect(model, &QAbstractItemModel::rowsRemoved, this, &NotificationsSortFilterProxyModel::dropSortRanks)
            << connect(model, &QAbstractItemModel::rowsMoved, this, &NotificationsSortFilterProxyModel::dropSortRanks)
            << connect(model, &QAbstractItemModel::modelReset, this, &NotificationsSortFilterProxyModel::dropSortRanks)
            << connect(model, &QAbstractItemModel::layoutChanged, this, &NotificationsSortFilterProxyModel::dropSortRanks);
    }
    // rankRows() reads through sourceModel(), which gives the new model once this call has set it.
    QSortFilterProxyModel::setSourceModel(model);
}

// Throws away the texts along with the ranks, so the next compare builds everything afresh;
// checkSortRanks() keeps both for comparison.
void NotificationsSortFilterProxyModel::dropSortRanks()
{
    m_sortRanks.clear();
}

void NotificationsSortFilterProxyModel::checkSortRanks()
{
    // Kept, but read the texts again at the next compare: the ranks stand
    // while every row still shows what it showed.
    for (Ranks &entry : m_sortRanks)
        entry.made = false;
}

// Gives each source row a number that orders like its cell, so that lessThan() compares integers.
// The reference points into m_sortRanks and lasts until that vector is cleared or grows for a
// higher column. The column must not be negative, which lessThan() checks.
std::vector<int> const &NotificationsSortFilterProxyModel::rankRows(int column) const
{
    if (size_t(column) >= m_sortRanks.size())
        m_sortRanks.resize(size_t(column) + 1);
    Ranks &entry = m_sortRanks[size_t(column)];
    // Lets the following compares use the ranks directly, until checkSortRanks() or
    // dropSortRanks() asks for another pass.
    entry.made = true;
    QAbstractItemModel const *model = sourceModel();
    const int rows = model ? model->rowCount() : 0;
    std::vector<int> &ranks = entry.ranks;
    // Ids serve as their own ranks. Compared as text, 10 would come before 9.
    if (column == 0) {
        ranks.assign(size_t(rows), 0);
        for (int row = 0; row < rows; ++row)
            ranks[size_t(row)] = model->index(row, 0).data(Qt::DisplayRole).toInt();
        return ranks;
    }
    // Many rules share a text: each distinct text gets one collation key.
    QHash<QString, int> distinct;
    // Distinct texts in order of first appearance, with textOfRow naming the one each row shows.
    // Rows reading b, a, b give texts {b, a} and textOfRow {0, 1, 0}.
    QStringList texts;
    std::vector<int> textOfRow(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        // The tooltip is read and not the display text, because the icon columns have no display
        // text.
        const QString text = model->index(row, column).data(Qt::ToolTipRole).toString();
        auto found = distinct.constFind(text);
        if (found == distinct.constEnd()) {
            found = distinct.insert(text, texts.size());
            texts << text;
        }
        textOfRow[size_t(row)] = found.value();
    }
    // The same texts on the same rows lead to the same ranks, so the collation keys and the sort
    // are spared. This is the usual end of a pass after checkSortRanks() when nothing was renamed.
    if (ranks.size() == size_t(rows) && entry.texts == texts && entry.textOfRow == textOfRow)
        return ranks;
    entry.texts = texts;
    entry.textOfRow = textOfRow;
    ranks.assign(size_t(rows), 0);
    // Collation keys make each compare in the sort cheaper than a full locale compare of two
    // strings. QCollatorSortKey has no default constructor, hence reserve() and push_back().
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(texts.size()));
    for (QString const &text : qAsConst(texts))
        keys.push_back(m_collator.sortKey(text));
    // The positions are sorted and the keys stay where they are: order[i] is the text that comes
    // i-th. For texts {b, a} it becomes {1, 0}.
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&keys](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
    // Texts that collate equal share a rank.
    std::vector<int> rankOfText(keys.size());
    for (size_t i = 0; i < order.size(); ++i) {
        // Equal keys are neighbours after the sort, so looking at the one before is enough.
        const bool tied = i > 0 && keys[size_t(order[i])].compare(keys[size_t(order[i - 1])]) == 0;
        // If the first two of three sorted texts tie, the ranks are 0, 0, 2. The gap does no harm,
        // as just the order of ranks counts, and equal ranks make lessThan() false both ways.
        rankOfText[size_t(order[i])] = tied ? rankOfText[size_t(order[i - 1])] : int(i);
    }
    // Carries the ranks from texts to rows: with texts {b, a} ranked {1, 0}, the rows b, a, b get
    // 1, 0, 1.
    for (size_t row = 0; row < ranks.size(); ++row)
        ranks[row] = rankOfText[size_t(textOfRow[row])];
    return ranks;
}

// Compares two source rows by rank, with ranks built on the first compare that needs them. Indexes
// the ranks do not cover are compared by their cell data.
bool NotificationsSortFilterProxyModel::lessThan(QModelIndex const &left, QModelIndex const &right) const
{
    const int column = left.column();
    if (left.model() == m_source && right.model() == m_source && column == right.column() && column >= 0) {
        // The size is tested first because m_sortRanks may not reach this column yet; rankRows()
        // then makes room for it.
        std::vector<int> const &ranks = size_t(column) < m_sortRanks.size() && m_sortRanks[size_t(column)].made
            ? m_sortRanks[size_t(column)].ranks
            : rankRows(column);
        const size_t a = size_t(left.row());
        const size_t b = size_t(right.row());
        if (a < ranks.size() && b < ranks.size())
            return ranks[a] < ranks[b];
    }
    // Reads the same roles as rankRows(): the number for the Id column and the tooltip text for
    // the others.
    if (column == 0)
        return left.data(Qt::DisplayRole).toInt() < right.data(Qt::DisplayRole).toInt();
    return QString::localeAwareCompare(left.data(Qt::ToolTipRole).toString(), right.data(Qt::ToolTipRole).toString())
        < 0;
}
