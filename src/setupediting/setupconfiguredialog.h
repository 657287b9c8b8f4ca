#pragma once

#include "setupchainprogress.h"
#include "setuprequestsender.h"
#include "xml.h"

#include "ui_setupconfiguredialog.h"

#include <QByteArray>
#include <QDateTime>
#include <QDialog>
#include <QHash>
#include <QSet>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QSslError>
#include <QString>

#include <functional>
#include <memory>

class Authentication;
class CombinedDeviceChannel;
class CombinedDeviceChannels;
class DateTimeRangeWidget;
class Device;
class DeviceCategories;
class DeviceCategory;
class DeviceTransformation;
class DeviceTransformationTypes;
class DeviceTransformations;
class DeviceType;
class DeviceTypes;
class Devices;
class Models;
class Plant;
class PlantType;
class QLabel;
class Permissions;
class PlantTypes;
class Plants;
class QAction;
class QCloseEvent;
class QNetworkReply;
class QTreeWidgetItem;
class SettingsDialog;
class Setup;
class SetupDevice;
class SetupDevices;
class SetupGateway;
class SetupGatewaySensor;
class SetupGatewaySensors;
class SetupGateways;
class SetupModel;
class SetupModels;
class SetupNode;
class SetupNodes;
class SetupPlant;
class SetupPlantDevice;
class SetupPlantDevices;
class SetupPlants;
class SetupAddDeviceDialog;
class SetupAddModelDialog;
class SetupAddPlantDialog;
class SetupSensor;
class SetupSensors;
class SetupRequestSender;
struct SetupConfigureTreeIndex;
struct SetupTreeEntry;

// Edits one setup of the store: its devices by category, its plants with the
// devices mounted on them, its sensor network and its models. Every change
// goes to the service at once; the store's lists change when it answers.
// The lists are the store's; the dialog owns none of them.
class SetupConfigureDialog : public QDialog, private Xml, private Ui::SetupConfigureDialog
{
    Q_OBJECT

public:
    SetupConfigureDialog(SettingsDialog *settingsDialog, Setup *setup);
    ~SetupConfigureDialog() override;

    // Tree (setupconfiguredialog_tree.cpp)
    void treeWidgetUpdate();
    // The same, keeping the current item and the open branches, and the
    // page as it is.
    void treeWidgetUpdateKeepingView();
    QTreeWidgetItem *treeWidgetAddItem(QTreeWidgetItem *parent, QString const &text, bool reuse);
    DateTimeRangeWidget *newDateTimeRangeWidgetForDevice(Device *device);
    DateTimeRangeWidget *newDateTimeRangeWidgetForSensorNetworkDevice(QDateTime attached, QDateTime detached);
    SetupDevice *setupDeviceForCurrentTreeWidgetItem();
    void treeWidgetItemUpdateDateTimeRange(QTreeWidgetItem *item, QDateTime attached, QDateTime detached);

    // Handles reply bodies as if they had arrived in this order, without the
    // network (benchmarks, fixtures); waits behind a parse in progress.
    void parseReplies(QList<QByteArray> const &bodies);
    // The sender of the dialog's edits; it outlives the dialog until its
    // requests are done, so one who leaves can still wait for them.
    SetupRequestSender *requestSender() const { return m_sender; }
    // Its own sender and those of its add dialogs.
    QList<SetupRequestSender *> requestSenders() const;

    // Link senders (setupconfiguredialog_add.cpp)
    void setupPlantDeviceAdd(SetupPlantDevice *setupPlantDevice);
    void setupGatewayAdd(SetupGateway *setupGateway);
    void setupNodeAdd(SetupNode *setupNode);
    void setupGatewaySensorAdd(SetupGatewaySensor *setupGatewaySensor);
    void setupSensorAdd(SetupSensor *setupSensor);

    // Removal senders and link writers (setupconfiguredialog_remove.cpp)
    void setupDeviceRemove(SetupDevice *setupDevice);
    void setupPlantRemove(SetupPlant *setupPlant);
    void setupPlantDeviceRemove(SetupPlantDevice *setupPlantDevice);
    void setupGatewayRemove(SetupGateway *setupGateway);
    void setupGatewaySensorRemove(SetupGatewaySensor *setupGatewaySensor);
    void setupNodeRemove(SetupNode *setupNode);
    void setupSensorRemove(SetupSensor *setupSensor);
    void setupModelRemove(SetupModel *setupModel);
    void setupGatewayUpdate(SetupGateway *setupGateway);
    void setupGatewaySensorUpdate(SetupGatewaySensor *setupGatewaySensor);
    void setupNodeUpdate(SetupNode *setupNode);
    void setupSensorUpdate(SetupSensor *setupSensor);
    void setupPlantDeviceUpdate(SetupPlantDevice *setupPlantDevice);

