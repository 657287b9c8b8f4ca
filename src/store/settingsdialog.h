#pragma once

#include "channel.h"
#include "dashboarditems.h"
#include "dashboards.h"
#include "datamapping.h"
#include "device.h"
#include "devicecategory.h"
#include "devicetransformations.h"
#include "devicetransformationtypes.h"
#include "devicetype.h"
#include "integrations.h"
#include "log.h"
#include "logmodel.h"
#include "model.h"
#include "notifications.h"
#include "particledevice.h"
#include "permission.h"
#include "permissionscomboboxdelegate.h"
#include "permissionsmodel.h"
#include "plant.h"
#include "servicecall.h"
#include "servicerequest.h"
#include "setup.h"
#include "setupdevice.h"
#include "setupgateway.h"
#include "setupgatewaysensor.h"
#include "setupmodel.h"
#include "setupnode.h"
#include "setupplant.h"
#include "setupplantdevice.h"
#include "setupsensor.h"
#include "user.h"
#include "writeledger.h"
#include "xml.h"

#include "ui_settingsdialog.h"

#include <QByteArray>
#include <QDialog>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMenu>
#include <QModelIndex>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QSslError>
#include <QTimer>

#include <functional>

class Authentication;
class QAction;
class QCloseEvent;
class QListWidget;
class QListWidgetItem;
class QNetworkAccessManager;
class QNetworkReply;

// The configuration store of one organisation account, and the settings
// window that edits it. Other windows read the collections through a pointer
// to the store; its data members are public for that.
//
// Loading: the constructor sends the sixteen catalogue requests; their
// replies are gathered and parsed as one document, then loaded() is emitted
// with loadedCause == LoadedCause::Catalogue. loadSetupSettings() loads one
// setup's thirteen collections the same way and ends in
// setupSettingsLoaded(). A load ends with a message when one of its replies
// fails (a stalled one is ended by the request's transfer timeout) or does
// not parse; a load whose replies are still moving goes on however long it
// takes; the catalogue offers a retry, a setup loads
// again when it is chosen again (its id stays out of loadedSetupIds). A load
// the client refuses to send (an address that would carry the log-in in
// clear) names the refused addresses and offers no retry.
//
// loaded() is emitted again after a setup was created, removed or its edit
// acknowledged. The main window tells these apart by loadedCause, which holds
// the reason of the emission in progress: only LoadedCause::Catalogue is the
// first load of the catalogue.
//
// Replies are parsed one at a time: a reply that arrives while a parse runs
// (a modal box or an element dialog opened by the parser) waits and is
// parsed after the current one. Replies that arrive while a load gathers and
// belong to none of its requests wait until the load is over.
//
// Without the network (the editors' tests): construct with
// loadCatalogue false, then fill the collections with
// parseCombinedReplies() from fixture replies, exactly as a load would.
class SettingsDialog : public QDialog, private Xml, private Ui::SettingsDialog
{
    Q_OBJECT

public:
    enum class LoadedCause { Catalogue, SetupCreated, SetupRemoved, SetupAcknowledged };

    SettingsDialog(QWidget *parent, Authentication *authentication, QString centralServiceUrl = QString(),
                   bool loadCatalogue = true);
    ~SettingsDialog() override;

    void loadSetupSettings(int setupId);
    void devicesLoadAll();
    void setupDevicesLoadAll();
    // A device holds the channels of its type: after a load, when its type
    // is set and when its type gains channels. Null takes every device.
    void devicesTakeTypeChannels(Device *only = nullptr);

    // Before the store goes (log-out, account switch, close): an edit held
    // back (a unit being typed) is taken, and a pass runs at once.
    void writeBackNow();
    // Waiting can still save something: a write-back PUT is unanswered, or
    // a pending edit goes with the next pass.
    bool writeBackUnderWay();
    // The kinds with edits not saved yet, in words, one line each.
    QStringList writeBackUnsaved();
    // The additions and removals of the pages whose end is not known yet
    // (the answer, or the list read again after it), one line each.
    QStringList pageWritesOut() const;

    // Joins the reply bodies as a load joins them (declaration and root
    // stripped, wrapped once) and parses the result into the collections.
    // Signals of a load are not emitted; the load state is left alone.
    bool parseCombinedReplies(QList<QByteArray> const &bodies);
    // The same for replies to a read that left when the ledger's clock
    // stood at departedAt: what was written since keeps the client's copy.
    bool parseCombinedReplies(QList<QByteArray> const &bodies, quint64 departedAt);
    // A reply a setup dialog asked for, read in turn with the store's own:
    // a large one between the window's events, as a large reply of the
    // store's is. `done` tells whether it was read whole, at once for a
    // small reply when nothing else is being read.
    void readReply(QByteArray const &body, quint64 departedAt, std::function<void(bool)> done);
    // The joined document itself.
    static QByteArray joinReplies(QList<QByteArray> const &bodies);
    // The join position of the slot a load body goes to: the first of the
    // load's markers, in join order, that the body holds anywhere; -1 for none.
    static int markedSlot(QByteArray const &body, bool catalogue);
    // The Message (and Path) of the first Error element of a reply body that
    // holds one; empty otherwise.
    // errorAt: where the body's first Error element starts, when known.
    static QString serviceErrorText(QByteArray const &body, qint64 errorAt = ServiceCall::Result::unscanned);
    // Changes with every reply the store reads (a load, a removal...), and
    // with every slice of a load read: records held by pointer elsewhere
    // may have gone.
    quint64 readSerial() const { return parseSerial() + m_loadReadSlices; }
    // A load's replies are being read, in slices between the window's
    // events; its collections are whole between them.
    bool loadReading() const { return m_loadRead != nullptr; }

    QString stream() override;

signals:
    void loaded();
    void setupSettingsLoaded();
    // A reply of the current session reached the service, or did not (no
    // status: the connection could not be made or broke off).
    void serviceReached(bool reached);
    // The page buttons were set anew from the logged-in user's rights: what
    // the main window shows by them follows.
    void rightsChanged();
    // The service acknowledged the logged-in user's new name.
    void ownUsernameChanged(QString const &before, QString const &after);
    // A load still running after the idle time says what it waits for and
    // how much has come; empty once no load runs.
    void loadSlow(QString const &text);
    // A reply outside a load changed records the navigation tree shows
    // (added, removed, renamed or read again): pointers to them taken
    // before may be gone.
    void shownRecordsChanged();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    bool parseEndElement(QString name, QXmlStreamAttributes attributes) override;

public:
    // Store state
    bool closing = false;
    bool initialLoading = true;
    bool setupLoading = false;
    int loadingSetupId = -1;
    QList<int> loadedSetupIds;
    QPixmap okPixmap;
    QPixmap notOkPixmap;
    Authentication *authentication;
    ServiceRequest serviceRequest;
    QNetworkAccessManager *networkAccessManager;
    int networkUpdateInterval = 1000;
    QTimer networkUpdateTimer;
    LoadedCause loadedCause = LoadedCause::Catalogue;
    // Every write of every window that edits the store's records, and how
    // it ended; every read of a collection is judged against it.
    WriteLedger writeLedger;
    // The ledger's name of a collection of the write-back.
    static QString ledgerCollection(int kind);

