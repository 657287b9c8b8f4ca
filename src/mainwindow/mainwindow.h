#pragma once

#include "authentication.h"
#include "clientconfig.h"
#include "inflatingdevice.h"
#include "navbarlist.h"
#include "sensornetworkloading.h"
#include "servicecall.h"
#include "servicerequest.h"
#include "valuesource.h"
#include "waitcursor.h"
#include "xml.h"

#include "ui_mainwindow.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QNetworkReply>
#include <QPointer>
#include <QSet>
#include <QSslError>
#include <QTimer>
#include <QVector>

#include <functional>
#include <map>
#include <memory>
#include <set>

struct AnalyticsState;
class Channel;
class ColorSelector;
class CombinedDeviceChannel;
class Dashboard;
class DashboardItem;
class DashboardItemGraph;
class DashboardItemGraphCurve;
class DashboardRow;
struct DashboardsState;
struct DashboardRemoval;
class DataContainer;
class Device;
class DeviceTransformation;
class DeviceTransformationChannel;
struct ExportChunk;
class ExportDownload;
struct ExportSeries;
struct ExportTarget;
struct ExportsState;
struct ItemPagesState;
class LogInDialog;
class Model;
class ModelAlgebraicVariable;
class ModelDerivedVariable;
class ModelParameter;
class NavBar;
class NavBarGroup;
class NavBarItem;
class NavigationIndex;
class Plot;
class PlotCurve;
class PlotSelector;
class PlotWidget;
class QComboBox;
class QDateTimeEdit;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QNetworkAccessManager;
class QProgressDialog;
struct SensorNetworkState;
class SettingsDialog;
class Setup;
class SetupDevice;
class SetupModel;
class SetupModelCalibrationOptimizerVariable;
class SetupPlant;
class SetupRequestSender;
class SpanSlider;
struct TimePeriod;

// One entry of the bulk-data request queue; the targets are borrowed from the
// configuration store, which outlives every queued entry (the queue is
// emptied whenever the store goes or the setup chooser is refilled).
struct QueuedRequest
{
    Device *device = nullptr;
    DeviceTransformation *deviceTransformation = nullptr;
    int channelId = -1;
    SetupModel *setupModel = nullptr;
    QString quantityType;
    int quantityId = -1;
    int optimizerVariableId = -1;
    QString rangeString;
    bool limit = true;
    qint64 lastSent = 0;
    int attempts = 0;
    // When a sent entry whose send ended unanswered may go again.
    qint64 dueAt = 0;
    // A send whose reply has not come back yet; no second send meanwhile.
    bool inFlight = false;
    // Its share of the wait cursor, given back at its first reply, its drop
    // or the emptying of the queue; 0 for none.
    WaitCursor::Ticket waitCursor = 0;
    // A live request: its loss must not end the live cycle.
    bool live = false;
    // Its refusal was shown: a send again does not show it once more.
    bool errorTold = false;
};

// A released version as the central service lists it.
struct Version
{
    int Id = 0;
    int Major = 0;
    int Minor = 0;
    int Patch = 0;
    QDateTime ReleaseDateTime;
    QString Changes;
};