    // Device page (setupconfiguredialog_devicepage.cpp)
    void deviceUpdateGui(SetupDevice *setupDevice);
    void deviceUpdate(Device *device);
    void setupDeviceUpdate(SetupDevice *setupDevice);
    // Plant page (setupconfiguredialog_plantpage.cpp)
    void setupPlantUpdateGui(SetupPlant *setupPlant);
    void setupPlantUpdate(SetupPlant *setupPlant);
    void plantUpdate(Plant *plant);
    // Model page (setupconfiguredialog_modelpage.cpp)
    void setupModelUpdateGui(SetupModel *setupModel);
    void setupModelUpdate(SetupModel *setupModel, bool recalculate);

protected:
    void closeEvent(QCloseEvent *event) override;

public Q_SLOTS:
    void done(int result) override;

private:
    // Before the dialog goes: its writes get the leave wait, and what is
    // still out or unsaved is told once.
    void writesLeave();
    bool m_writesLeaving = false;

private Q_SLOTS:
    void deviceNameTextChanged(QString text);
    void deviceSerialNumberTextChanged(QString text);
    void deviceDescriptionTextChanged();
    void setupDeviceLocationLatitudeValueChanged(double value);
    void setupDeviceLocationLongitudeValueChanged(double value);
    void setupDeviceLocationAltitudeTextChanged(QString text);
    void setupPlantNameTextChanged(QString text);
    void setupPlantTypeActivated();
    void plantTypeSortByCommonNameActivated();
    void plantTypeSortByScientificNameActivated();
    void setupPlantLocationLatitudeValueChanged(double value);
    void setupPlantLocationLongitudeValueChanged(double value);
    void setupPlantLocationAltitudeTextChanged(QString text);
    void setupPlantHeightTextChanged(QString text);
    void setupPlantLengthTextChanged(QString text);
    void setupModelNameTextChanged(QString text);
    void setupModelDescriptionTextChanged();
    void setupModelStartAtClicked();
    void setupModelStartAtDateTimeChanged();
    void setupModelStopAtClicked();
    void setupModelStopAtDateTimeChanged();
    void setupModelSimulationClicked();
    void setupModelCalibrationClicked();
    void treeWidgetCurrentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void treeWidgetRenameSetupDeviceItems(SetupDevice *setupDevice, QString newText);
    void addToolButtonClicked();
    void removeToolButtonClicked();
    void sslErrors(QNetworkReply *reply, QList<QSslError> const &errors);

private:
    // Replies (setupconfiguredialog_replies.cpp)
    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    bool parseEndElement(QString name, QXmlStreamAttributes attributes) override;
    void networkReply(SetupRequestSender::Reply const &reply);
    // The rest of networkReply() once the reply is read.
    void replyRead(SetupRequestSender::Reply const &reply);
    // An addition refused without a message.
    void addBroken(SetupChainBreak::Why why);
    // An addition whose answer was lost, cut or a server failure: told as
    // not confirmed, and its list read again (addReread takes the answer).
    void addUnconfirmed(SetupRequestSender::Reply const &reply);
    void addReread(SetupRequestSender::Reply const &reply);
    // Once the store has read it (`told`: the additions it tells about).
    void addRereadEnded(SetupRequestSender::Reply const &reply, QStringList const &told, bool read);
    // An addition not known to be done, by its POST key, until a read of its
    // list that left after its ending shows what the service holds. The
    // same addition is not sent on a guess meanwhile: asked for again, it
    // goes once a read shows that the service lacks it.
    struct Addition
    {
        QString resource;
        quint64 unknownAt = 0;
        bool unread = false;  // its list could not be read again
        QByteArray again;     // the body of the addition asked for again
    };
    QHash<QString, Addition> m_additionsInDoubt;
    // Whether the store holds the link a link POST's key names.
    bool linkHeld(QString const &key);
    // "devices", "gateways"...: a collection of the setup in words.
    static QString listInWords(QString const &resource);
    QString additionInWords(QString const &key) const;
    bool wrapperOpen(QString const &wrapper) const;
    // A record of a POST's answer that carries a refusal: told, not stored.
    bool postRefused(QString const &element, QXmlStreamAttributes const &attributes);
    // A link the service made, read in the steps of a large answer's read,
    // then taken (linkAdded) into the list, its index and the tree.
    template<class List, class Record, class Index, class Insert>
    void replyLinkAdded(List *list, Index SetupConfigureTreeIndex::*idIndex, QString const &element,
                        QXmlStreamAttributes const &attributes, Insert insert);
    template<class List, class Record, class Index, class Insert>
    void linkAdded(List *list, Index &idIndex, QString const &element, Record const &record, Insert const &insert);
    template<class List, class Record>
    void replyLinkDates(List *list, char const *resource, QXmlStreamAttributes const &attributes);
    void replySetupDeviceRemoved(int id);
    template<class List, class Index, class Forget>
    void replyRemoved(List *list, Index &idIndex, int id, Forget forgetGroup);