    // Users and rights
    Users users;
    QByteArray usersReply;
    User *usersCurrent = nullptr;
    QList<int> usersPendingUpdates;
    QMenu usersSortAndFilterMenu;
    QAction *usersSortOrderAction = nullptr;
    QAction *usersSortOrderAscendingAction = nullptr;
    QAction *usersSortOrderDescendingAction = nullptr;
    PermissionTypes permissionTypes;
    QByteArray permissionTypesReply;
    Permissions permissions;
    QByteArray permissionsReply;
    PermissionsComboBoxDelegate permissionsComboBoxDelegate;
    QList<int> permissionsPendingUpdates;
    // Only keeps the addresses: the collections declared further down may
    // still be unbuilt when it is.
    PermissionsModel permissionsModel{&permissions, &permissionTypes, &deviceCategories, &deviceTypes, &devices,
                                      &plantTypes, &plants, &setups, &particleDevices, &dataMappings, &integrations};
    PermissionsModelSortFilterProxy permissionsModelSortFilterProxy;

    // Notifications
    Notifications notifications{this};
    NotificationsSortFilterProxyModel notificationsSortFilterProxyModel{&notifications};
    QByteArray notificationsReply;
    Notification *notificationsCurrent = nullptr;
    QModelIndex notificationsCurrentIndex;
    QList<Channel *> notificationsSourceChannels;
    QList<DeviceTransformationChannel *> notificationsSourceTransformationChannels;
    QList<int> notificationsPendingUpdates;

    // Transformation kinds, device categories, device types and channels
    DeviceTransformationTypes deviceTransformationTypes;
    QByteArray deviceTransformationTypesReply;
    DeviceCategories deviceCategories;
    QByteArray deviceCategoriesReply;
    DeviceCategory *deviceCategoriesCurrent = nullptr;
    QList<int> deviceCategoriesPendingUpdates;
    QMenu deviceCategoriesSortAndFilterMenu;
    QAction *deviceCategoriesSortOrderAction = nullptr;
    QAction *deviceCategoriesSortOrderAscendingAction = nullptr;
    QAction *deviceCategoriesSortOrderDescendingAction = nullptr;
    DeviceTypes deviceTypes;
    QByteArray deviceTypesReply;
    int deviceTypesCurrentRow = 0;
    DeviceType *deviceTypesCurrent = nullptr;
    QList<int> deviceTypesPendingUpdates;
    QMenu deviceTypesSortAndFilterMenu;
    QAction *deviceTypesFilterOnAction = nullptr;
    QAction *deviceTypesFilterOnNameAction = nullptr;
    QAction *deviceTypesFilterOnCategoryAction = nullptr;
    QAction *deviceTypesFilterOnDescriptionAction = nullptr;
    QAction *deviceTypesSortOrderAction = nullptr;
    QAction *deviceTypesSortOrderAscendingAction = nullptr;
    QAction *deviceTypesSortOrderDescendingAction = nullptr;
    ChannelDataTypes channelDataTypes;
    QByteArray channelDataTypesReply;
    Channels channels;
    QByteArray channelsReply;
    int channelsCurrentRow = 0;
    Channel *channelsCurrent = nullptr;
    QList<int> channelsPendingUpdates;
    // A valid unit typed for a channel, stored into that channel when the
    // timer fires or when the pane leaves it.
    QTimer channelsUnitTimer;
    int channelsUnitChannelId = -1;
    QString channelsUnitText;

    // Devices, transformations and models
    Devices devices;
    QByteArray devicesReply;
    QList<int> devicesPendingUpdates;
    bool devicesLoadedAll = false;
    bool devicesLoadingAll = false;
    CombinedDeviceChannels combinedDeviceChannels;
    QByteArray combinedDeviceChannelsReply;
    DeviceTransformations deviceTransformations;
    QByteArray deviceTransformationsReply;
    Models models;
    QByteArray modelsReply;

    // Plant types and plants
    PlantTypes plantTypes;
    QByteArray plantTypesReply;
    PlantType *plantTypesCurrent = nullptr;
    QList<int> plantTypesPendingUpdates;
    QAction *plantTypesSortByAction = nullptr;
    QAction *plantTypesSortByCommonNameAction = nullptr;
    QAction *plantTypesSortByScientificNameAction = nullptr;
    QAction *plantTypesSortOrderAction = nullptr;
    QAction *plantTypesSortOrderAscendingAction = nullptr;
    QAction *plantTypesSortOrderDescendingAction = nullptr;
    QMenu plantTypesSortAndFilterMenu;
    Plants plants;
    QByteArray plantsReply;
    QList<int> plantsPendingUpdates;

    // Setups and their members
    Setups setups;
    QByteArray setupsReply;
    Setup *setupsCurrent = nullptr;
    QList<int> setupsPendingUpdates;
    QMenu setupsSortAndFilterMenu;
    QAction *setupsShowAction = nullptr;
    QAction *setupsShowActiveSetupsAction = nullptr;
    QAction *setupsShowInactiveSetupsAction = nullptr;
    QAction *setupsSortOrderAction = nullptr;
    QAction *setupsSortOrderAscendingAction = nullptr;
    QAction *setupsSortOrderDescendingAction = nullptr;
    SetupDevices setupDevices;
    QByteArray setupDevicesReply;
    bool setupDevicesLoadedAll = false;
    bool setupDevicesLoadingAll = false;
    SetupPlants setupPlants;
    QByteArray setupPlantsReply;
    SetupPlantDevices setupPlantDevices;
    QByteArray setupPlantDevicesReply;
    SetupGateways setupGateways;
    QByteArray setupGatewaysReply;
    SetupGatewaySensors setupGatewaySensors;
    QByteArray setupGatewaySensorsReply;
    SetupNodes setupNodes;
    QByteArray setupNodesReply;
    SetupSensors setupSensors;
    QByteArray setupSensorsReply;
    SetupModels setupModels;
    QByteArray setupModelsReply;

    // Particle devices, data mappings and integrations
    ParticleDevices particleDevices;
    ParticleDevice *particleDevicesCurrent = nullptr;
    QList<int> particleDevicesPendingUpdates;
    QByteArray particleDevicesReply;
    QTimer particleDevicesTimer;
    bool particleDeviceLogChanged = false;
    Log particleDeviceLog;
    LogModel particleDeviceLogModel{&particleDeviceLog};
    LogModelSortFilterProxy particleDeviceLogSortFilterProxy{&particleDeviceLog};
    QMenu particleDevicesSortAndFilterMenu;
    QAction *particleDevicesSortOrderAction = nullptr;
    QAction *particleDevicesSortOrderAscendingAction = nullptr;
    QAction *particleDevicesSortOrderDescendingAction = nullptr;
    QAction *particleDevicesSortOrderLastContactAction = nullptr;
    DataMappings dataMappings;
    QByteArray dataMappingsReply;
    QTimer dataMappingTimer;
    DataMapping *dataMappingCurrent = nullptr;
    QList<int> dataMappingsPendingUpdates;
    QList<int> dataMappingElementsPendingUpdates;
    int dataMappingEditId = -1;
    int dataMappingDuplicateId = -1;
    // Runs the element editor on a table the service sent for editing;
    // true when the user confirmed. The data-mapping page sets it; without
    // one an edited table is only stored, as a fetched one is.
    std::function<bool(DataMappingElements *table)> dataMappingElementsEditor;
    QMenu dataMappingSortAndFilterMenu;
    QAction *dataMappingSortOrderAction = nullptr;
    QAction *dataMappingSortOrderAscendingAction = nullptr;
    QAction *dataMappingSortOrderDescendingAction = nullptr;
    QAction *dataMappingSortOrderLastContactAction = nullptr;
    Integrations integrations;
    QByteArray integrationsReply;
    QTimer integrationsTimer;
    Integration *integrationsCurrent = nullptr;
    QList<int> integrationsPendingUpdates;
    QList<int> integrationElementsPendingUpdates;
    int integrationsEditId = -1;
    QMenu integrationsSortAndFilterMenu;
    QAction *integrationsSortOrderAction = nullptr;
    QAction *integrationsSortOrderAscendingAction = nullptr;
    QAction *integrationsSortOrderDescendingAction = nullptr;
    QAction *integrationsSortOrderLastTriggeredAction = nullptr;