// The one main window: frame, time bar, log-in and account choice, setup
// activation, the bulk-data request queue and the reader of every reply of
// its network manager. Its member functions live in files by area.
class MainWindow : public QMainWindow, private Xml, private Ui::MainWindow
{
    Q_OBJECT

public:
    // The deployment's values (service addresses, key, cipher material) are
    // handed in; nothing is read from a global place.
    explicit MainWindow(ClientConfig const &config, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Reply reading, for tests and the fuzz target: the body as a reply of
    // the window's manager would bring it (compressed sections and all).
    // False when the parse failed or stopped.
    bool readReplyBody(QByteArray body, bool logInReply = false);
    // Replaces every compressed section by its inflated text; empty, with
    // *overLimit set, when the text would pass ServiceCall::replyLimit(),
    // and empty when a section's stream breaks after its head.
    static QByteArray inflateSections(QByteArray body, bool *overLimit = nullptr);

signals:
    void showUpdatesDialogSignal(QString message);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    bool parseEndElement(QString name, QXmlStreamAttributes attributes) override;
    QString stream() override;

    // Frame and pages, and the set-up of the areas the constructor builds
    // before the pages' own.
    void pagesSetUp();
    void navBarSetUp();
    NavBarGroup *navBarAddGroup(char const *title, bool sorted);
    void setupsMenuSetUp();
    void timeControlsSetUp();
    void pagePlotSetUp(PlotWidget **plotWidget, PlotCurve **curve, QGridLayout *layout, QLabel *placeholder,
                       int columnSpan);
    QString translate(char const *text) const;

private slots:
    void helpAbout();
    void settingsClicked();
    void supportClicked();

    // Local settings
    void appReadSettings();
    void appWriteSettings();

    // Time bar
    void timeControlsUpdate();
    void timeControlsTimerTimeout();
    void timeControlsLockUpdateButton();
    void timeControlsLockClicked(bool flag);
    void timeControlsLiveClicked(bool flag);
    void timeControlsTimeUnitActivated(QString const &text);
    void timeControlsTimeValueChanged(double value);
    void timeControlsFromDateTimeChanged(QDateTime const &dateTime);
    void timeControlsTillDateTimeChanged(QDateTime const &dateTime);
    void timeControlsSliderLowerPositionChanged(int position);
    void timeControlsSliderUpperPositionChanged(int position);
    void timeControlsPreviousClicked(bool flag);
    void timeControlsNextClicked(bool flag);
    void timeControlsCurrentValueChanged(int value);
    void timeControlsCurrentDateTimeChanged(QDateTime const &dateTime);
    void timeControlsReloadClicked();
    void timeControlsReloadButtonEnable();

    // Log-in, accounts and log-out
    void authenticationLogInOutClicked();
    void authenticationDialogLogInClicked();
    void authenticationDialogCancelClicked();
    void authenticationLogIn();
    void authenticationLogOut();
    void authenticationAccountActivated(int index);

    // Configuration loading and setups
    void settingsLoaded();
    void setupActivated(int index);
    void setupSettingsLoaded();
    void setupConfigureClicked();
    void setupGatewayContextMenuRequest();
    void setupGatewaySensorContextMenuRequest();
    void setupNodeContextMenuRequest();
    void setupSensorContextMenuRequest();
    void setupsSearchEdited();
    void setupsSearchEditingFinished();
    void setupsShowActiveSetupsActivated();
    void setupsShowInactiveSetupsActivated();
    void setupsSortOrderAscendingActivated();
    void setupsSortOrderDescendingActivated();

    // Request queue and reply frame
    void deviceRequest(Device *device, QString rangeString, bool limit = true);
    void deviceTransformationChannelRequest(DeviceTransformation *deviceTransformation, int channelId,
                                            QString rangeString, bool limit = true);
    void modelSimulationRequest(SetupModel *setupModel, QString quantityType, int quantityId, QString rangeString,
                                bool limit = true);
    void modelCalibrationOptimizerVariableRequest(SetupModel *setupModel, int optimizerVariableId,
                                                  QString rangeString);
    void modelCalibrationObjectiveRequest(SetupModel *setupModel, QString rangeString);
    bool requestIdExists(QByteArray const &id) const;
    void requestQueueClear();
    void requestTimerTimeout();
    void networkReply(QNetworkReply *reply);
    void sslErrors(QNetworkReply *reply, QList<QSslError> const &errors);

    // Version check
    void checkForUpdates();
    void showUpdatesDialog(QString const &message);

private:
    Setup *setupChosen() const;
    // No setup is current: what the window holds of one goes with it.
    void setupForget();
    // The configure button: shown only while the user may write the
    // current setup, also as his rights change.
    bool setupConfigureAllowed() const;
    void setupRightsFollow();
    // The service took the logged-in user's new name: the account's entry,
    // its label and what is remembered under it go by the new one.
    void accountRenamed(QString const &before, QString const &after);
    // Time bar helpers
    DashboardItem *timeControlsLockedItem() const;
    // The period of a tile: its own while it is time-locked, else the main
    // one; a null tile has the main one.
    TimePeriod timeControlsPeriod(DashboardItem *item);
    // The period the bar edits: that of timeControlsLockedItem().
    TimePeriod timeControlsActivePeriod();
    void timeControlsMarkModified(DashboardItem *item);
    void timeControlsRangeEdited(DashboardItem *item);
    void timeControlsStartUpdateTimers();
    // Starts or stops the live timers of the item pages, the sensor network
    // and the analytics pages together.
    void timeControlsRunLiveTimers(bool run);
    void timeControlsMoveToMaximum();
    // The start and end that the bar's editors hold, as the instants they
    // were given (the editors themselves keep wall-clock time only).
    QDateTime timeControlsEditorFrom();
    QDateTime timeControlsEditorTill();
    // Moves an editor by a step from the instant it holds, as Previous and
    // Next do; the change handler runs only when the instant changes.
    void timeControlsStepEditor(QDateTimeEdit *edit, QDateTime const &held, qint64 step, QDateTime const &lower,
                                QDateTime const &upper, void (MainWindow::*changed)(QDateTime const &));

    // Account helpers
    // Names the configuration's missing and malformed keys in one box; false
    // when they leave no log-in possible.
    bool configurationCheck(bool logIn);
    bool logInReplyHandle();
    void logInAccountsRead(QString const &savedFullName, QString const &savedShortName, QString const &savedUsername);
    void accountTake(int index, QString const &fullName, QString const &username);
    void settingsDialogCreate(bool resize);
    QString accountLabel(int index) const;
    // The chooser holds the sorted labels of the listed accounts; returns them.
    QStringList accountChooserFill();
    void accountsForgetOld();
    // Before the store or the window goes (log-out, account switch, close):
    // what is pending goes out at once and its answers get a bounded wait;
    // what is still unsaved then is named in one box that offers to wait
    // longer or to leave.
    void pendingFlush();
    // Loading of values, logs and analytics stops: the timers and the pump,
    // the queue emptied and its sends under way aborted, so the saves find
    // the connections free.
    void pendingStopLoading();
    // Runs the event loop, user input held, until nothing is under way any
    // more or bound milliseconds have passed.
    void pendingWait(int bound);
    bool pendingUnderWay();
    // True to wait longer.
    bool pendingAskWaitLonger(QStringList const &unsaved, bool underWay);
    bool m_pendingFlushing = false;
    // The setup editor's senders: their edits still under way or waiting
    // are part of what a leave waits for. Each goes when its last reply is
    // in.
    QList<QPointer<SetupRequestSender>> m_setupSenders;
    bool setupSendersUnderWay();
    QStringList setupSendersUnsaved();
    QStringList sensorNetworkWritesOut() const;
    void sensorNetworkWritesForget();
    bool m_closeWhenFlushed = false;
    // Refills the setup chooser; activate false keeps the current setup.
    void setupsChooserFill(bool activate);

    // Queue and reply frame helpers
    QByteArray requestIdNew() const;
    // A kind of queued request is a value source kind; kinds are served in
    // that order.
    static constexpr int requestKinds = ValueSource::kindCount;
    struct RequestKind;
    static RequestKind const &requestKind(int kind);
    QMap<QByteArray, QueuedRequest> &requestMap(int kind);
    QMap<QByteArray, QueuedRequest> const &requestMap(int kind) const;
    // The target fields and limit flag of an entry for a source.
    static QueuedRequest requestTarget(ValueSource const &source);
    static bool requestSameTarget(QueuedRequest const &a, QueuedRequest const &b);
    void requestQueueAdd(int kind, QueuedRequest entry);
    QString requestUrl(int kind, QueuedRequest const &entry) const;
    QNetworkReply *get(QString const &url, QByteArray const &requestId = QByteArray());
    QNetworkReply *send(QByteArray const &verb, QString const &url, QByteArray const &body);
    struct ArrivedReply
    {
        bool hasStatus = false;
        ServiceOutcome outcome = ServiceOutcome::Failed;
        QString message;
        bool logIn = false;
        bool live = false;
        QByteArray body;
        quint64 clicksUpload = 0;
        bool analytics = false;
        QString query;  // an analytics request's, for the days it asked
        int status = 0;
        quint64 exportTicket = 0;
        int dashboardSave = 0;
        int commandWrite = 0;  // the command add or cancel it answers, by its ticket
        QByteArray requestId;  // the queued entry it answers; empty for none
    };
    // The entry that the last sender call queued, for its marks.
    QueuedRequest *requestQueueLast();
    void requestQueueLiveLost();
    // Whether the last reply of the window or the store reached the
    // service; the status bar says so once while it cannot be reached.
    void serviceReachNoted(bool reached);
    bool m_serviceUnreached = false;
    // The store's word on a slow load, shown until the load ends.
    void loadSlowNoted(QString const &text);
    QString m_loadSlowShown;
    // The status text the notice covered, given back when it goes, and the
    // queue's drops meanwhile, told instead.
    QString m_serviceReachCovered;
    int m_serviceReachDropped = 0;
    void requestQueueDroppedTell(int dropped);
    void replyRead(ArrivedReply const &reply);
    // The reply being read. A large one is inflated as it is parsed, in
    // slices between the window's events; what arrives meanwhile waits in
    // m_repliesWaiting, so replies are read one at a time, in turn.
    struct ReplyReading
    {
        ArrivedReply reply;
        quint64 session = 0;
        QPointer<QObject> store;
        quint64 storeReads = 0;
        bool stepped = false;  // it returned to the event loop
        std::unique_ptr<InflatingDevice> text;
    };
    bool replyReadGoesOn() const;
    void replyReadParse();
    void replyReadSlice();
    void replyReadFinish(bool ok);
    void replyReadEnd(ArrivedReply const &reply, bool ok);
    void repliesWaitingRead();
    bool replyParseStart(InflatingDevice *text, bool logInReply);
    bool replyParseEnd(InflatingDevice const &text, Xml::Step step);
    void requestQueueRemove(QByteArray const &id);
    QueuedRequest *requestQueueFind(QByteArray const &id, int *kind = nullptr);
    // A queued send came back; its entry may go again. Null when the entry
    // is gone.
    QueuedRequest *requestQueueSendEnded(QNetworkReply *reply, QByteArray const &id);
    // The send of an entry that is still queued ended without an answer.
    void requestQueueUnanswered(QByteArray const &id);
    bool requestQueueSend(int kind, QByteArray const &id, qint64 now);

    // Value replies
    bool valuesStart(QString const &name, QXmlStreamAttributes const &attributes, bool *handled);
    bool valuesEnd(QString const &name);
    void valuesCommitMoves(QVector<QDateTime> const &dateTimes);
    void valuesDropPending();
    // The end of a reply's read: its chunks are merged when it ended whole,
    // else none of them.
    void valuesReplyEnded(bool whole);
    // Stops the read of a reply at a chunk whose target the store lacks.
    bool valuesTargetUnknown();
    // Whether every record the reply's chunks write into is still the one
    // the store holds under its ids: a read that goes on over several turns
    // of the event loop, or past a box, may outlive a record another window
    // removed.
    bool valuesTargetsHeld() const;
    // Whether an Error element of the reply being read is to be shown: a
    // queued piece sent again shows its refusal once.
    bool valuesReplyErrorFirst();

    // The areas' reply readers: a start handler is true when it took the
    // element; none of them stops a parse.
    struct ReplyArea
    {
        bool (MainWindow::*start)(QString const &name, QXmlStreamAttributes const &attributes);
        void (MainWindow::*end)(QString const &name);
    };
    static ReplyArea const replyAreas[3];
    // Raises the time bar's upper limit to a newly read stamp; tiles' limits
    // only move forward.
    void timeControlsRaiseMaximum(QDateTime const &dateTime);
    bool pathHolds(QString const &name) const { return onPath(name); }

    // Configuration
    ClientConfig m_config;
    ServiceRequest m_serviceRequest;

    // Frame
    bool m_checkForUpdatesAtStartup = true;
    QList<Version> m_versions;
    // The version check belongs to no account: its reply is read whatever
    // session is current by then.
    QPointer<QNetworkReply> m_versionReply;
    NavBar *m_navBar = nullptr;
    NavBarGroup *m_navBarDashboardsGroup = nullptr;
    NavBarGroup *m_navBarPlantsGroup = nullptr;
    NavBarGroup *m_navBarSensorNetworkGroup = nullptr;
    NavBarGroup *m_navBarModelsGroup = nullptr;
    NavBarGroup *m_navBarDevicesGroup = nullptr;
    NavBarGroup *m_navBarAnalyticsGroup = nullptr;

    // Time bar
    SpanSlider *m_timeControlsSpanSlider = nullptr;
    QDateTime m_timeControlsFromDateTime;
    QDateTime m_timeControlsTillDateTime;
    QDateTime m_timeControlsCurrentDateTime;
    int m_timeControlsTimeUnit = 2;
    bool m_timeControlsLock = false;
    bool m_timeControlsLive = false;
    QDateTime m_timeControlsMinimumDateTime;
    QDateTime m_timeControlsMaximumDateTime;
    QVector<QDateTime> m_timeControlsFromDateTimeHistory;
    QVector<QDateTime> m_timeControlsTillDateTimeHistory;

    // Request queue
    QTimer m_requestTimer;
    QMap<QByteArray, QueuedRequest> m_deviceRequests;
    QMap<QByteArray, QueuedRequest> m_deviceTransformationChannelRequests;
    QMap<QByteArray, QueuedRequest> m_modelSimulationRequests;
    QMap<QByteArray, QueuedRequest> m_modelCalibrationOptimizerVariableRequests;
    QMap<QByteArray, QueuedRequest> m_modelCalibrationObjectiveRequests;
    // The queued sends still under way, by reply; at most a window of them,
    // so that none waits in the network manager's own queue.
    QHash<QNetworkReply *, QByteArray> m_requestsInFlight;
    // Entries never sent, in serving order (kind, then id), and sent ones
    // waiting for their next send, by due time; entries to drop.
    std::set<std::pair<int, QByteArray>> m_requestsUnsent;
    std::multimap<qint64, std::pair<int, QByteArray>> m_requestsDue;
    QList<std::pair<int, QByteArray>> m_requestsToDrop;
    QByteArray m_requestLastQueuedId;
    // Shown while any request that wants it is outstanding; direct requests
    // hold it with their reply, queued ones with their entry.
    WaitCursor m_waitCursor;

    // Reply reader: one parse at a time; what arrives meanwhile waits.
    bool m_replyParsing = false;
    std::unique_ptr<ReplyReading> m_replyReading;
    QList<ArrivedReply> m_repliesWaiting;
    bool m_parsingLogInReply = false;
    QPointer<QNetworkReply> m_logInReply;
    bool m_logInReplyHandled = false;
    // The credentials the latest log-in attempt carried.
    QString m_logInEmail;
    QString m_logInPassword;
    bool m_replyErrorShown = false;
    // The reply being read: the queued entry it answers (empty for none)
    // and whether it came back unrefused, so its values may be merged.
    QByteArray m_replyReadingRequestId;
    bool m_replyReadingAnswered = true;
    // The chunks of the reply being read, merged once it has ended whole.
    QVector<std::function<void()>> m_valuesMerges;
    // Each looks the target of a chunk up again, true while it is the same.
    QVector<std::function<bool()>> m_valuesTargets;
    bool m_valuesTargetUnknown = false;

    // Plot settings bar
    ColorSelector *m_plotSettingsLineColorSelector = nullptr;
    ColorSelector *m_plotSettingsSymbolColorSelector = nullptr;

    // Network and account
    QNetworkAccessManager *m_networkAccessManager = nullptr;
    Authentication m_authentication;
    LogInDialog *m_logInDialog = nullptr;
    SettingsDialog *m_settingsDialog = nullptr;
    int m_currentSetupId = -1;
    QMap<QString, QString> m_lastSelectedSetups;
    // The Id of each account's remembered setup: names may repeat.
    QMap<QString, int> m_lastSelectedSetupIds;

    // Setups chooser
    QMenu *m_setupsMenu = nullptr;
    QLineEdit *m_setupsSearchLineEdit = nullptr;
    QAction *m_setupsShowActiveAction = nullptr;
    QAction *m_setupsShowInactiveAction = nullptr;
    QAction *m_setupsSortAscendingAction = nullptr;
    QAction *m_setupsSortDescendingAction = nullptr;
    // The sensor-network items' right-click menus; they have no entries yet.
    QMenu *m_gatewayContextMenu = nullptr;
    QMenu *m_gatewaySensorContextMenu = nullptr;
    QMenu *m_nodeContextMenu = nullptr;
    QMenu *m_sensorContextMenu = nullptr;

    // Dashboards: the shown one; the rest of the dashboards' state is
    // declared with their functions.
    Dashboard *m_currentDashboard = nullptr;
    std::unique_ptr<DashboardsState> m_dashboards;

    // Data views: the timers every view's loading runs on; the item pages'
    // state is declared with their functions.
    QTimer m_dataUpdateTimer;
    QTimer m_dataLiveTimer;
    std::unique_ptr<ItemPagesState> m_itemPages;

    // Value replies: one pending chunk per kind
    Device *m_deviceMeasurementsDevice = nullptr;
    QList<int> m_deviceMeasurementsChannelIds;
    QVector<QDateTime> m_deviceMeasurementsDateTimes;
    QVector<QVector<double>> m_deviceMeasurementsValues;
    // Whether the open DeviceMeasurement has a stamp its values can pair with.
    bool m_deviceMeasurementStamped = false;
    DeviceTransformationChannel *m_deviceTransformationChannel = nullptr;
    QVector<QDateTime> m_deviceTransformationChannelDateTimes;
    QVector<double> m_deviceTransformationChannelValues;
    DataContainer *m_modelSimulationContainer = nullptr;
    QVector<QDateTime> m_modelSimulationDateTimes;
    QVector<double> m_modelSimulationValues;
    DataContainer *m_modelCalibrationOptimizerVariableContainer = nullptr;
    QVector<QDateTime> m_modelCalibrationOptimizerVariableDateTimes;
    QVector<double> m_modelCalibrationOptimizerVariableValues;
    DataContainer *m_modelCalibrationObjectiveContainer = nullptr;
    QVector<QDateTime> m_modelCalibrationObjectiveDateTimes;
    QVector<double> m_modelCalibrationObjectiveValues;
    // The latest valid stamp of each pending chunk: the samples of a chunk
    // come in time order, so it tells the passes of a repeated hour apart.
    QDateTime m_deviceMeasurementsLastStamp;
    QDateTime m_deviceTransformationChannelLastStamp;
    QDateTime m_modelSimulationLastStamp;
    QDateTime m_modelCalibrationOptimizerVariableLastStamp;
    QDateTime m_modelCalibrationObjectiveLastStamp;

    // Sensor network: the gateway and node page's state, declared with the
    // page's functions.
    std::unique_ptr<SensorNetworkState> m_sensorNetwork;

    // Usage analytics: the pages' and the click upload's state, declared
    // with their functions.
    std::unique_ptr<AnalyticsState> m_analytics;

    // ---- Navigation tree, item lists, lookups, handlers and search ----
    // The tree connects each item it builds to the slots of the area that
    // owns the item's page, menu or action, by name.
    using Slot = void (MainWindow::*)();
    using ItemSlot = void (MainWindow::*)(NavBarItem *);

    // Lists and lookups: what the selected item stands for. Out-parameters
    // start at their nothing value (null, -1, "") and keep it on a miss.
    void navBarClear();
    bool navBarSelectedItemIsDevice() const;
    bool navBarSelectedItemIsChannel() const;
    bool navBarSelectedItemIsDeviceTransformationChannel() const;
    bool navBarSelectedItemIsCombinedDeviceChannel() const;
    bool navBarSelectedItemIsGateway() const;
    bool navBarSelectedItemIsNode() const;
    bool navBarSelectedItemIsObjectiveValue() const;
    void navBarSelectedItemCombinedDeviceChannel(CombinedDeviceChannel **combinedDeviceChannel) const;
    void navBarSelectedItemDeviceAndChannel(Device **device, Channel **channel) const;
    void navBarSelectedItemDeviceTransformationAndChannel(
        DeviceTransformation **deviceTransformation, DeviceTransformationChannel **deviceTransformationChannel) const;
    void navBarSelectedItemModelSimulation(SetupModel **setupModel, QString *quantityType, int *quantityId) const;
    void navBarSelectedItemModelCalibrationOptimizerVariable(SetupModel **setupModel, int *optimizerVariableId) const;
    void navBarSelectedItemModelCalibrationObjective(SetupModel **setupModel) const;
    NavBarItem *navBarSelectedItem() const;

    // Tree building: the whole tree anew for the current setup and rights.
    void navBarUpdate();
    // The store took a write of records the tree shows: the tree is built
    // anew at once, so no item keeps a record the store freed.
    void navBarFollowStore();
    // Calls visit(list) for each list of items that stand for records.
    template<class Visit>
    void navBarForEachList(Visit visit);
    bool navBarMayReadSetup() const;
    bool navBarMayWriteSetup() const;
    bool navBarMayAddToSetup() const;
    NavBarItem *navBarAddItem(NavBarGroup *group, QString const &label);
    NavBarItem *navBarAddItem(NavBarItem *parent, QString const &label);
    void navBarWireContext(NavBarItem *item, QMenu *menu, Slot rightClick, bool contextIcon);
    void navBarItemActedOn();
    void navBarDashboardsBuild();
    void navBarDevicesBuild(NavigationIndex const &index);
    void navBarDeviceItemBuild(NavBarItem *parent, SetupDevice *setupDevice, Device *device, bool devicesGroup,
                               NavigationIndex const &index);
    // [first, end) of the places in the channel, combined-channel and output
    // lists that the device item's build kept for its children.
    void navBarDeviceChildrenMake(NavBarItem *item, bool devicesGroup, QPair<int, int> channels,
                                  QPair<int, int> combined, QPair<int, int> outputs);
    QString navBarDeviceToolTip(Device *device, int type, NavigationIndex const &index) const;
    QString navBarCombinedChannelLine(CombinedDeviceChannel *combined, NavigationIndex const &index) const;
    void navBarPlantsBuild(NavigationIndex const &index);
    void navBarSensorNetworkBuild(NavigationIndex const &index);
    void navBarSensorNetworkItemWire(NavBarItem *item, SetupDevice *setupDevice, Device *device,
                                     NavBarList<SetupDevice *> &list, ItemSlot selected, Slot rightClick,
                                     NavigationIndex const &index);
    void navBarModelsBuild(NavigationIndex const &index, QString const &dateTimeFormat);
    void navBarAnalyticsShow();

    // State kept over a rebuild, by full names and labels.
    void navBarVisibleItemFullNames(NavBarItem *item, QStringList *names);
    void navBarMakeItemsVisible(NavBarItem *item, QStringList *names);
    void navBarMakeItemsVisible(NavBarItem *item, QSet<QString> const &names);
    void navBarSelectItem(NavBarItem *item);

    // Selection handlers
    void navBarDashboardGroupItemSelected(NavBarItem *selectedItem);
    void navBarPlantsGroupItemSelected();
    void navBarSensorNetworkGroupItemSelected();
    void navBarModelsGroupItemSelected();
    void navBarDevicesGroupItemSelected();
    void navBarLeaveDashboard();
    void navBarDashboardKeepScrollPosition();
    void navBarDashboardSharedGroupItemSelected();
    void navBarDashboardPrivateGroupItemSelected();
    void navBarPlantSelected(NavBarItem *selectedItem);
    void navBarDeviceCategorySelected(NavBarItem *selectedItem);
    void navBarSensorNetworkSensorSelected(NavBarItem *selectedItem);
    void navBarSensorNetworkGatewaySensorSelected(NavBarItem *selectedItem);
    void navBarDeviceChannelSelected(NavBarItem *selectedItem);
    void navBarDeviceTransformationChannelSelected(NavBarItem *selectedItem);
    void navBarCombinedDeviceChannelSelected(NavBarItem *selectedItem);
    void navBarModelSelected(NavBarItem *selectedItem);
    void navBarModelSimulationParameterSelected(NavBarItem *selectedItem);
    void navBarModelSimulationAlgebraicVariableSelected(NavBarItem *selectedItem);
    void navBarModelSimulationDerivedVariableSelected(NavBarItem *selectedItem);
    void navBarModelCalibrationOptimizerVariableSelected(NavBarItem *selectedItem);
    void navBarModelCalibrationObjectiveValuesSelected(NavBarItem *selectedItem);
    void navBarChannelPageShow(Slot update);
    void dashboardToolBarClear();
    void dashboardScrollAreaUpdate();

    // Search
    void navBarSearchTextEdited();
    void navBarSearchFindItems(QList<NavBarItem *> itemList, QStringList searchTextList);
    void navBarSearchPreviousClicked();
    void navBarSearchNextClicked();
    void navBarSearchStep(int step);
    SetupModel *navBarSetupModelAbove(NavBarItem *item, int levels) const;
    Device *navBarDeviceOf(SetupDevice *setupDevice) const;

    // The items of each kind with the objects they stand for.
    NavBarList<Dashboard *, int> m_dashboardItems; // the dashboard, its kept scroll position
    NavBarList<SetupPlant *> m_plantItems;
    NavBarList<SetupDevice *> m_plantDeviceItems;
    NavBarList<Channel *> m_plantChannelItems;
    NavBarList<DeviceTransformation *, DeviceTransformationChannel *> m_plantTransformationChannelItems;
    NavBarList<CombinedDeviceChannel *> m_plantCombinedDeviceChannelItems;
    NavBarList<SetupDevice *> m_gatewayItems;
    NavBarList<SetupDevice *> m_nodeItems;
    NavBarList<SetupDevice *> m_sensorItems;
    NavBarList<SetupDevice *> m_gatewaySensorItems;
    NavBarList<SetupModel *> m_setupModelItems;
    NavBarList<ModelParameter *> m_parameterItems;
    NavBarList<ModelAlgebraicVariable *> m_algebraicVariableItems;
    NavBarList<ModelDerivedVariable *> m_derivedVariableItems;
    NavBarList<SetupModelCalibrationOptimizerVariable *> m_optimizerVariableItems;
    NavBarList<> m_objectiveValueItems;
    NavBarList<SetupDevice *> m_deviceItems;
    NavBarList<Channel *> m_channelItems;
    NavBarList<DeviceTransformation *, DeviceTransformationChannel *> m_transformationChannelItems;
    NavBarList<CombinedDeviceChannel *> m_combinedDeviceChannelItems;
    NavBarItem *m_dashboardSharedItem = nullptr;
    NavBarItem *m_dashboardPrivateItem = nullptr;
    QList<NavBarItem *> m_navBarSearchFoundItems;
    NavBarItem *m_navBarSearchCurrentItem = nullptr;

    // ---- end ----

    // ---- Item pages: loading, live mode, graph tools, device page ----
    void itemPagesSetUp();
    void itemPagesConnectTimers();

    // Loading: what the target's cache lacks of the wanted range (the time
    // bar's when either end is invalid). The argument-less forms, and a null
    // target, take the selected navigation item's and do nothing when it is
    // of another kind.
    void deviceUpdate();
    void deviceUpdate(Device *device, QDateTime requiredFromDateTime, QDateTime requiredTillDateTime,
                      bool reload = false);
    void deviceTransformationUpdate();
    void deviceTransformationUpdate(DeviceTransformation *deviceTransformation,
                                    DeviceTransformationChannel *deviceTransformationChannel,
                                    QDateTime requiredFromDateTime, QDateTime requiredTillDateTime,
                                    bool reload = false);
    void modelSimulationUpdate();
    void modelSimulationUpdate(SetupModel *setupModel, QString quantityType, int quantityId,
                               QDateTime requiredFromDateTime, QDateTime requiredTillDateTime, bool reload = false);
    void modelCalibrationOptimizerVariableUpdate();
    void modelCalibrationOptimizerVariableUpdate(SetupModel *setupModel, int optimizerVariableId,
                                                 QDateTime requiredFromDateTime, QDateTime requiredTillDateTime,
                                                 bool reload = false);
    void modelCalibrationObjectiveUpdate();
    void modelCalibrationObjectiveUpdate(SetupModel *setupModel, QDateTime requiredFromDateTime,
                                         QDateTime requiredTillDateTime, bool reload = false);
    void combinedDeviceUpdate();
    void combinedDeviceUpdate(CombinedDeviceChannel *combinedDeviceChannel, QDateTime requiredFromDateTime,
                              QDateTime requiredTillDateTime, bool reload = false);
    // Live: what followed the cached span. All but the device's return at
    // once while nothing is selected, whatever target is given.
    void deviceLiveUpdate();
    void deviceLiveUpdate(Device *device, QDateTime requiredFromDateTime = QDateTime());
    void deviceTransformationLiveUpdate();
    void deviceTransformationLiveUpdate(DeviceTransformation *deviceTransformation,
                                        DeviceTransformationChannel *deviceTransformationChannel,
                                        QDateTime requiredFromDateTime = QDateTime());
    void modelSimulationLiveUpdate();
    void modelSimulationLiveUpdate(SetupModel *setupModel, QString quantityType, int quantityId,
                                   QDateTime requiredFromDateTime = QDateTime());
    void modelCalibrationOptimizerVariableLiveUpdate();
    void modelCalibrationOptimizerVariableLiveUpdate(SetupModel *setupModel, int optimizerVariableId,
                                                     QDateTime requiredFromDateTime = QDateTime());
    void modelCalibrationObjectiveLiveUpdate();
    void modelCalibrationObjectiveLiveUpdate(SetupModel *setupModel, QDateTime requiredFromDateTime = QDateTime());
    void combinedDeviceLiveUpdate(CombinedDeviceChannel *combinedDeviceChannel = nullptr,
                                  QDateTime requiredFromDateTime = QDateTime());
    // The common steps once a target is resolved; an incomplete one is refused.
    void valueSourceUpdate(ValueSource const &source, QDateTime from, QDateTime till, bool reload);
    void valueSourceLiveUpdate(ValueSource const &source, QDateTime from);
    void valueSourceRequest(ValueSource const &source, QString const &rangeString);
    bool valueSourceLiveQueued(ValueSource const &source) const;
    ValueSource combinedDeviceChannelSource(CombinedDeviceChannel *combinedDeviceChannel);

    // Redraw of a page graph from its cache over the time bar's period.
    void graphUpdate(PlotWidget *plot, PlotCurve *plotCurve, Device *device, Channel *channel);
    void graphUpdateDeviceTransformation(PlotWidget *plot, PlotCurve *plotCurve,
                                         DeviceTransformation *deviceTransformation,
                                         DeviceTransformationChannel *deviceTransformationChannel);
    void graphUpdateModelSimulation(PlotWidget *plot, PlotCurve *plotCurve, SetupModel *setupModel,
                                    QString quantityType, int quantityId);
    void graphUpdateModelCalibrationOptimizerVariable(PlotWidget *plot, PlotCurve *plotCurve,
                                                      SetupModel *setupModel, int optimizerVariableId);
    void graphUpdateModelCalibrationObjectiveValue(PlotWidget *plot, PlotCurve *plotCurve, SetupModel *setupModel);
    void graphUpdateSource(PlotWidget *plot, PlotCurve *plotCurve, ValueSource const &source);
    void graphRedrawSelected();

    // Graph tools: region zoom, Escape back, value inspectors, autoscale.
    void plotSettingsYAxisAutoscaleClicked(bool flag);
    void graphRegionMarked();
    void graphRegionZoom(Plot *graph, PlotSelector *selector);
    void graphKeyEvent(QKeyEvent *event);
    void graphDeviceValueInspectorMoved();
    void graphDeviceChannelValueInspectorMoved();
    void graphGatewayValueInspectorMoved();
    bool graphInspect(PlotWidget *plot, PlotCurve *plotCurve, QDateTime *dateTime, QString *value);
    void graphCurrentTimeSet(QDateTime const &dateTime);

    // Device page: the chooser over the device's series.
    void navBarDeviceSelected(NavBarItem *selectedItem);
    void devicePlotChannelActivated(int index);
    void devicePlotPreviousClicked(bool flag);
    void devicePlotNextClicked(bool flag);

    // ---- end ----

    // ---- Dashboards: graphs, live, editing, saving, tiles and drops ----
    // Drawing and loading of the shown dashboard's tiles
    void dashboardUpdateData(bool reload = false);
    void dashboardUpdateItems();
    // The time bar's redraw of a dashboard item: the time-locked selected
    // tile alone, else every tile. False when no dashboard item is selected.
    bool dashboardRedrawShown();
    void dashboardUpdateGraphItem(DashboardItemGraph *graph);
    static QColor dashboardGraphLineColor(int index);
    void dashboardLiveUpdateData();
    bool dashboardCurveSource(DashboardItemGraphCurve *curve, bool channel, ValueSource *source);

    // Dashboards: creation, removal, renaming and the 2 s save
    void dashboardsSetUp();
    void dashboardContextMenuRequest();
    void dashboardAdd();
    void dashboardRemove();
    void dashboardRename();
    void dashboardUpdate();
    bool dashboardWritable(Dashboard const *dashboard) const;
    bool dashboardOfAnotherUser(Dashboard const *dashboard) const;
    bool dashboardItemWritable(DashboardItem const *item) const;
    bool dashboardMayChange(Dashboard *dashboard, QString const &title, QString const &lockedText);
    // Shared dashboards belong to the setup's rights, as they are now.
    bool dashboardMayWriteShared(int setupId) const;
    void dashboardItemWireEditing(NavBarItem *item, bool editable);
    void dashboardRightsFollow();
    bool dashboardShowsLiveTile() const;
    void dashboardMarkModified(Dashboard *dashboard);
    void dashboardConnect(Dashboard *dashboard);
    void dashboardGraphConnect(DashboardItemGraph *graph);
    // The service's Put, Post and Delete answers, read inside the reply parse.
    bool dashboardsReplyStart(QString const &name, QXmlStreamAttributes const &attributes);
    void dashboardsReplyEnd(QString const &name);
    void dashboardCreatedRead(QXmlStreamAttributes const &attributes);
    void dashboardDeletedRead(QXmlStreamAttributes const &attributes);
    void dashboardItemCreatedRead();
    void dashboardCreatedTake(int id);
    void dashboardItemCreatedTake(std::unique_ptr<DashboardItemGraph> read);
    void dashboardItemDeletedRead(QXmlStreamAttributes const &attributes);
    void dashboardAcknowledged(bool tiles, QXmlStreamAttributes const &attributes);
    void dashboardSaveSend(bool tiles, QString const &body, QHash<int, QString> const &texts);
    // A save of the kind is on its way.
    bool dashboardSaveOpen(bool tiles) const;
    QString dashboardSaveText(bool tiles, int id);
    // Waiting can still save something: a save is on its way, or a
    // modified dashboard or tile goes with the next one.
    bool dashboardSaveUnderWay();
    // The modified dashboards and tiles not saved yet, one line each.
    QStringList dashboardUnsaved();
    void dashboardAdditionSent(QNetworkReply *reply, QString const &what);
    QStringList dashboardAdditionsOut();
    void dashboardSavesForget();
    int dashboardSaveTake(QNetworkReply *reply);
    void dashboardSaveReadStart(int serial);
    void dashboardSaveRead(int serial, bool refused);
    // A removal ends confirmed, refused (an Error told) or unknown (told as
    // not confirmed, then the collection is read again).
    void dashboardRemovalSend(bool tile, int id, QString const &what);
    bool dashboardRemovalOut(bool tile, int id) const;
    // The store ledger's name of the collection of tiles or dashboards.
    static QString dashboardLedgerCollection(bool tile);
    void dashboardRemovalHold(DashboardRemoval &removal, bool out);
    bool dashboardRemovalEnded(int serial);
    void dashboardItemTakeOut(int id);
    void dashboardTakeOut(int id);
    // The position of a dashboard's entry in the tree's dashboard list, or -1.
    int dashboardItemsIndex(Dashboard const *dashboard) const;

    // Tile editing
    void dashboardItemSelected();
    void dashboardItemDoubleClicked();
    void dashboardItemMoved();
    void dashboardAddItemClicked();
    void dashboardRemoveItemClicked();
    void dashboardTimeLockClicked();
    void dashboardSettingsClicked();
    void dashboardLockClicked();
    void dashboardHeightPercentageChanged(int percentage);
    void dashboardTitleTextChanged(QString const &title);
    void dashboardCurveSettingsTriggered(DashboardItemGraph *graph, PlotCurve *curve);
    void dashboardCurveRemoveTriggered(DashboardItemGraph *graph, PlotCurve *curve);
    void dashboardGraphValueInspectorMoved();
    void dashboardGraphRegionMarked();
    void dashboardGraphKeyEvent(QKeyEvent *event);
    void dashboardGraphModified();
    void dashboardScrollToBottom();

    // Items dropped on a tile
    void dashboardGraphNavBarItemDropped(NavBarItem *item);
    bool dashboardGraphAddDropped(NavBarItem *item, DashboardItemGraph *graph);
    void dashboardGraphAddSetupDevice(SetupDevice *setupDevice, DashboardItemGraph *graph);
    // A single dropped item's curve takes the next colour for line, symbol
    // and fill; a whole device's curves for their line only.
    void dashboardGraphAddCurve(DashboardItemGraph *graph, DashboardItemGraphCurve *curve, QString const &title,
                                QString const &unit, bool single);
    bool dashboardGraphAddCombinedChannel(DashboardItemGraph *graph, CombinedDeviceChannel *combined, bool single);
    void dashboardGraphAddTransformationChannel(DashboardItemGraph *graph, DeviceTransformation *transformation,
                                                DeviceTransformationChannel *output, bool single);
    // The shown dashboard's selected tile, and the row that holds it.
    bool dashboardSelectedItemWithRow(DashboardItem **item, DashboardRow **row) const;

    // ---- end ----

    // ---- Export downloads and export files ----
    void exportsSetUp();
    // The set-up model an export target names and its model; null when
    // either has gone from the store.
    Model *exportModelOf(ExportTarget const &target, SetupModel **setupModel) const;
    // Context menus of the navigation items; each pops up at the cursor.
    void deviceContextMenuRequest();
    void deviceChannelContextMenuRequest();
    void modelSimulationQuantityContextMenuRequest();
    void modelCalibrationOptimizerVariableContextMenuRequest();
    void modelCalibrationAllOptimizerVariablesContextMenuRequest();
    void modelCalibrationObjectiveValueContextMenuRequest();
    // Starts of an export from the selected navigation item ("Export").
    void deviceExportDownload();
    void deviceChannelExportDownload();
    void modelSimulationExportDownload();
    void modelCalibrationExportOptimizerVariableDownload();
    void modelCalibrationExportAllOptimizerVariablesDownload();
    void modelCalibrationExportObjectiveValueDownload();
    // Starts of an export, with the target resolved.
    void deviceExportDownloadStart(Device *device, QString const &setupDeviceName);
    void deviceChannelExportDownloadStart(ExportTarget const &target);
    void modelSimulationExportDownloadStart(SetupModel *setupModel, QString const &quantityType, int quantityId);
    void modelCalibrationExportOptimizerVariableDownloadStart(SetupModel *setupModel, int optimizerVariableId);
    void modelCalibrationExportAllOptimizerVariablesDownloadStart(SetupModel *setupModel);
    void modelCalibrationExportObjectiveValueDownloadStart(SetupModel *setupModel);
    // One range string per calendar day of the time bar's period; empty,
    // after a message, when the period ends on an earlier date.
    QStringList timeControlsRangeStringsForExport();
    // The download of every export: chunks sent one at a time, each answer
    // checked against the chunk out.
    void exportDownloadBegin(ExportDownload *download, QList<ExportChunk> chunks, ExportTarget const &target);
    void exportDownloadSend(ExportDownload *download);
    bool exportChunkRequest(ExportChunk const &chunk, int *kind, QueuedRequest *entry);
    void const *exportChunkTarget(ExportChunk const &chunk);
    void exportValuesMerged(void const *target);
    void exportChunkAnswered(quint64 ticket, bool merged, QString const &problem);
    void exportDownloadFail(ExportDownload *download, QString const &problem);
    void exportDownloadEnd(ExportDownload *download);
    void exportDownloadsCancel();
    QProgressDialog *exportDownloadDialog(ExportDownload *download);
    void exportDownloadWrite(ExportDownload *download);
    void deviceExportDownloadCanceled();
    void modelSimulationExportDownloadCanceled();
    void modelCalibrationExportOptimizerVariableDownloadCanceled();
    void modelCalibrationExportObjectiveValueDownloadCanceled();
    void dashboardItemExportClicked();
    DashboardItemGraph *exportSelectedTile();
    QString exportCurveChunk(DashboardItemGraphCurve *curve, ExportChunk *chunk);
    QString exportCurveSamples(DashboardItemGraphCurve *curve, ExportSeries *series);
    void dashboardExportDownloadCancelled();
    // The writers, run from the event loop once a download is complete.
    void deviceExport();
    void deviceChannelExport();
    bool deviceExportDevice(QString const &fileName, Device *device, int channelId = -1,
                            QString const &channelName = QString());
    void deviceExportTransformation(QString const &fileName, DeviceTransformation *transformation,
                                    QString const &overrideTransformationName = QString(), int onlyChannelId = -1);
    void modelSimulationExport();
    void modelCalibrationExportOptimizerVariable();
    void modelCalibrationExportAllOptimizerVariables();
    void modelCalibrationExportObjectiveValue();
    void dashboardExportToFile();
    void exportSeriesFile(QString const &caption, QString const &proposedName, ExportSeries const &series,
                          bool keepFolder);
    void exportProblem(QString const &text);

    // The downloads' and files' state, declared with their functions.
    std::unique_ptr<ExportsState> m_exports;
    friend class ExportTestAccess;
    // ---- end ----

    // ---- Sensor network page ----
    // The gateway or node page for a navigation item and the setup device it
    // stands for; the navigation's selection handlers call these once they
    // have found the item's setup device. Nothing happens unless the item is
    // the selected one of the Sensor Network group (a gateway at its top
    // level) and its device is in the store.
    void gatewayShow(NavBarItem *item, SetupDevice const *setupDevice);
    void nodeShow(NavBarItem *item, SetupDevice const *setupDevice);
    // The selection handlers of the tree's gateway and node items: the item
    // must be listed, and so must the bar's selected item.
    void navBarSensorNetworkGatewaySelected(NavBarItem *selectedItem);
    void navBarSensorNetworkNodeSelected(NavBarItem *selectedItem);
    // Forgets the shown device, empties the chooser and its three lists and,
    // when the page is shown, shows the empty page: the navigation or the
    // store the lists point into is going.
    void sensorNetworkClear();

    // Timer slots and the loads they run; each acts only while the selected
    // navigation item is the shown gateway (node) and its device is plain.
    void gatewayUpdate();
    void nodeUpdate();
    void gatewayLogUpdate();
    void gatewayCommandsUpdate();
    void nodeLogUpdate();
    void nodeCommandsUpdate();
    void gatewayLiveUpdate();
    void nodeLiveUpdate();
    void gatewayLogLiveUpdate();
    void gatewayCommandsLiveUpdate();
    void nodeLogLiveUpdate();
    void nodeCommandsLiveUpdate();
    void gatewayLogRequest(Device *device, QString const &range);
    void gatewayCommandsRequest(Device *device, QString const &range);
    void nodeLogRequest(Device *device, QString const &range);
    void nodeCommandsRequest(Device *device, QString const &range);

    // Add and cancel flows of the command table.
    void gatewayCommandAddClicked(bool);
    void gatewayCommandRemoveClicked(bool);
    void nodeCommandAddClicked(bool);
    void nodeCommandRemoveClicked(bool);

    // Channel chooser.
    void gatewayPlotChannelActivated(int);
    void nodePlotChannelActivated(int);
    void gatewayPlotPreviousClicked(bool);
    void gatewayPlotNextClicked(bool);
    void nodePlotPreviousClicked(bool);
    void nodePlotNextClicked(bool);

    // The command table keeps its selection by command, not by row.
    struct SensorNetworkCommandKey
    {
        int deviceId = -1;
        QDateTime dateTime;
    };
    SensorNetworkCommandKey sensorNetworkSelectedCommand() const;
    void sensorNetworkSelectCommand(SensorNetworkCommandKey const &key);
    // Refreshes the command table from its collection.
    void sensorNetworkCommandsRefresh(SensorNetworkLoading::Family family);

    void sensorNetworkShow(SensorNetworkLoading::Family family, NavBarItem *item, SetupDevice const *setupDevice);
    Device *sensorNetworkDevice(SensorNetworkLoading::Family family) const;
    bool sensorNetworkMayWrite(Device const *device) const;
    void sensorNetworkRightsFollow();
    bool sensorNetworkMayCommand(Device const *device, bool add);
    void sensorNetworkLogUpdate(SensorNetworkLoading::Family family);
    void sensorNetworkCommandsUpdate(SensorNetworkLoading::Family family);
    void sensorNetworkLiveUpdate(SensorNetworkLoading::Family family);
    QNetworkReply *sensorNetworkRequest(QString const &url, QByteArray const &verb, QByteArray const &body, bool live);
    void sensorNetworkCommandAdd(SensorNetworkLoading::Family family);
    void sensorNetworkCommandCancel(SensorNetworkLoading::Family family);
    // Adds and cancels are told when they are refused or not confirmed: the
    // reply slot takes the write a reply answers, marks the one it reads and
    // ends each.
    void sensorNetworkAddNext();
    void sensorNetworkWriteSent(QNetworkReply *reply, int write, int deviceId, QString const &name);
    int sensorNetworkWriteTake(QNetworkReply *reply);
    void sensorNetworkWriteReading(int ticket);
    void sensorNetworkWriteRead(int ticket, bool readable, ServiceOutcome outcome, QString const &problem);
    void sensorNetworkWriteLost(int ticket, ServiceCall::Result const &result);
    void sensorNetworkWriteNotDone(int write, QString const &reason);
    void sensorNetworkWriteUnconfirmed(int ticket, QString const &reason);
    void sensorNetworkCancelAcknowledged(SensorNetworkLoading::Family family, QXmlStreamAttributes const &attributes);
    void sensorNetworkPlotChannelChange();
    void sensorNetworkPlotStep(bool forward);

    // Replies; their elements are held back until the end of their list.
    bool sensorNetworkReplyStart(QString const &name, QXmlStreamAttributes const &attributes);
    void sensorNetworkReplyEnd(QString const &name);
    void sensorNetworkCommitLog(SensorNetworkLoading::Family family);
    void sensorNetworkCommitCommands(SensorNetworkLoading::Family family);
    void sensorNetworkDropPending();

    friend class SensorNetworkTestAccess;
    // ---- end ----

    // ---- Analytics pages and the click upload ----
    void analyticsSetUp();
    void analyticsPagesSetUp();
    PlotWidget *analyticsPlotSetUp(void (MainWindow::*moved)(), void (MainWindow::*marked)(),
                                   void (MainWindow::*key)(QKeyEvent *));
    PlotCurve *analyticsCurve(PlotWidget *plot, QString const &title, QColor const &color, QColor const &symbolColor,
                              double width, int symbolSize, bool rightAxis = false);
    // The logged-in user is an administrator of the organisation.
    bool analyticsAdmin() const;
    // Shows the group collapsed, or hides it and drops a selection in it.
    void analyticsGroupShow(bool show);
    void analyticsSetupLoaded();
    void analyticsAccountForget();
    // The page loads under way are aborted (the user leaves); their ends
    // start no live tick.
    void analyticsLoadsAbort();
    // The upload of the account being left; its count then restarts at 0.
    void analyticsAccountLeave();
    // Time-bar refresh of the shown statistics page; false when none is shown.
    bool analyticsTimerTimeout();
    bool analyticsReplyStart(QString const &name, QXmlStreamAttributes const &attributes);
    void analyticsReplyEnd(QString const &name);
    void analyticsReplyArrived(QNetworkReply *reply, ArrivedReply *arrived);
    void analyticsReplyReadStart(ArrivedReply const &arrived);
    void analyticsReplyDone(ArrivedReply const &arrived);
    // One GET of the resource with the range text; null when it could not go.
    QNetworkReply *analyticsGet(QString const &path, QString const &range);
    // Sends each range; the wait cursor shows until the last of them ends.
    void analyticsRequests(QNetworkReply *(MainWindow::*request)(QString const &), QStringList const &ranges);
    // A statistics page holding the days first..last.
    void analyticsStatisticsUpdate(QNetworkReply *(MainWindow::*request)(QString const &), QDate const &first,
                                   QDate const &last);

    void analyticsUpdate();
    void analyticsLiveUpdate();
    void analyticsServerLogUpdate();
    void analyticsDatabaseUpdate();
    void analyticsApiUpdate();
    void analyticsClicksUpdate();
    void analyticsServerLogLiveUpdate();
    void analyticsDatabaseLiveUpdate();
    void analyticsApiLiveUpdate();
    void analyticsClicksLiveUpdate();
    QNetworkReply *analyticsServerLogRequest(QString const &range);
    QNetworkReply *analyticsDatabaseRequest(QString const &range);
    QNetworkReply *analyticsApiRequest(QString const &range);
    QNetworkReply *analyticsClicksRequest(QString const &range);
    void analyticsApiIdsRequest();
    void analyticsServerLogInfoClicked(bool checked);
    void analyticsServerLogWarningClicked(bool checked);
    void analyticsServerLogErrorClicked(bool checked);
    void analyticsServerLogDebugClicked(bool checked);

    void analyticsGroupItemSelected(NavBarItem *item);
    void analyticsServerItemSelected();
    void analyticsDatabaseItemSelected();
    void analyticsApiItemSelected();
    void analyticsClicksItemSelected();
    void analyticsDatabaseLimitClicked(bool checked);
    void analyticsDatabaseDeviceCurrentChanged(QModelIndex const &current, QModelIndex const &previous);
    void analyticsApiAppActivated(int index);
    void analyticsApiUserActivated(int index);
    void analyticsApiMethodActivated(int index);
    void analyticsApiRequestTypeActivated(int index);
    void analyticsApiFilterChanged(QString *filter, QComboBox *combo);
    void analyticsApiSelectionChanged(QItemSelection const &selected, QItemSelection const &deselected);
    void analyticsClicksSearchTextEdited(QString const &text);
    void analyticsClicksSelectionChanged(QItemSelection const &selected, QItemSelection const &deselected);
    void analyticsPlotValueInspectorMoved(PlotWidget *plot);
    bool analyticsPlotRegionMarked(PlotWidget *plot);
    bool analyticsPlotKeyEvent(QKeyEvent *event);
    void analyticsDatabasePlotWidgetValueInspectorMoved();
    void analyticsDatabasePlotWidgetRegionMarked();
    void analyticsDatabasePlotWidgetKeyEvent(QKeyEvent *event);
    void analyticsApiPlotWidgetValueInspectorMoved();
    void analyticsApiPlotWidgetRegionMarked();
    void analyticsApiPlotWidgetKeyEvent(QKeyEvent *event);
    void analyticsClicksPlotWidgetValueInspectorMoved();
    void analyticsClicksPlotWidgetRegionMarked();
    void analyticsClicksPlotWidgetKeyEvent(QKeyEvent *event);

    void analyticsApiUpdateStatistics();
    void analyticsApiUpdateGui();
    void analyticsDatabaseUpdateGui();
    void analyticsClicksUpdateGui();
    // The timed upload; the reply of the PUT, or null when nothing went out.
    QNetworkReply *analyticsClicksSend();
    // An upload has not been answered yet.
    bool analyticsClicksUnderWay() const;
    // The upload of a leave (close, account switch, log-out). Presses on
    // their way in an upload not answered yet wait for its end: when it
    // brought no acknowledgement, the leave sends them again, once.
    void analyticsClicksLeaveStart();
    void analyticsClicksLeaveStep();

    friend class AnalyticsTestAccess;
    // ---- end ----

    friend class MainWindowTestAccess;
};