    // ---- removals (setupconfiguredialog_remove.cpp) ----
    // A removal from its DELETE until it is settled: confirmed, refused, or
    // after an unknown ending the record read again. Meanwhile the record's
    // PUTs wait and its page takes no edit.
    struct Removal
    {
        QString resource;
        int id = -1;
        QString what;  // the record in words, taken when it was sent
        bool rereading = false;
        // The store ledger's clock at its unknown ending: only a read that
        // left after it tells what became of the record.
        quint64 unknownAt = 0;
        // Its list could not be read again: nothing is written for the
        // record until a read shows what the service holds.
        bool unread = false;
    };
    QHash<QString, Removal> m_removals;
    // A gateway's device goes once its link has left the sensor network:
    // the key of the link's removal, and the setup device that follows.
    QHash<QString, int> m_deviceAfterGateway;
    // A read of the list, whole, that left at departedAt: removals whose
    // unknown ending came before it are settled.
    void removalsRead(QString const &resource, QSet<int> const &held, quint64 departedAt);
    bool removalOut(QString const &resource, int id) const;
    // The answer to a DELETE, and to the GET that reads a collection again.
    void removalEnded(SetupRequestSender::Reply const &reply);
    void removalReread(SetupRequestSender::Reply const &reply);
    void removalRereadEnded(SetupRequestSender::Reply const &reply, bool whole, QSet<int> const &held);
    // The Ids a list read again holds, for `done`; a large list is read
    // between the window's events. A read under way when the dialog goes is
    // handed, with its reply, to what handles the endings after the close.
    void idsRead(SetupRequestSender::Reply const &reply, QString const &resource,
                 std::function<void(bool whole, QSet<int> const &held)> done);
    struct IdsRead
    {
        QPointer<QObject> read;
        SetupRequestSender::Reply reply;
    };
    QHash<quint64, IdsRead> m_idsReads;
    quint64 m_idsReadSerial = 0;
    void removalSettled(QString const &key, bool removed);
    // A removal acknowledged in a reply (Error 0) or found done by reading
    // again: the record leaves the store, the tree and the pages.
    void removalAcknowledged(QString const &resource, QXmlStreamAttributes const &attributes);
    void removalApply(QString const &resource, int id);
    // The shown page takes no edit of a record whose removal is out.
    void removalPageUpdate();
    // Replies after the dialog closed still take confirmed removals out of
    // the store.
    void removalsHandOver();
    // Every ending after the close, removals included, to the store.
    void endingsHandOver();
    // ---- end ----