    // Integrations page: the key of the scrambled account passwords, the
    // configured [Scrambler] Key. Without one no password is shown or stored.
    quint64 integrationsPasswordKey = 0;
    bool integrationsPasswordKeySet = false;

    // Dashboards
    DashboardItems dashboardItems;
    QByteArray dashboardItemsReply;
    Dashboards dashboards;
    QByteArray dashboardsReply;

private slots:
    // Reply intake and gathering
    void networkReply(QNetworkReply *reply);
    void sslErrors(QNetworkReply *reply, QList<QSslError> const &errors);

    // Catalogue loaders
    void usersInit();
    void permissionTypesInit();
    void permissionsInit();
    void notificationsInit();
    void channelDataTypesInit();
    void deviceTransformationTypesInit();
    void deviceCategoriesInit();
    void deviceTypesInit();
    void channelsInit();
    void combinedDeviceChannelsInit();
    void plantTypesInit();
    void particleDevicesInit();
    void dataMappingInit();
    void integrationsInit();
    void setupsInit();
    void modelsInit();

    // Setup loaders
    void devicesInit(int setupId);
    void deviceTransformationsInit(int setupId);
    void plantsInit(int setupId);
    void setupDevicesInit(int setupId);
    void setupPlantsInit(int setupId);
    void setupPlantDevicesInit(int setupId);
    void setupGatewaysInit(int setupId);
    void setupNodesInit(int setupId);
    void setupSensorsInit(int setupId);
    void setupGatewaySensorsInit(int setupId);
    void setupModelsInit(int setupId);
    void dashboardItemsInit(int setupId);
    void dashboardsInit(int setupId);

    // Write-back
    void networkUpdate();
    bool networkSomethingToUpdate();

    // Navigation and rights
    void toolButtonClicked();
    void dialogUpdate();

    // Users page and the shown user's permissions
    void usersPropertiesClear();
    void usersAddClicked();
    void usersRemoveClicked();
    void usersUsernameTextEdited(QString const &text);
    void usersFirstNameTextEdited(QString const &text);
    void usersLastNameTextEdited(QString const &text);
    void usersEmailTextEdited(QString const &text);
    void usersAdminClicked(bool checked);
    void usersAnalyticsClicked(bool checked);
    void usersPasswordTextEdited(QString const &text);
    void usersConfirmPasswordTextEdited(QString const &text);
    void usersSortOrderAscendingActivated();
    void usersSortOrderDescendingActivated();
    void usersSearchTextEdited(QString const &text);
    void permissionChanged(int id);
    void permissionsAddClicked();
    void permissionsRemoveClicked();

    // Device categories page
    void deviceCategoriesWidgetClear();
    void deviceCategoriesAddClicked();
    void deviceCategoriesRemoveClicked();
    void deviceCategoryNameTextEdited(QString const &text);
    void deviceCategoryIsGatewayClicked(bool checked);
    void deviceCategoryIsNodeClicked(bool checked);
    void deviceCategoryDescriptionTextChanged();
    void deviceCategoriesSortOrderAscendingActivated();
    void deviceCategoriesSortOrderDescendingActivated();
    void deviceCategoriesSearchTextEdited(QString const &text);

    // Device types page and its channels
    void deviceTypesWidgetClear();
    void deviceTypesAddClicked();
    void deviceTypesRemoveClicked();
    void deviceTypeNameTextEdited(QString const &text);
    void deviceTypeDescriptionTextChanged();
    void deviceTypeDeviceCategoryActivated();
    void deviceTypesFilterOnNameActivated();
    void deviceTypesFilterOnCategoryActivated();
    void deviceTypesFilterOnDescriptionActivated();
    void deviceTypesSortOrderAscendingActivated();
    void deviceTypesSortOrderDescendingActivated();
    void deviceTypesSearchTextEdited(QString const &text);
    void deviceScheduleUpdate(int id);
    void channelsWidgetClear();
    void channelsAddClicked();
    void channelsRemoveClicked();
    void channelNameTextEdited(QString const &text);
    void channelDescriptionTextChanged();
    void channelDataTypeActivated();
    void channelUnitTextEdited();
    void channelUnitCommit();

    // Plant types page
    void plantTypesWidgetClear();
    void plantTypesAddClicked();
    void plantTypesRemoveClicked();
    void plantTypesCommonNameTextEdited(QString const &text);
    void plantTypesScientificNameTextEdited(QString const &text);
    void plantTypesSortByCommonNameActivated();
    void plantTypesSortByScientificNameActivated();
    void plantTypesSortOrderAscendingActivated();
    void plantTypesSortOrderDescendingActivated();
    void plantTypesSearchTextEdited(QString const &text);
    void plantsScheduleUpdate(int id);

    // Setups page
    void setupsWidgetClear();
    void setupsAddClicked();
    void setupsRemoveClicked();
    void setupsDuplicateClicked();
    void setupNameTextEdited(QString const &text);
    void setupStartDateTimeChanged(QDateTime const &dateTime);
    void setupStopDateTimeToggled(bool on);
    void setupStopDateTimeChanged(QDateTime const &dateTime);
    void setupLocationLatitudeValueChanged(double value);
    void setupLocationLongitudeValueChanged(double value);
    void setupLocationAltitudeTextEdited(QString const &text);
    void setupLocationTimeZoneActivated();
    void setupDescriptionTextChanged();
    void setupsShowActiveSetupsActivated();
    void setupsShowInactiveSetupsActivated();
    void setupsSortOrderAscendingActivated();
    void setupsSortOrderDescendingActivated();
    void setupsSearchTextEdited(QString const &text);

    // Page refreshes the replies call on
    void usersListWidgetUpdate();
    void usersItemClicked(QListWidgetItem *item);
    void usersItemDisplay();
    void notificationsWidgetUpdate();
    void deviceCategoriesWidgetUpdate();
    void deviceCategoriesItemClicked(QListWidgetItem *item);
    void deviceTypesWidgetUpdate();
    void deviceTypesItemClicked(QListWidgetItem *item);
    void channelsWidgetUpdate();
    void channelsItemClicked(QListWidgetItem *item);
    void plantTypesWidgetUpdate();
    void plantTypesItemClicked(QListWidgetItem *item);
    void setupsWidgetUpdate();
    void setupsItemClicked(QListWidgetItem *item);
    void particleDevicesWidgetUpdate();
    void particleDevicesItemClicked(QListWidgetItem *item);
    void particleDevicesLastContactUpdate();
    void particleDevicesLogRequest();
    void particleDevicesLastContactRequest();
    void dataMappingWidgetUpdate();
    void dataMappingElementsInit();
    void dataMappingLastContactAndDataRequest();
    void integrationsWidgetUpdate();
    void integrationsLastTriggeredRequest();

