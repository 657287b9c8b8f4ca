/*
 * Brings the settings window and its store to life and takes them down again. The constructor
 * builds the widgets, connects the network and the timers, puts the models behind their views,
 * wires the pages, and starts the catalogue load last, when everything its replies may touch is in
 * place. The destructor cuts the same connections before the members go, because widgets and
 * replies could otherwise still call into them.
 */
#include "settingsdialog.h"

#include "authentication.h"
#include "networkaccess.h"

#include <QHeaderView>
#include <QIcon>
#include <QNetworkAccessManager>
#include <QNetworkReply>

SettingsDialog::SettingsDialog(QWidget *parent, Authentication *authentication, QString centralServiceUrl,
                               bool loadCatalogue)
    : QDialog(parent),
      Xml(),
      authentication(authentication),
      serviceRequest(authentication, std::move(centralServiceUrl)),
      networkAccessManager(NetworkAccess::create(this)),
      permissions(authentication, &users, &permissionTypes),
      dashboards(&dashboardItems)
{
    // Creates the m_ widgets used from here on, so it has to come before any of them is touched.
    setupUi(this);
    setWindowFlags(Qt::Dialog);

    closing = false;
    initialLoading = true;
    devicesLoadedAll = devicesLoadingAll = false;
    setupDevicesLoadedAll = setupDevicesLoadingAll = false;
    setupLoading = false;
    loadingSetupId = -1;
    loadedSetupIds.clear();

    okPixmap = QIcon(QStringLiteral(":/Quorvane/icons/16x16/Ok.png")).pixmap(16, 16, QIcon::Normal, QIcon::Off);
    notOkPixmap = QIcon(QStringLiteral(":/Quorvane/icons/16x16/NotOk.png")).pixmap(16, 16, QIcon::Normal, QIcon::Off);

    connect(networkAccessManager, &QNetworkAccessManager::finished, this, &SettingsDialog::networkReply);
    connect(networkAccessManager, &QNetworkAccessManager::sslErrors, this, &SettingsDialog::sslErrors);
    connect(&networkUpdateTimer, &QTimer::timeout, this, &SettingsDialog::networkUpdate);
    networkUpdateInterval = 1000;
    // Fires networkUpdate() once a second for as long as the store lives, also while nothing is
    // loaded yet.
    networkUpdateTimer.start(networkUpdateInterval);

    usersCurrent = nullptr;
    // The view sits on the proxy, so row numbers from it are those of the filtered and sorted
    // table and must be mapped before they are used on permissionsModel.
    permissionsModelSortFilterProxy.setSourceModel(&permissionsModel);
    m_usersPermissionsTableView->setModel(&permissionsModelSortFilterProxy);
    // One delegate object serves both columns. A view does not take ownership of its delegate, so
    // it is a member here.
    m_usersPermissionsTableView->setItemDelegateForColumn(0, &permissionsComboBoxDelegate);
    m_usersPermissionsTableView->setItemDelegateForColumn(1, &permissionsComboBoxDelegate);
    usersWire();
    for (QToolButton *button : {m_usersToolButton, m_notificationsToolButton, m_deviceCategoriesToolButton,
                                m_deviceTypesToolButton, m_plantTypesToolButton, m_setupsToolButton,
                                m_particleToolButton, m_dataMappingToolButton, m_integrationsToolButton})
        connect(button, &QToolButton::clicked, this, &SettingsDialog::toolButtonClicked);
    // Opens the users page through the same slot as a real click, which works only because the
    // loop above has connected the button.
    m_usersToolButton->click();

    notificationsSortFilterProxyModel.setSourceModel(&notifications);
    m_notificationsTableView->setModel(&notificationsSortFilterProxyModel);
    QHeaderView *header = m_notificationsTableView->horizontalHeader();
    header->setSortIndicator(1, Qt::AscendingOrder);
    // Sorted, but without an arrow in the header.
    header->setSortIndicatorShown(false);
    notificationsPageWire();

    particleDeviceLogSortFilterProxy.setSourceModel(&particleDeviceLogModel);
    // The filter starts from the buttons' state in the form, so the list and the buttons agree
    // before anyone clicks.
    particleDeviceLogSortFilterProxy.setShowInfo(m_particleLogInfoToolButton->isChecked());
    particleDeviceLogSortFilterProxy.setShowWarning(m_particleLogWarningToolButton->isChecked());
    particleDeviceLogSortFilterProxy.setShowError(m_particleLogErrorToolButton->isChecked());
    particleDeviceLogSortFilterProxy.setShowDebug(m_particleLogDebugToolButton->isChecked());
    // Newest first.
    particleDeviceLogSortFilterProxy.sort(0, Qt::DescendingOrder);
    m_particleLogListView->setModel(&particleDeviceLogSortFilterProxy);
    particleDeviceLogChanged = false;

    deviceCategoriesWire();
    deviceTypesWire();
    plantTypesWire();
    setupsWire();

    // Polls every two seconds for the log and the last contact. Connecting after start() misses
    // nothing, as a timer fires only from the event loop.
    particleDevicesTimer.setInterval(2000);
    particleDevicesTimer.start();
    connect(&particleDevicesTimer, &QTimer::timeout, this, &SettingsDialog::particleDevicesLogRequest);
    connect(&particleDevicesTimer, &QTimer::timeout, this, &SettingsDialog::particleDevicesLastContactRequest);
    particleDevicesWire();
    dataMappingDuplicateId = -1;
    dataMappingTimer.setInterval(2000);
    dataMappingTimer.start();
    connect(&dataMappingTimer, &QTimer::timeout, this, &SettingsDialog::dataMappingLastContactAndDataRequest);
    dataMappingWire();
    integrationsTimer.setInterval(2000);
    integrationsTimer.start();
    integrationsEditId = -1;
    connect(&integrationsTimer, &QTimer::timeout, this, &SettingsDialog::integrationsLastTriggeredRequest);
    integrationsPageWire();

    // Without a load no reply would come to end the initial loading, so the flag is cleared at
    // once.
    if (loadCatalogue)
        startCatalogueLoad();
    else
        initialLoading = false;

    // Asks for a height of 1, which Qt raises to the least the layout allows: the window keeps its
    // width and opens as low as it can.
    resize(width(), 1);
}

// The timer is stopped first so that no further slice can begin, then the parse under way is
// ended, and only then are the connections cut.
SettingsDialog::~SettingsDialog()
{
    // A list read halfway is let go without its ending: nothing is left to
    // take it.
    m_loadReadTimer.stop();
    parseStop(false);
    // Replies still in flight must not reach a half-destroyed store.
    if (networkAccessManager)
        disconnect(networkAccessManager, nullptr, this, nullptr);
    // The window hides after the members are gone, and a field losing the
    // focus then would finish its edit over records already destroyed.
    for (QWidget *child : findChildren<QWidget *>())
        disconnect(child, nullptr, this, nullptr);
}

QString SettingsDialog::stream()
{
    return QString();
}