    // ---- tree in place ----
    // Takes the item, everything below it and their entries out of every
    // list, then deletes them.
    void treeWidgetRemoveItem(QTreeWidgetItem *item);
    void treeWidgetForgetItem(QTreeWidgetItem *item);
    // Where an item stands in the lists; null when it is in none.
    SetupTreeEntry const *treeWidgetEntry(QTreeWidgetItem *item) const;
    QTreeWidgetItem *treeWidgetItemOf(void const *record) const;
    QList<QTreeWidgetItem *> treeWidgetItemsOf(void const *record) const;
    // A link goes in under its parent with whatever the store holds below
    // it: the rebuild and a link the service has just stored take the same
    // path, and treeWidgetPlace puts it where a rebuild's sort puts it.
    void treeWidgetInsertSetupGateway(SetupGateway *gateway);
    void treeWidgetInsertSetupGatewaySensor(SetupGatewaySensor *link, QTreeWidgetItem *gatewayItem);
    void treeWidgetInsertSetupNode(SetupNode *node, QTreeWidgetItem *gatewayItem);
    void treeWidgetInsertSetupSensor(SetupSensor *link, QTreeWidgetItem *nodeItem);
    void treeWidgetInsertSetupPlantDevice(SetupPlantDevice *link, QTreeWidgetItem *plantItem);
    // During a rebuild a child is appended and every parent's children are
    // sorted once at its end; otherwise it goes straight to its sorted place
    // (a gateway's sensors before its nodes of equal text: `beforeNodes`).
    void treeWidgetPlace(QTreeWidgetItem *parent, QTreeWidgetItem *item, bool beforeNodes = false);
    QString treeWidgetTooltipFormat() const;
    struct TreeRebuild
    {
        QString format;
        QList<QTreeWidgetItem *> parents;  // each with children, once
    };
    TreeRebuild *m_treeRebuild = nullptr;
    QTreeWidgetItem *treeWidgetNewLinkItem(int setupDeviceId);
    void treeWidgetSetLinkBar(QTreeWidgetItem *item, QDateTime const &attached, QDateTime const &detached,
                              QString const &format);
    DeviceCategory *treeWidgetCategoryOf(Device *device, DeviceType **type);
    // ---- end ----

    // ---- detach (setupconfiguredialog_detach.cpp) ----
public:
    // Shows "Detached at" for a sensor-network item, hides it for others.
    void deviceDetachedUpdateGui();

private:
    void deviceDetachedInit();
    void deviceDetachedAtClicked(bool checked);
    void deviceDetachedDateTimeChanged(QDateTime const &value);
    // The dates of the sensor-network link behind the current item, and its
    // writer; false for any other item.
    struct CurrentLinkDates
    {
        QDateTime *attached = nullptr;
        QDateTime *detached = nullptr;
        std::function<void()> write;
        QString key;  // recordKey() of the link
        // Sets the link's dates and shows them on its items.
        std::function<void(QDateTime const &, QDateTime const &)> restore;
    };
    bool currentLinkDates(CurrentLinkDates *link);
    // Before a link's dates are edited: the dates it was last saved with.
    void linkDatesEditing(CurrentLinkDates const &link);
    // ---- end ----

    // Requests
    void send(QByteArray const &method, QString const &path, QString const &parameters, QByteArray const &body,
              QString const &key = QString());
    QString setupParameter() const;
    // The POST of a new link, the DELETE of a record and the PUT of a link,
    // alike for every kind: the resource names the path, the list element
    // of the body and the request's key.
    template<class Record>
    void sendLinkPost(char const *resource, Record *link, int parentId);
    void sendRemove(char const *resource, int id, bool withSetup);
    template<class Record>
    void sendLinkPut(char const *resource, Record *link);
    bool mayAdd();
    // Add below a plant, the "Sensor Network" item, a gateway or a node:
    // the picker, then the new link's POST.
    void addLinkBelow(QTreeWidgetItem *current);
    bool mayRemove();

    // Pages
    bool currentDevice(SetupDevice **setupDevice, Device **device);
    // The device page's Id label marks the device, its setup device, its
    // combined channels and its derived channels while one is not saved.
    void deviceUnsavedWatch(SetupDevice *setupDevice, Device *device);
    void deviceFieldEdited(std::function<void(Device *)> const &write);
    SetupPlant *currentSetupPlant();
    void plantFieldEdited(std::function<void(Plant *)> const &write);
    QString plantTypeLabel(PlantType *type) const;
    void plantTypesFill(PlantType *current);
    void plantTypeSortBy(bool commonFirst);
    SetupModel *currentSetupModel();
    void setupModelFieldEdited(bool calculation, std::function<void(SetupModel *)> const &write);
    void setupModelEditing(SetupModel *setupModel);
    void setupModelFlush(QTreeWidgetItem *modelItem);
    static QString alsoInToolTip(QString const &opening, QStringList const &setupNames, QStringList const &memberNames);
    static void showAlsoIn(QList<QLabel *> const &markers, QList<QLabel *> const &shown, QString const &toolTip);