    // Notifications page
    void notificationsWidgetClear();
    void notificationsItemClicked(QModelIndex const &index);
    void notificationsAddClicked();
    void notificationsRemoveClicked();
    void notificationsStatusActivated();
    void notificationsAdminNotificationClicked(bool checked);
    void notificationsByMailClicked(bool checked);
    void notificationsByDailyMailClicked(bool checked);
    void notificationsBySmsClicked(bool checked);
    // Notification sources and triggers
    void notificationsSourceActivated();
    void notificationsSourceSetupGatewayLogSetupActivated();
    void notificationsSourceSetupGatewayLogGatewayActivated();
    void notificationsSourceSetupDeviceChannelSetupActivated();
    void notificationsSourceSetupDeviceChannelDeviceActivated();
    void notificationsSourceSetupDeviceChannelChannelActivated();
    int notificationsSourceSetupDeviceChannelIndex(NotificationSourceSetupDeviceChannel *source);
    void notificationsSourceSetupDeviceChannelSetChannel(NotificationSourceSetupDeviceChannel *source, int position);
    void notificationsSourceDeviceTypeSetupNameEdited();
    void notificationsSourceDeviceTypeDeviceTypeActivated();
    void notificationsSourceDeviceTypeDeviceNameEdited();
    void notificationsSourceDeviceTypeChannelTypeActivated();
    void notificationsSourceDeviceTypeRawChannelActivated();
    void notificationsSourceDeviceTypeTransformationTypeActivated();
    void notificationsSourceDeviceTypeTransformationNameEdited();
    void notificationsSourceDeviceTypeTransformationChannelActivated();
    void notificationsTriggerActivated();
    void notificationsTriggerMessageMessageTypeActivated();
    void notificationsTriggerNoDataDuringTimeValueChanged(double value);
    void notificationsTriggerNoDataDuringTimeUnitActivated();
    void notificationsTriggerThresholdThresholdTypeActivated();
    void notificationsTriggerThresholdThresholdFirstEditingFinished();
    void notificationsTriggerThresholdThresholdSecondEditingFinished();
    void notificationsTriggerThresholdDuringClicked(bool checked);
    void notificationsTriggerThresholdDuringTimeValueChanged(double value);
    void notificationsTriggerThresholdDuringTimeUnitActivated();

    // Particle devices page
    void particleDevicesWidgetClear();
    void particleDevicesAddClicked();
    void particleDevicesRemoveClicked();
    void particleDevicesReloadClicked();
    void particleDevicesIdentifierTextEdited(QString const &text);
    void particleDevicesDescriptionTextChanged();
    void particleDevicesConfigurationEditClicked();
    void particleDevicesCommandSendClicked();
    void particleDevicesLogInfoClicked(bool checked);
    void particleDevicesLogWarningClicked(bool checked);
    void particleDevicesLogErrorClicked(bool checked);
    void particleDevicesLogDebugClicked(bool checked);
    void particleDevicesGoToMappingUpdate();
    void particleDevicesConfigurationUpdate();
    void particleDevicesGoToMappingClicked();
    void particleDevicesSortOrderAscendingActivated();
    void particleDevicesSortOrderDescendingActivated();
    void particleDevicesSortOrderLastContactActivated();
    void particleDevicesSearchTextEdited(QString const &text);

    // Data mapping page
    void dataMappingWidgetClear();
    void dataMappingItemClicked(QListWidgetItem *item);
    void dataMappingAddClicked();
    void dataMappingRemoveClicked();
    void dataMappingDuplicateClicked();
    void dataMappingEditClicked();
    void dataMappingReloadClicked();
    void dataMappingIdentifierTextEdited(QString const &text);
    void dataMappingDescriptionTextChanged();
    void dataMappingSecureClicked(bool checked);
    void dataMappingEmailTextEdited(QString const &text);
    void dataMappingPasswordTextEdited(QString const &text);
    void dataMappingLastContactAndDataUpdate();
    void dataMappingGoToParticleUpdate();
    void dataMappingGoToParticleClicked();
    void dataMappingSortOrderAscendingActivated();
    void dataMappingSortOrderDescendingActivated();
    void dataMappingSortOrderLastContactActivated();
    void dataMappingSearchTextEdited(QString const &text);

    // Integrations page
    void integrationsWidgetClear();
    void integrationsItemClicked(QListWidgetItem *item);
    void integrationsAddClicked();
    void integrationsRemoveClicked();
    void integrationsEditClicked();
    void integrationsReloadClicked();
    void integrationsNameTextEdited(QString const &text);
    void integrationsEnabledClicked(bool checked);
    void integrationsTriggerIntervalValueChanged(int value);
    void integrationsDescriptionTextChanged();
    void integrationsLastTriggeredUpdate();
    void integrationsSortOrderAscendingActivated();
    void integrationsSortOrderDescendingActivated();
    void integrationsSortOrderLastTriggeredActivated();
    void integrationsSearchTextEdited(QString const &text);
    // Integration account fields, one slot per field of the eight kinds
    void integrationsQuorvanePushSourceUserTextEdited(QString const &text);
    void integrationsQuorvanePushSourcePasswordTextEdited(QString const &text);
    void integrationsQuorvanePushTargetOrganisationTextEdited(QString const &text);
    void integrationsQuorvanePushTargetUserTextEdited(QString const &text);
    void integrationsQuorvanePushTargetPasswordTextEdited(QString const &text);
    void integrationsQuorvanePullSourceOrganisationTextEdited(QString const &text);
    void integrationsQuorvanePullSourceUserTextEdited(QString const &text);
    void integrationsQuorvanePullSourcePasswordTextEdited(QString const &text);
    void integrationsQuorvanePullTargetUserTextEdited(QString const &text);
    void integrationsQuorvanePullTargetPasswordTextEdited(QString const &text);
    void integrationsLetsGrowPushSourceUserTextEdited(QString const &text);
    void integrationsLetsGrowPushSourcePasswordTextEdited(QString const &text);
    void integrationsLetsGrowPushTargetUserTextEdited(QString const &text);
    void integrationsLetsGrowPushTargetPasswordTextEdited(QString const &text);
    void integrationsLetsGrowPullSourceUserTextEdited(QString const &text);
    void integrationsLetsGrowPullSourcePasswordTextEdited(QString const &text);
    void integrationsLetsGrowPullTargetUserTextEdited(QString const &text);
    void integrationsLetsGrowPullTargetPasswordTextEdited(QString const &text);
    void integrationsDeltaLINKPullSourcePathTextEdited(QString const &text);
    void integrationsDeltaLINKPullTimeShiftTextEdited(QString const &text);
    void integrationsDeltaLINKPullTargetOrganisationTextEdited(QString const &text);
    void integrationsDeltaLINKPullTargetUserTextEdited(QString const &text);
    void integrationsDeltaLINKPullTargetPasswordTextEdited(QString const &text);
    void integrations30MHzPushSourceUserTextEdited(QString const &text);
    void integrations30MHzPushSourcePasswordTextEdited(QString const &text);
    void integrations30MHzPushTargetOrganisationTextEdited(QString const &text);
    void integrations30MHzPushTargetAPIKeyTextEdited(QString const &text);
    void integrations30MHzPushTimeShiftTextEdited(QString const &text);
    void integrations30MHzPullSourceOrganisationTextEdited(QString const &text);
    void integrations30MHzPullSourceAPIKeyTextEdited(QString const &text);
    void integrations30MHzPullTargetOrganisationTextEdited(QString const &text);
    void integrations30MHzPullTargetUserTextEdited(QString const &text);
    void integrations30MHzPullTargetPasswordTextEdited(QString const &text);
    void integrationsQuorvane2PushSourceUserTextEdited(QString const &text);
    void integrationsQuorvane2PushSourcePasswordTextEdited(QString const &text);
    void integrationsQuorvane2PushTargetOrganisationIDTextEdited(QString const &text);
    void integrationsQuorvane2PushTargetDataIOIDTextEdited(QString const &text);
    void integrationsQuorvane2PushTargetAccessTokenTextEdited(QString const &text);
    void integrationsQuorvane2PushTimeShiftTextEdited(QString const &text);

private:
    // Catalogue pages: wiring, and the object each page's editors write into
    // (null when the list's current item is not that object).
    void usersWire();
    void permissionsWire();
    // The central users URL, then the organisation's when it differs.
    QStringList usersUrls(QString const &path) const;
    User *userShown();
    void usersFieldEdited(QString User::*field, QString const &text);
    void usersPasswordEdited();
    // A users server (Server) holds this own name and password (empty: the
    // one it held): requests to it carry them, and the log-in record takes
    // them once both servers hold the same.
    void usersCredentialsAcknowledged(int server, QString const &username, QString const &password);
    // Every server holds the user as it stands: a confirmed password ends.
    void usersSaved(int id);
    // The own user's Id, kept by the users list once found: a rename not yet
    // acknowledged leaves the log-in record's name behind.
    int ownUserId();
    void permissionsFit();
    void permissionsFilter(int userId);
    void deviceCategoriesWire();
    void deviceTypesWire();
    void plantTypesWire();
    void setupsWire();
    DeviceCategory *deviceCategoryEdited();
    DeviceType *deviceTypeShown();
    Channel *channelShown();
    void channelUnitShowMark(bool valid);
    QString plantTypeLabel(QString const &commonName, QString const &scientificName) const;
    void plantTypeRename(QString const &text, bool common);
    Setup *setupEdited();
    Setup *setupShown();
    void setupAltitudeShowValid(bool valid);

