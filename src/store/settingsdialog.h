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
#include "permissionsmodel.h"
#include "plant.h"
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
#include "xml.h"

#include "ui_settingsdialog.h"

#include <QByteArray>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QMenu>
#include <QModelIndex>
#include <QPixmap>
#include <QPointer>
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
// setupSettingsLoaded(). A load whose replies fail, do not arrive within
// loadTimeoutMs, or do not parse ends with a message; the catalogue offers a
// retry, a setup loads again when it is chosen again (its id stays out of
// loadedSetupIds).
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

    // Joins the reply bodies as a load joins them (declaration and root
    // stripped, wrapped once) and parses the result into the collections.
    // Signals of a load are not emitted; the load state is left alone.
    bool parseCombinedReplies(QList<QByteArray> const &bodies);
    // The joined document itself.
    static QByteArray joinReplies(QList<QByteArray> const &bodies);

    QString stream() override;

signals:
    void loaded();
    void setupSettingsLoaded();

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
    // A load that has not ended this long after it started fails; tests
    // shorten it.
    int loadTimeoutMs = 60000;
    QTimer loadTimer;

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
    QList<int> permissionsPendingUpdates;
    // Only keeps the addresses: the collections declared further down may
    // still be unbuilt when it is.
    PermissionsModel permissionsModel{&permissions, &permissionTypes, &deviceCategories, &deviceTypes, &devices,
                                      &plantTypes, &plants, &setups, &particleDevices, &dataMappings, &integrations};
    PermissionsModelSortFilterProxy permissionsModelSortFilterProxy;

    // Notifications
    Notifications notifications{this};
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

    // Dashboards
    DashboardItems dashboardItems;
    QByteArray dashboardItemsReply;
    Dashboards dashboards;
    QByteArray dashboardsReply;

private slots:
    // Reply intake and gathering
    void networkReply(QNetworkReply *reply);
    void sslErrors(QNetworkReply *reply, QList<QSslError> const &errors);
    void loadTimedOut();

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

private:
    // One request of a load: which load, for which setup, in which round.
    struct LoadRequest
    {
        bool catalogue = true;
        int setupId = -1;
        quint64 round = 0;
    };
    // The kinds of the write-back, in the order of a pass.
    enum WriteKind {
        KindUsers, KindPermissions, KindNotifications, KindDeviceCategories, KindDeviceTypes, KindChannels,
        KindDevices, KindPlantTypes, KindPlants, KindSetups, KindParticleDevices, KindDataMappings,
        KindDataMappingElements, KindIntegrations, KindIntegrationElements, KindCount
    };
    // One PUT of the write-back: what it carried, and what its reply said.
    struct PutInfo
    {
        int kind = KindCount;
        QHash<int, QString> texts;
        QList<int> acknowledged;
        bool refused = false;
    };
    struct Arrival
    {
        bool isPut = false;
        PutInfo put;
        bool hasStatus = false;
        int status = 0;
        QString error;
        QByteArray body;
        bool isLoadRequest = false;
        LoadRequest load;
        int loadAll = 0;
    };
    struct Slot
    {
        QByteArray SettingsDialog::*reply;
        const char *marker;
    };
    static QList<Slot> const &catalogueSlots();
    static QList<Slot> const &setupSlots();

    // Sending
    QNetworkReply *send(QString const &verb, QString const &url, QByteArray const &body = QByteArray());
    void getCatalogue(QString const &path, QString const &parameters = QString());
    void getCentral(QString const &path, QString const &parameters);
    void getSetup(QString const &path, int setupId, bool skipWithoutSetup);
    void startCatalogueLoad();

    // Intake
    void intake(Arrival arrival);
    void drainWaiting();
    void gather(Arrival const &arrival, bool catalogue);
    bool joinAndParse(bool catalogue);
    void loadFailed(bool catalogue, QString const &reason);
    bool parseDocument(QByteArray const &document);
    void restartLoadTimer();

    // Parsing helpers
    void showServiceError(QXmlStreamAttributes const &attributes);
    void selectCreated(QListWidget *list, QString const &text, void (SettingsDialog::*clicked)(QListWidgetItem *));
    bool pathHas(const char *wrapper) const;
    void devicesParsed();
    void setupDevicesParsed();
    void removeSetup(int id);
    template<class Links>
    void mergeLinks(Links &target, QString const &element);
    void emitLoaded(LoadedCause cause);
    void acknowledge(int kind, QXmlStreamAttributes const &attributes);
    void parseNotificationElement(QString const &name, QXmlStreamAttributes const &attributes);
    void parseLiveElement(QString const &name, QXmlStreamAttributes const &attributes);
    void particleLogItemsEnded();
    void parseParticleLogElement(QString const &name, QXmlStreamAttributes const &attributes);
    void notificationsSourcesChanged();
    void permissionsTableUpdate();

    // Write-back
    QList<int> &pendingList(int kind);
    Xml *pendingObject(int kind, int id);
    Xml *pendingLiveObject(int kind, int id);
    QString pendingText(int kind, int id);
    void putCollection(int kind, QString const &resource, QString const &element, bool blank);
    void putElementTables(int kind, QString const &resource);
    void putTracked(QString const &url, QByteArray const &body, PutInfo const &info);
    void putFinished(PutInfo const &put);
    bool refusedUnchanged(int kind, int id);

    enum LoadAll { NoLoadAll = 0, DevicesLoadAll = 1, SetupDevicesLoadAll = 2 };
    QHash<QNetworkReply *, LoadRequest> m_loadRequests;
    QHash<QNetworkReply *, PutInfo> m_putRequests;
    PutInfo *m_currentPut = nullptr;
    // Texts the service refused, per kind and id: not sent again until
    // the object changes.
    QHash<int, QHash<int, QString>> m_refused;
    QHash<QNetworkReply *, int> m_loadAllRequests;
    QList<Arrival> m_held;
    bool m_sendingCatalogue = false;
    bool m_sendingSetup = false;
    QString m_loadRefusal;
    int m_parsingLoadAll = NoLoadAll;
    quint64 m_catalogueRound = 0;
    quint64 m_setupRound = 0;
    QList<Arrival> m_waiting;
    int m_busy = 0;
    bool m_parsingCatalogue = false;
    QString m_lastRefusal;
};