    // Writes of whole records: one at a time per record, in edit order.
    static QString recordKey(char const *resource, int id);
    // The record in the words of the tree ("the device \"Stem 1\""), for
    // the messages about it.
    QString recordInWords(QString const &key) const;
    void sendRecordPut(QString const &key, QString const &path, QString const &parameters, QByteArray const &body);
    // The answer to any PUT of this dialog, handled alike for every record.
    // Refused: the record goes back to what was last saved (putRefused).
    // Overtaken: a later PUT of the record is on its way and its answer
    // counts. Saved: the mark goes.
    enum class PutAnswer { Saved, Refused, Overtaken };
    PutAnswer replyPut(char const *resource, QXmlStreamAttributes const &attributes);
    // A newer write of the record follows the one the reply answers.
    bool putOvertaken(QString const &key) const;
    // Before the store takes an edit of a record: how to put back what it
    // was last saved with. Kept until the service stores an edit of it.
    void recordEditing(QString const &key, std::function<void()> const &putBack);
    // A refusal of the record's PUT, as an Error attribute, an Error element
    // or a status: the record as last saved in the store, page and tree,
    // marked "(not saved)", told in a box once per record until the
    // selection changes.
    void putRefused(QString const &key, bool overtaken);
    // The shown page filled again from the store.
    void pageRefill();
    QHash<QString, std::function<void()>> m_putBacks;
    template<class List>
    void replyReread(List *list, QString const &element, QXmlStreamAttributes const &attributes,
                     std::function<void(int)> const &refill);
    // The Id labels show which of their records the service refused.
    void showUnsaved(QLabel *label, QStringList const &keys);
    void unsavedMarkersUpdate();

    // Selection (setupconfiguredialog_selection.cpp)
    DeviceCategory *categoryOfDevice(Device *device);

    // ---- channels (setupconfiguredialog_channels.cpp) ----
public:
    void deviceChannelsUpdateGui(Device *device);

private Q_SLOTS:
    void deviceChannelsAddClicked();
    void deviceChannelsRemoveClicked();
    void deviceChannelsEditClicked();
    void deviceChannelsItemClicked(QTreeWidgetItem *item);

private:
    void deviceChannelsInit();
    bool mayEditCombinedChannels(int deviceId);
    void deviceChannelsCurrentItemChanged(QTreeWidgetItem *current);
    void combinedDeviceChannelSend(QByteArray const &method, CombinedDeviceChannel &channel);
    // Rows 3 to 5 of the reply table; true when the element was one of them.
    // The device's channels shown again after a combined channel's answer;
    // an added one becomes the selection.
    void combinedDeviceChannelShown(bool added);
    bool replyCombinedDeviceChannel(QString const &name, QXmlStreamAttributes const &attributes);
    // ---- end ----

    // ---- derived channels (setupconfiguredialog_transformations.cpp) ----
public:
    void deviceTransformationsUpdateGui(Device *device);
    void deviceTransformationUpdate(DeviceTransformation *deviceTransformation);
    // Before the store takes an edit or a move of the derived channel.
    void deviceTransformationEditing(DeviceTransformation *deviceTransformation);

private Q_SLOTS:
    void deviceTransformationsAddClicked();
    void deviceTransformationsRemoveClicked();
    void deviceTransformationsMoveUpClicked();
    void deviceTransformationsMoveDownClicked();
    void deviceTransformationsEditClicked();
    void deviceTransformationsItemClicked(QTreeWidgetItem *item);

private:
    void deviceTransformationsInit();
    bool mayEditTransformations(int deviceId);
    void deviceTransformationsCurrentItemChanged(QTreeWidgetItem *current);
    void deviceTransformationsMove(int step);
    // Empties the caches of the device's transformations after sortOrder.
    void deviceTransformationsClearDataAfter(int deviceId, int sortOrder);
    void deviceTransformationsRefresh(bool selectLast);
    // Rows 6 and 7 of the reply table, and the answers to the PUTs.
    bool replyDeviceTransformation(QString const &name, QXmlStreamAttributes const &attributes);
    // ---- end ----

public:
    // The store and its lists; none is owned.
    SettingsDialog *m_settingsDialog;
    Setup *m_setup;
    Authentication *m_authentication;
    Permissions *m_permissions;
    Devices *m_devices;
    DeviceTypes *m_deviceTypes;
    DeviceCategories *m_deviceCategories;
    CombinedDeviceChannels *m_combinedDeviceChannels;
    DeviceTransformations *m_deviceTransformations;
    DeviceTransformationTypes *m_deviceTransformationTypes;
    Models *m_models;
    Plants *m_plants;
    PlantTypes *m_plantTypes;
    SetupDevices *m_setupDevices;
    SetupPlants *m_setupPlants;
    SetupPlantDevices *m_setupPlantDevices;
    SetupGateways *m_setupGateways;
    SetupGatewaySensors *m_setupGatewaySensors;
    SetupNodes *m_setupNodes;
    SetupSensors *m_setupSensors;
    SetupModels *m_setupModels;