    // One request of a load: which load, for which setup, in which round.
    struct LoadRequest
    {
        bool catalogue = true;
        int setupId = -1;
        quint64 round = 0;
        qint64 received = 0;  // bytes of the reply so far
    };
    // One load has one budget for all its replies together, the limit of
    // one reply: what its requests received so far and the bodies it holds.
    void loadRequestAdd(QNetworkReply *reply, LoadRequest const &request);
    qint64 loadBytes(bool catalogue) const;
    static QString loadBudgetText();
    // The kinds of the write-back, in the order of a pass.
    enum WriteKind {
        KindUsers, KindPermissions, KindNotifications, KindDeviceCategories, KindDeviceTypes, KindChannels,
        KindDevices, KindPlantTypes, KindPlants, KindSetups, KindParticleDevices, KindDataMappings,
        KindDataMappingElements, KindIntegrations, KindIntegrationElements, KindCount
    };
    // One PUT of the write-back: what it carried, and what its reply said.
    // The users go to the central service and, when its URL differs, to the
    // organisation server as well: each is a server of its own here.
    enum Server { ServerFirst = 0, ServerOrganisationUsers = 1, ServerCount = 2 };
    // One PUT of the write-back: what it carried, and what its reply said.
    struct PutInfo
    {
        int kind = KindCount;
        int server = ServerFirst;
        // The id of an element-table PUT; -1 for a collection.
        int tableId = -1;
        // Per id: the editable text sent (see editableText()).
        QHash<int, QString> texts;
        // Users: the name and password each carried, taken over into the
        // log-in record when the own user's PUT is acknowledged.
        QHash<int, QPair<QString, QString>> credentials;
        QList<int> acknowledged;
        bool refused = false;
        bool refusalShown = false;
        // The reply failed (server error, cut, not in time): nothing it
        // holds refuses anything.
        bool failed = false;
    };
    // The answer to a write-back of one's own user name or password was
    // lost: that server may hold them. It is asked with the credentials
    // sent, which are taken when they work; meanwhile the own user is not
    // written to it again under the old ones.
    void usersWriteFailed(PutInfo const &put, QString const &reason);
    // A users PUT refused as unauthorised while a change sent to that
    // server is unconfirmed: the credentials sent are tried first, once.
    bool usersRefusedAfterOpenChange(PutInfo const &put);
    void usersProbe(int server);
    void usersCredentialsProbed(QNetworkReply *reply, int server);
    QNetworkAccessManager *m_usersProbeManager = nullptr;
    // Per users server: the own change whose outcome is open.
    struct OwnChangeOpen
    {
        int id = -1;
        QPair<QString, QString> sent;  // name and password, resolved
        QString reason;
        bool probing = false;
        bool retried = false;
    };
    OwnChangeOpen m_ownChangeOpen[ServerCount];
    // The change last told as unconfirmed: told once, whichever server asks.
    QPair<QString, QString> m_ownChangeTold;
    // The requests of an element table: an edit's, or a duplicate's (the
    // source's table, for the copy).
    enum TableEditKind {
        NoTableEdit = 0, DataMappingTableEdit = 1, IntegrationTableEdit = 2, DataMappingDuplicateTable = 3
    };
    struct Arrival
    {
        bool isPut = false;
        // Held while a load gathered: its refusals are told together.
        bool held = false;
        PutInfo put;
        bool hasStatus = false;
        // No connection was made: the service saw nothing of it.
        bool neverSent = false;
        int status = 0;
        QString error;
        ServiceOutcome outcome = ServiceOutcome::Answered;
        QByteArray body;
        // Where the body's first Error element starts (ServiceCall::Result).
        qint64 errorAt = ServiceCall::Result::unscanned;
        bool isLoadRequest = false;
        LoadRequest load;
        int loadAll = 0;
        // The reply to the request of an element-table edit.
        int tableEdit = NoTableEdit;
        bool particleCommand = false;
        // Where the save clock stood when the request left.
        quint64 sentAt = 0;
        // The page list a Reload asked for again ("/ParticleDevices"); empty otherwise.
        QString reread;
        // The page add or removal the reply answers, or whose collection it
        // reads again; -1 for none.
        int pageWrite = -1;
        int pageWriteServer = 0;
        int pageWriteReload = -1;
        // Handed in by readReply(): told whether it was read.
        std::function<void(bool)> taken;
    };
    // A large reply read in slices (with the write it answers); false:
    // read it at once.
    bool replyReadInSlices(Arrival const &arrival, PutInfo const &put);
    void replyReadEnd();
    // The parse state of a reply read, set before and put back after it.
    static bool parsingWholeOf(Arrival const &arrival);
    void parsedReplyBegin(Arrival const &arrival, PutInfo *put);
    void parsedReplyEnd(Arrival const &arrival, PutInfo &put, bool parsed);
    // A reply handed in goes through the intake: it is large, or another
    // is being read or waits.
    bool replyReadInTurn(qint64 bytes) const;
    struct ReplyRead
    {
        Arrival arrival;
        PutInfo put;
    };
    std::unique_ptr<ReplyRead> m_replyRead;
    // What the intake does after every arrival, read or not.
    void arrivalEnded(Arrival const &arrival, bool read = false);
    // A reply slot of a load, in join order: the reply, its marker, the
    // loader that asks for it (a catalogue or a setup loader) and the
    // loader's place in the order the requests go out.
    struct Slot
    {
        QByteArray SettingsDialog::*reply;
        const char *marker;
        void (SettingsDialog::*catalogueLoader)();
        void (SettingsDialog::*setupLoader)(int setupId);
        int requestOrder;
    };
    static QList<Slot> const &catalogueSlots();
    static QList<Slot> const &setupSlots();

    // Sending
    QNetworkReply *send(QString const &verb, QString const &url, QByteArray const &body = QByteArray());
    void getCatalogue(QString const &path, QString const &parameters = QString());
    void getCentral(QString const &path, QString const &parameters);
    void getSetup(QString const &path, int setupId, bool skipWithoutSetup);
    void startCatalogueLoad();
    // Empties the load's reply slots and sends its requests in their order.
    void sendLoadRequests(bool catalogue, int setupId);

    // Intake: what becomes of a reply taken from the waiting list.
    enum class ReplyFate {
        LoadUnanswered,  // a request of the load under way got no answer: the load fails
        Unanswered,      // no answer, of no load under way
        Stale,           // of an earlier round or of another setup
        Gathered,        // into its slot of the load under way
        Held,            // waits until the loads are over
        Parsed           // read by itself
    };
    ReplyFate fateOf(Arrival const &arrival) const;
    void intake(Arrival arrival);
    void drainWaiting();
    void drainArrivals();
    void gather(Arrival const &arrival, bool catalogue);
    bool joinAndParse(bool catalogue);
    void loadFailed(bool catalogue, QString const &reason);
    bool endLoad(bool catalogue);
    void loadRefused(bool catalogue);
    void noteLoadRefusal(QString const &url);
    bool parseDocument(QByteArray const &document);
    // The read of a load's joined replies (settingsdialog_loadread.cpp):
    // in slices that return to the event loop, one reply read at a time.
    void loadReadSlice();
    void loadReadEnd(bool ok);
    void loadReadClose();
    void loadReadAbandon();
    // Ends the read where it stands, and the intake goes on.
    void loadReadStop();
    // While a large load is read: the pages wait, and so does the write-back.
    bool m_loadReadHeld = false;
    QPointer<QWidget> m_loadReadFocus;
    void loadReadHold(bool hold);
    bool loadReadOutOfTheWay();
    QIODevice *m_loadRead = nullptr;
    bool m_loadReadCatalogue = false;
    // A single large reply read in slices as a load is (m_replyRead holds it).
    bool m_loadReadReply = false;
    // That read came to the reply's end.
    bool m_replyReadWhole = false;
    bool m_loadReadInSlice = false;
    bool m_loadReadAtOnce = false;
    bool m_loadReadAbandoned = false;
    // While a read is stopped halfway: what its records' ends bring is not taken.
    bool m_loadReadStopping = false;
    quint64 m_loadReadSlices = 0;
    QTimer m_loadReadTimer;
    // The watch over a running load: started with it, told once it is slow.
    void loadWatchStart();
    void loadWatchTick();
    QTimer m_loadWatch;
    QElapsedTimer m_loadSince;
    bool m_loadSlowTold = false;

    // What the replies of one collection do to its records: the creation
    // (Post), removal (DeleteWithId) and acknowledgement (Put, and PutWithId
    // where the collection has it) wrappers of its element, in one row.
    struct RecordReplies
    {
        const char *element;
        const char *post;
        const char *remove;
        const char *put;
        bool putWithId;
        // The pending list that a removed record leaves, and the one of its
        // element table (KindCount for none).
        int kind;
        int tableKind;
        void (SettingsDialog::*refresh)();
        void (*created)(SettingsDialog &, RecordReplies const &, QString const &element, int id);
        void (*removed)(SettingsDialog &, RecordReplies const &, int id);
        // After the acknowledgement; may be null.
        void (*acknowledged)(SettingsDialog &);
    };
    static QList<RecordReplies> const &recordReplies();
    void parseRecordReplies(QString const &name, QXmlStreamAttributes const &attributes);
    // A created record parsed into the list, the page refreshed, then the
    // parsed copy handed to `then`.
    template<class List, class Then>
    void recordCreated(List &list, RecordReplies const &row, QString const &element, Then then);
    // The record of the element the reader stands on, read in the steps of
    // a large reply's read (a record may be as large as a list), then
    // handed to `then` at its end tag: at once for a reply read at once. A
    // record cut off is handed over as it was read, as the service stored
    // it; one whose read was stopped, not at all.
    template<class Record, class Then>
    void readRecord(QString const &element, Then then)
    {
        parseOwnedChild(std::make_unique<Record>(), element,
                        [this, then = std::move(then)](std::unique_ptr<Record> record, bool) mutable {
                            if (!m_loadReadStopping)
                                then(*record);
                        });
    }
    // A removed record out of the list and its pending lists, the page's
    // current record (when there is one) cleared if it was that one.
    template<class List, class Record>
    void recordRemoved(List &list, Record **current, RecordReplies const &row, int id);

    // Parsing helpers
    void showServiceError(QXmlStreamAttributes const &attributes);
    // The created record's item becomes current, found by its id: a new
    // record often bears the name of one listed already. A search that hides
    // it is emptied. When the list kept another record of its name instead,
    // that one's item (by the text) is current.
    void selectCreated(RecordReplies const &row, QListWidget *list, QLineEdit *search, int id, QString const &text,
                       void (SettingsDialog::*clicked)(QListWidgetItem *));
    bool pathHas(const char *wrapper) const;
    void notificationsTableReset();
    void devicesParsed();
    void setupDevicesParsed();
    void removeSetup(int id);
    // Reads the links into a list of their own, merged into the held ones
    // once read whole.
    template<class Links>
    void mergeLinksAgainstLedger(Links &target, QString const &collection, QString const &element);
    template<class Links>
    static void mergeParsedLinks(Links &target, Links &parsed);
    void emitLoaded(LoadedCause cause);
    void acknowledge(int kind, QXmlStreamAttributes const &attributes);
    void parseNotificationElement(QString const &name);
    void parseLiveElement(QString const &name, QXmlStreamAttributes const &attributes);
    void particleLogItemsEnded();
    void parseParticleLogElement(QString const &name, QXmlStreamAttributes const &attributes);
    void notificationsSourcesChanged();
    void permissionsTableUpdate();
    // The permissions as the service holds them, by Id: what a refused edit
    // is put back to.
    QHash<int, QString> m_permissionsHeld;
    void permissionsHoldAll();
    // The refused edits of a PUT go back to what the service holds, unless
    // edited again since; the table and the rights follow.
    void permissionsPutBack(PutInfo const &put);
    void parseDataMappingTable(QString const &name, QXmlStreamAttributes const &attributes);
    void parseIntegrationTable(QString const &name, QXmlStreamAttributes const &attributes);
    void dataMappingCreated();
    void dataMappingTaken(DataMapping &created);
    void dataMappingTableArrived(int id, DataMappingElements const &table);
    void runTableEdits();
    void editDataMappingElements(int id, DataMappingElements table);
    void editIntegrationElements(int id);
    void tableEditReplyEnded(int tableEdit, QString const &reason);
    void tableEditAbandoned(int tableEdit, QString const &reason = QString());
    void dataMappingDuplicateTableFailed(QString const &reason);
    // A reply that did not come whole, told: the text, then the reason.
    void warnNotRead(const char *where, QString const &title, QString text, QString const &reason);
    void pagePollsStart();