    // Tree: each items list and its records list run in parallel.
    QTreeWidgetItem *m_devicesTreeWidgetItem = nullptr;
    QList<QTreeWidgetItem *> m_deviceCategoryItems;
    QList<QTreeWidgetItem *> m_setupDeviceItems;
    QList<SetupDevice *> m_itemSetupDevices;
    int m_deviceChannelsRow = 0;
    int m_deviceTransformationsRow = 0;
    QTreeWidgetItem *m_plantsTreeWidgetItem = nullptr;
    QList<QTreeWidgetItem *> m_setupPlantItems;
    QList<SetupPlant *> m_itemSetupPlants;
    QList<QTreeWidgetItem *> m_setupPlantDeviceItems;
    QList<SetupPlantDevice *> m_itemSetupPlantDevices;
    QAction *m_plantTypeSortByAction = nullptr;
    QAction *m_plantTypeSortByCommonNameAction = nullptr;
    QAction *m_plantTypeSortByScientificNameAction = nullptr;
    QMenu m_plantTypeSortMenu;
    QTreeWidgetItem *m_sensorNetworkTreeWidgetItem = nullptr;
    QList<QTreeWidgetItem *> m_setupGatewayItems;
    QList<SetupGateway *> m_itemSetupGateways;
    QList<QTreeWidgetItem *> m_setupGatewaySensorItems;
    QList<SetupGatewaySensor *> m_itemSetupGatewaySensors;
    QList<QTreeWidgetItem *> m_setupNodeItems;
    QList<SetupNode *> m_itemSetupNodes;
    QList<QTreeWidgetItem *> m_setupSensorItems;
    QList<SetupSensor *> m_itemSetupSensors;
    QTreeWidgetItem *m_modelsTreeWidgetItem = nullptr;
    QList<QTreeWidgetItem *> m_setupModelItems;
    QList<SetupModel *> m_itemSetupModels;
    bool m_setupModelChanged = false;
    // Records whose latest PUT the service refused, and those reported since
    // the selection last changed.
    QSet<QString> m_unsavedKeys;
    QSet<QString> m_reportedKeys;
    // Marks the key unsaved and tells the user once per key.
    void reportNotSaved(QString const &key, QString const &text);
    QHash<QLabel *, QPair<QString, QStringList>> m_unsavedLabels;
    // The reply being parsed: the key of its request, and whether it answers
    // the newest request of that key.
    QString m_replyKey;
    bool m_replyNewest = true;
    // Whether a record of the reply answered its own request, and whether
    // an Error element of it was shown.
    bool m_replyAnswered = false;
    bool m_replyErrorShown = false;
    // A large reply being read, and that reply.
    QPointer<QObject> m_replyRead;
    SetupRequestSender::Reply m_replyReadReply;

    // Add dialogs, made once and run again for every addition. Their
    // chains may go on after a dialog closed: what they store is shown.
    void addDialogReplied();
    bool m_addDialogRunning = false;
    bool m_addDialogReplied = false;
    SetupAddDeviceDialog *m_setupAddDeviceDialog = nullptr;
    SetupAddPlantDialog *m_setupAddPlantDialog = nullptr;
    SetupAddModelDialog *m_setupAddModelDialog = nullptr;

    // Requests: the sender outlives the dialog while requests are in flight.
    SetupRequestSender *m_sender = nullptr;

    // ---- tree index ----
    std::unique_ptr<SetupConfigureTreeIndex> m_treeIndex;
    // ---- end ----
};