    // Write-back
    QList<int> &pendingList(int kind);
    Xml *pendingObject(int kind, int id);
    Xml *pendingLiveObject(int kind, int id);
    QString pendingText(int kind, int id);
    // The text of a pending object without what the service's polls rewrite
    // (contact and trigger times): what a refusal or an acknowledgement is
    // compared with.
    QString editableText(int kind, int id);
    void putCollection(int kind, QString const &resource, QString const &element, bool blank);
    void putCollectionTo(int kind, int server, QString const &url, QString const &element, bool blank);
    void putElementTables(int kind, QString const &resource);
    void putTracked(QString const &url, QByteArray const &body, PutInfo const &info);
    void putFinished(PutInfo const &put);
    bool refusedUnchanged(int kind, int server, int id);
    // The next pass writes the pending id to the server: not refused as it
    // stands, and (users) not held there already.
    bool pendingGoesTo(int kind, int server, int id);
    int usersServerCount() const;
    // A PUT of the kind to the server whose answer has not been read to
    // its end (still on its way, waiting, or its box open).
    bool putOpen(int kind, int server, int tableId = -1) const;
    void putClosed(PutInfo const &put);
    void showRefusal(QString const &text);
    void forgetPending(int kind, int id);
    // The record keeps its local copy against the reply being parsed: its
    // edit is pending (or on its way), or was acknowledged after the reply's
    // request left, so the service may have read it before the edit.
    bool editKept(int kind, int id);
    QList<int> editsKept(int kind);
    // Each list of a reply is read through parseChild(): in a load read in
    // slices a large one is read between the window's events, and what
    // follows its reading runs in `then` once it has ended (whole: read to
    // its end; not whole: broken, or the read stopped halfway).
    using ListRead = std::function<void(bool whole)>;
    // Replaces the list by the reply's (or, without replace, merges the
    // reply into it), keeping every record whose edit is kept.
    template<class List>
    void reloadKeepingPending(List &list, int kind, QString const &element, bool replace = true, ListRead then = {});
    // A Reload of a page whose reply did not arrive whole: told, the list
    // stays as it was.
    void rereadFailed(QString const &path, QString const &reason);
    // Parses a reply's records of the collection into the list (emptied
    // first with replace); the ids given, and those the ledger holds against
    // the read, keep the client's copy, and a record removed since the read
    // left stays removed.
    template<class List>
    void readAgainstLedger(List &list, QString const &collection, QList<int> const &keptIds, QString const &element,
                           bool replace, ListRead then = {});
    // The same around a merge made at once, for a read that left at sentAt.
    template<class List, class Merge>
    void readAgainstLedgerAt(List &list, QString const &collection, QList<int> const &keptIds, quint64 sentAt,
                             Merge merge);
    template<class List>
    QHash<int, std::remove_reference_t<decltype(std::declval<List &>().items.first())>>
    ledgerKeep(List &list, QList<int> const &keptIds);
    template<class List, class Kept>
    void ledgerRestore(List &list, QString const &collection, Kept const &kept, quint64 sentAt, bool whole);
    template<class List>
    void readSetupList(List &list, QString const &collection, QString const &element, bool replace,
                       ListRead then = {});
    void integrationsReloadKeepingPending(QString const &element, ListRead then);

    // Notifications page
    void notificationsPageWire();
    void notificationsHeaderModesSet();
    void notificationsSelectionWire();
    void notificationsEditCommit(int column);
    // The rule is the user's own, or the user is an administrator.
    bool notificationsMayChange(Notification const *notification);
    void notificationsReadOnlyApply(bool readOnly);
    int notificationsCurrentRow() const;
    void notificationsSelectRow(int modelRow);
    void notificationsFetched(Notification *parsed);
    void notificationsCreated(Notification *parsed);
    void notificationsRemoved(int id);
    void notificationsSourceFill(User const &user);
    void notificationsTriggerFill();
    bool notificationsSetupReadable(int setupId) const;
    void notificationsSetupListFill(QComboBox *combo, int setupId);
    void notificationsSourceSetupDeviceChannelFill(NotificationSourceSetupDeviceChannel *source);
    void notificationsSourceSetupGatewayLogFill(NotificationSourceSetupGatewayLog *source);
    void notificationsSourceDeviceTypeFill(NotificationSourceDeviceType *source);
    template<class Kind>
    Kind *notificationsCurrentSource();
    template<class Kind>
    Kind *notificationsCurrentTrigger();
    QPointer<QNetworkReply> m_notificationsFetchReply;
    int m_notificationsFetchId = -1;
    bool m_notificationsSelecting = false;

    // Particle devices page
    void particleDevicesWire();
    ParticleDevice *particleDevicesOfCurrentItem();
    void particleDevicesSortOrderCheck(QAction *checked);
    void particleDevicesCommandReturnPressed();
    QPointer<QNetworkReply> m_particleLogPollReply;
    QPointer<QNetworkReply> m_particleLastContactPollReply;
    // Set by Return in the command field: the command goes out on Return
    // only, not again when the field loses focus.
    bool m_particleCommandReturned = false;
    // The commands still out; one that fails is told.
    QSet<QNetworkReply *> m_particleCommandReplies;
    void particleDevicesCommandEnded(ServiceOutcome outcome, QString const &problem);

    // Data mapping page
    void dataMappingWire();
    DataMapping *dataMappingOfCurrentItem();
    void dataMappingSortOrderCheck(QAction *checked);
    void dataMappingUserFieldsShow(bool show);
    QPointer<QNetworkReply> m_dataMappingPollReply;

    // Integrations page
    struct IntegrationAccountField;
    static QList<IntegrationAccountField> const &integrationAccountFields();
    void integrationsPageWire();
    void integrationsAccountFieldsWire();
    void integrationsAccountFieldsClear();
    void integrationsAccountFieldsFill(Integration *integration);
    void integrationsAccountFieldsEnable(bool enabled);
    void integrationsAccountFieldEdited(void (SettingsDialog::*slot)(QString const &), QString const &text);
    void integrationsSortOrderCheck(QAction *checked);
    Integration *integrationsOfCurrentItem();
    void integrationsCreated(int id);
    QPointer<QNetworkReply> m_integrationsPollReply;

    enum LoadAll { NoLoadAll = 0, DevicesLoadAll = 1, SetupDevicesLoadAll = 2 };
    // The request of the element-table edit under way, per page; an edit is
    // taken once its table is queued for the editor.
    QPointer<QNetworkReply> m_dataMappingEditReply;
    QPointer<QNetworkReply> m_integrationsEditReply;
    QPointer<QNetworkReply> m_dataMappingDuplicateReply;
    bool m_dataMappingEditTaken = false;
    bool m_integrationsEditTaken = false;
    QHash<QNetworkReply *, LoadRequest> m_loadRequests;
    QHash<QNetworkReply *, PutInfo> m_putRequests;
    // Adds and removals sent by the pages. Each ends once, for all the
    // requests it took (the users go to two servers): confirmed, refused
    // (the box), or unknown (one box, and the collection is read again).
    struct PageWrite
    {
        ServiceCall::Write write = ServiceCall::Write::Removal;
        int kind = KindCount;
        // The record removed; -1 for an add.
        int id = -1;
        QString what;
        // Requests not answered yet.
        int open = 0;
        bool refused = false;
        // The element that confirms it was read.
        bool confirmed = false;
        // Why a request ended without telling what became of it.
        QString unknown;
        // An add: the record the service made, and whether its item is
        // still to be selected.
        int createdId = -1;
        bool selectCreated = false;
        // Sent to several servers (the users' central one first): it takes
        // effect by what each holds, the central one deciding the list.
        int servers = 1;
        QList<bool> serverConfirmed;
        QList<bool> serverRefused;
        QString refusal;  // the first refusal's text, told with the ending
        // Its list could not be read again: the removed record takes no
        // edit until a read shows what the service holds.
        bool unread = false;
    };
    // The removal of the record is sent once to each URL, the add once to
    // each URL with the body; what names the record in the boxes.
    void pageRemove(int kind, int id, QString const &what, QStringList const &urls);
    void pageAdd(int kind, QString const &what, QStringList const &urls, QByteArray const &body);
    // While the removal of a record is out its edits wait: none is written.
    bool removalOut(int kind, int id) const;
    void pageWriteSend(PageWrite write, QByteArray const &verb, QStringList const &urls, QByteArray const &body);
    // A reply of a page write was read (parsed or not).
    void pageWriteReplyEnded(Arrival const &arrival, bool parsed);
    void pageWriteEnded(int number);
    void pageWriteReloaded(int number);
    void pageWriteRefusedInReply(QXmlStreamAttributes const &attributes);
    QHash<QNetworkReply *, int> m_pageWriteReplies;
    QHash<QNetworkReply *, int> m_pageWriteServers;
    QHash<QNetworkReply *, int> m_pageWriteReloads;
    QHash<int, PageWrite> m_pageWrites;
    // The page write of that id, or null; looked up anew, as the table moves
    // its entries when it grows.
    PageWrite *pageWriteOf(int id);
    int m_nextPageWrite = 0;
    // The write whose reply is being parsed; null outside one.
    PageWrite *m_currentPageWrite = nullptr;
    int m_currentPageWriteServer = 0;
    // The write goes to several servers and its reply's refusal is told
    // with its ending, naming what each server holds.
    bool pageWriteRefusalHeld(QString const &text);
    // A server's reply named the record it added; false when the record is
    // not to be taken from it.
    bool pageWriteAddTaken(QXmlStreamAttributes const &attributes);
    void pageWriteSelectCreated(PageWrite const &write);
    // What each server holds after a write to several of them; empty when
    // they agree.
    QString pageWriteHeldBy(PageWrite const &write) const;
    void pageWriteSplitEnded(PageWrite const &write);
    void pageWriteRereadFailed(int number, QString const &reason);
    // A whole read of the kind's collection: what was not read again is now.
    void pageWritesReadAgain(int kind);
    // The reply of the last request send() made.
    QPointer<QNetworkReply> m_lastSent;
    PutInfo *m_currentPut = nullptr;
    // Texts the service refused, per kind and id: not sent again until
    // the object changes.
    // Keyed by kind and server (channelOf()).
    QHash<int, QHash<int, QString>> m_refused;
    static int channelOf(int kind, int server) { return kind * ServerCount + server; }
    // Per channel and element table (-1 for a collection PUT).
    QHash<QPair<int, int>, int> m_putsOpen;
    // Users: the editable text each server acknowledged, per id; the id
    // leaves its list once every server holds its current text.
    QHash<int, QString> m_usersAcknowledged[ServerCount];
    QHash<QNetworkReply *, int> m_loadAllRequests;
    // The replies on their way through the store, one at a time.
    struct Intake
    {
        // Arrived while a load gathered and not of it: parsed after it.
        QList<Arrival> held;
        // Arrived while a parse ran: parsed after it.
        QList<Arrival> waiting;
        // A parse (or a box it opened) is running.
        int busy = 0;
        // The round of each load: a reply of an earlier round is not its.
        quint64 catalogueRound = 0;
        quint64 setupRound = 0;
        // Refusals of replies held during a load, told in one box.
        bool collectRefusals = false;
        QStringList collectedRefusals;
        // A load is over: what it held comes first.
        void releaseHeld()
        {
            waiting = held + waiting;
            held.clear();
        }
    };
    Intake m_intake;
    // What pendingList() answers for no kind of the write-back.
    QList<int> m_noPending;
    bool m_sendingCatalogue = false;
    bool m_sendingSetup = false;
    // The addresses the client refused to send a load's requests to.
    QStringList m_loadRefusedAddresses;
    int m_parsingLoadAll = NoLoadAll;
    bool m_parsingCatalogue = false;
    QString m_lastRefusal;
    QString m_lastWriteBackFailure;
    // Element tables that came for editing: their dialogs run once the
    // parse that brought them has ended.
    struct TableEdit
    {
        bool integration = false;
        int id = -1;
        DataMappingElements table;
    };
    QList<TableEdit> m_tableEdits;
    bool m_runningTableEdits = false;
    // The mapping a duplicate copies; its table goes to the duplicate.
    int m_dataMappingDuplicateSourceId = -1;
    // Id attribute of the reply wrapper being parsed; -1 without one.
    int m_wrapperId = -1;
    // The reply being parsed holds records the navigation tree shows.
    bool m_shownRecordsTouched = false;
    void shownRecordsNote(QString const &wrapper);
    void shownRecordsTell();
    // Of the reply being parsed: where the ledger's clock stood when it was
    // asked for, and whether it arrived whole (status 200, complete, no Error).
    quint64 m_parsingSentAt = 0;
    bool m_parsingWhole = true;
    quint64 m_catalogueSentAt = 0;
    quint64 m_setupSentAt = 0;
    // The page lists asked for again by a Reload, by their reply.
    QHash<QNetworkReply *, QString> m_rereads;
};

template<class List>
QHash<int, std::remove_reference_t<decltype(std::declval<List &>().items.first())>>
SettingsDialog::ledgerKeep(List &list, QList<int> const &keptIds)
{
    // A record with a write the reply may not have seen keeps the client's
    // copy.
    QHash<int, std::remove_reference_t<decltype(list.items.first())>> kept;
    for (int id : keptIds)
        if (auto *record = list.withId(id))
            kept.insert(id, *record);
    return kept;
}

template<class List, class Kept>
void SettingsDialog::ledgerRestore(List &list, QString const &collection, Kept const &kept, quint64 sentAt, bool whole)
{
    for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
        if (auto *fresh = list.withId(it.key()))
            *fresh = it.value();
        // Written or being removed since the read left: the reply cannot
        // have seen it. A list read only halfway lacks it too.
        else if (!whole || writeLedger.keepsCopy(collection, it.key(), sentAt)
                 || writeLedger.undecided(collection, it.key(), sentAt))
            list.add(it.value());
    }
    // Removed since the read left: the reply brings it back in vain.
    for (int id : writeLedger.removedSince(collection, sentAt))
        if (list.withId(id))
            list.remove(id);
}

template<class List>
void SettingsDialog::readAgainstLedger(List &list, QString const &collection, QList<int> const &keptIds,
                                       QString const &element, bool replace, ListRead then)
{
    auto kept = ledgerKeep(list, keptIds);
    if (replace)
        list.clear();
    const quint64 sentAt = m_parsingSentAt;
    parseChild(list, element, [this, &list, collection, kept, sentAt, then](bool whole) {
        ledgerRestore(list, collection, kept, sentAt, whole);
        if (then)
            then(whole);
    });
}

template<class List, class Merge>
void SettingsDialog::readAgainstLedgerAt(List &list, QString const &collection, QList<int> const &keptIds,
                                         quint64 sentAt, Merge merge)
{
    auto kept = ledgerKeep(list, keptIds);
    merge();
    ledgerRestore(list, collection, kept, sentAt, true);
}

template<class List>
void SettingsDialog::reloadKeepingPending(List &list, int kind, QString const &element, bool replace, ListRead then)
{
    readAgainstLedger(list, ledgerCollection(kind), editsKept(kind), element, replace,
                      [this, &list, kind, replace, then](bool whole) {
                          // Gone from the service: nothing is left to write. A
                          // list read halfway says nothing of what it lacks.
                          if (replace && whole) {
                              for (int id : QList<int>(pendingList(kind)))
                                  if (!list.withId(id))
                                      forgetPending(kind, id);
                              pageWritesReadAgain(kind);
                          }
                          if (then)
                              then(whole);
                      });
}
