/*
 * Drives the analytics pages, from the navigation group to the replies. A timer tick goes to the
 * selected page, which works out the ranges it does not hold; analyticsGet sends them and records
 * the replies. For an incoming reply, analyticsReplyArrived looks up the records,
 * analyticsReplyReadStart prepares the state its elements need, analyticsReplyStart and
 * analyticsReplyEnd take the elements, and analyticsReplyDone clears that state, in this order.
 * Live mode rests on a timer that stops when a page asks and starts again with the answer. Click
 * uploads run beside this, tracked by an id per upload.
 */
#include "mainwindow.h"
#include "mainwindow_analyticsstate.h"

#include "analyticsloading.h"
#include "logitem.h"
#include "navbar.h"
#include "navbargroup.h"
#include "navbaritem.h"
#include "settingsdialog.h"
#include "xmlvalue.h"

#include <QApplication>
#include <QDebug>
#include <QNetworkAccessManager>

// Group, loading, live mode and replies of the analytics pages, and the
// upload of the click count.

void MainWindow::analyticsSetUp()
{
    connect(&m_analytics->m_analyticsUpdateTimer, &QTimer::timeout, this, &MainWindow::analyticsUpdate);
    connect(&m_analytics->m_analyticsLiveTimer, &QTimer::timeout, this, &MainWindow::analyticsLiveUpdate);
    // The lambda drops the returned reply, which the upload map and the wait cursor have already
    // been given.
    connect(&m_analytics->m_analyticsClicksTimer, &QTimer::timeout, this, [this] { analyticsClicksSend(); });

    connect(m_navBarAnalyticsGroup, &NavBarGroup::itemSelected, this, &MainWindow::analyticsGroupItemSelected);
    // A dying item reports itself as selected with null.
    struct Item
    {
        NavBarItem *item;
        void (MainWindow::*slot)();
    };
    Item const items[] = {{m_analytics->m_analyticsServerNavBarItem, &MainWindow::analyticsServerItemSelected},
                          {m_analytics->m_analyticsDatabaseNavBarItem, &MainWindow::analyticsDatabaseItemSelected},
                          {m_analytics->m_analyticsApiNavBarItem, &MainWindow::analyticsApiItemSelected},
                          {m_analytics->m_analyticsClicksNavBarItem, &MainWindow::analyticsClicksItemSelected}};
    // The slot is copied into the lambda, as the items array is gone by the time the signal comes.
    for (Item const &item : items)
        connect(item.item, &NavBarItem::selected, this, [this, slot = item.slot](NavBarItem *selected) {
            if (selected)
                (this->*slot)();
        });
    // Nobody is logged in yet.
    m_navBarAnalyticsGroup->hide();

    connect(m_analyticsServerLogInfoToolButton, &QToolButton::clicked, this, &MainWindow::analyticsServerLogInfoClicked);
    connect(m_analyticsServerLogWarningToolButton, &QToolButton::clicked, this,
            &MainWindow::analyticsServerLogWarningClicked);
    connect(m_analyticsServerLogErrorToolButton, &QToolButton::clicked, this,
            &MainWindow::analyticsServerLogErrorClicked);
    connect(m_analyticsServerLogDebugToolButton, &QToolButton::clicked, this,
            &MainWindow::analyticsServerLogDebugClicked);

    analyticsPagesSetUp();
}

// False before the settings dialog exists, without a login, and for a name the user list does not
// hold.
bool MainWindow::analyticsAdmin() const
{
    if (!m_settingsDialog || m_authentication.username.isEmpty())
        return false;
    User const *user = m_settingsDialog->users.loggedIn(m_authentication.username);
    return user && user->Admin;
}

// Hiding also leaves an open analytics page: its item is deselected, the navigation bar forgets it
// and the empty page shows. The timers go by m_selectedItem, so they would otherwise keep updating
// a page that can no longer be reached.
void MainWindow::analyticsGroupShow(bool show)
{
    if (show) {
        m_navBarAnalyticsGroup->setExpanded(false);
        m_navBarAnalyticsGroup->show();
        return;
    }
    NavBarItem *selected = m_navBar->m_selectedItem;
    if (selected && m_navBarAnalyticsGroup->itemExists(selected)) {
        selected->setSelected(false);
        m_navBar->m_selectedItem = nullptr;
        m_mainStackedWidget->setCurrentWidget(m_emptyWidget);
    }
    m_navBarAnalyticsGroup->hide();
}

void MainWindow::analyticsSetupLoaded()
{
    // The checkbox holds from the first refresh on, not one refresh later.
    m_analytics->m_analyticsDatabase.limitToSetup = m_analyticsDatabaseLimitCheckBox->isChecked();
    // Only after the limit is set, since counted reads it; the stored totals would otherwise keep
    // the old limit.
    m_analytics->m_analyticsDatabase.recalculate();
    m_analytics->m_analyticsDatabaseSelectedDevice = -1;
    bool const admin = analyticsAdmin();
    analyticsGroupShow(admin);
    // The names this brings fill the filters of the API page and the rows of the click table.
    if (admin)
        analyticsApiIdsRequest();
}

// Forgets the running loads without stopping them, unlike analyticsLoadsAbort.
// analyticsReplyArrived then no longer finds them and does not mark them as analytics replies.
void MainWindow::analyticsAccountForget()
{
    analyticsGroupShow(false);
    m_analytics->m_analyticsApiSelectedKeys.clear();
    m_analytics->m_analyticsClicksSelectedUsers.clear();
    m_analytics->m_analyticsDatabaseSelectedDevice = -1;
    // Answers to the old account's requests no longer steer the live timer.
    m_analytics->m_analyticsReplies.clear();
}

// The set is emptied before the first reply is abandoned, so code that runs meanwhile finds none
// of them recorded, and the loop walks a local set that such code cannot change.
void MainWindow::analyticsLoadsAbort()
{
    QSet<QNetworkReply *> const loads = std::move(m_analytics->m_analyticsReplies);
    m_analytics->m_analyticsReplies.clear();
    for (QNetworkReply *reply : loads)
        ServiceCall::abandon(reply);
}

// The remaining clicks must go out first, while m_authentication still names the account that made
// them. The upload records go last, so they include this final one: an answer that comes later
// finds no id and cannot lower the next account's count.
void MainWindow::analyticsAccountLeave()
{
    analyticsClicksSend();
    m_analytics->m_analyticsClicksCounter.accountLeft();
    m_analytics->m_analyticsClicksUploads.clear();
}

// Returns true when an analytics page is selected, so the caller can tell whether the tick was
// taken. The server log page counts as taken too, though nothing is redrawn for it here.
bool MainWindow::analyticsTimerTimeout()
{
    NavBarItem *selected = m_navBar->m_selectedItem;
    if (selected == m_analytics->m_analyticsDatabaseNavBarItem)
        analyticsDatabaseUpdateGui();
    else if (selected == m_analytics->m_analyticsApiNavBarItem)
        analyticsApiUpdateGui();
    else if (selected == m_analytics->m_analyticsClicksNavBarItem)
        analyticsClicksUpdateGui();
    else
        return selected == m_analytics->m_analyticsServerNavBarItem;
    return true;
}

// ---- Loading

void MainWindow::analyticsUpdate()
{
    // Only the selected page asks. Another page misses nothing by this, as its own update compares
    // the bar with the span it holds at that time.
    NavBarItem *selected = m_navBar->m_selectedItem;
    if (!selected)
        return;
    if (selected == m_analytics->m_analyticsServerNavBarItem)
        analyticsServerLogUpdate();
    else if (selected == m_analytics->m_analyticsDatabaseNavBarItem)
        analyticsDatabaseUpdate();
    else if (selected == m_analytics->m_analyticsApiNavBarItem)
        analyticsApiUpdate();
    else if (selected == m_analytics->m_analyticsClicksNavBarItem)
        analyticsClicksUpdate();
}

// The page called here stops the live timer before it asks, and the answer starts it again, so
// ticks do not pile up behind a slow reply.
void MainWindow::analyticsLiveUpdate()
{
    NavBarItem *selected = m_navBar->m_selectedItem;
    if (!selected)
        return;
    if (selected == m_analytics->m_analyticsServerNavBarItem)
        analyticsServerLogLiveUpdate();
    else if (selected == m_analytics->m_analyticsDatabaseNavBarItem)
        analyticsDatabaseLiveUpdate();
    else if (selected == m_analytics->m_analyticsApiNavBarItem)
        analyticsApiLiveUpdate();
    else if (selected == m_analytics->m_analyticsClicksNavBarItem)
        analyticsClicksLiveUpdate();
}

// Sends one request per range, in list order. The request function returns null when the user is
// not an administrator; an empty list sends nothing and leaves the wait cursor alone.
void MainWindow::analyticsRequests(QNetworkReply *(MainWindow::*request)(QString const &), QStringList const &ranges)
{
    // Each reply holds the wait cursor: it goes with the last of them.
    for (QString const &range : ranges)
        m_waitCursor.hold((this->*request)(range));
}

void MainWindow::analyticsServerLogUpdate()
{
    // A pending tick would only ask for the same ranges again, so it is stopped before they are
    // worked out.
    m_analytics->m_analyticsUpdateTimer.stop();
    analyticsRequests(&MainWindow::analyticsServerLogRequest,
                      AnalyticsLoading::serverLogRanges(
                          timeControlsEditorFrom(), timeControlsEditorTill(),
                          AnalyticsLoading::serverLogEarliest(m_analytics->m_analyticsServerLog),
                          AnalyticsLoading::serverLogLatest(m_analytics->m_analyticsServerLog)));
}

// Shared by the three statistics pages, which differ only in the request and the held span. The
// bar's days count here, not its times.
void MainWindow::analyticsStatisticsUpdate(QNetworkReply *(MainWindow::*request)(QString const &), QDate const &first,
                                           QDate const &last)
{
    m_analytics->m_analyticsUpdateTimer.stop();
    analyticsRequests(request, AnalyticsLoading::statisticsRanges(m_timeControlsFromDateTimeEdit->date(),
                                                                  m_timeControlsTillDateTimeEdit->date(), first, last));
}

void MainWindow::analyticsDatabaseUpdate()
{
    analyticsStatisticsUpdate(&MainWindow::analyticsDatabaseRequest, m_analytics->m_analyticsDatabase.actualFromDate(),
                              m_analytics->m_analyticsDatabase.actualTillDate());
}

void MainWindow::analyticsApiUpdate()
{
    analyticsStatisticsUpdate(&MainWindow::analyticsApiRequest, m_analytics->m_analyticsApi.actualFromDate(),
                              m_analytics->m_analyticsApi.actualTillDate());
}

void MainWindow::analyticsClicksUpdate()
{
    analyticsStatisticsUpdate(&MainWindow::analyticsClicksRequest, m_analytics->m_analyticsClicks.actualFromDate(),
                              m_analytics->m_analyticsClicks.actualTillDate());
}

// Asks for a single range without an upper bound, not for the missing parts, and does not hand the
// reply to the wait cursor as analyticsServerLogUpdate does.
void MainWindow::analyticsServerLogLiveUpdate()
{
    m_analytics->m_analyticsLiveTimer.stop();
    analyticsServerLogRequest(
        AnalyticsLoading::serverLogLiveRange(timeControlsEditorFrom(),
                                             AnalyticsLoading::serverLogEarliest(m_analytics->m_analyticsServerLog),
                                             AnalyticsLoading::serverLogLatest(m_analytics->m_analyticsServerLog)));
}

// Goes through the normal update, so the last held day is fetched again when the bar ends on it,
// and the wait cursor is held for the reply.
void MainWindow::analyticsDatabaseLiveUpdate()
{
    // Tested before the timer is stopped: a call for a page that is not selected must not halt the
    // ticks of the one that is.
    if (m_navBar->m_selectedItem != m_analytics->m_analyticsDatabaseNavBarItem)
        return;
    m_analytics->m_analyticsLiveTimer.stop();
    analyticsDatabaseUpdate();
}

void MainWindow::analyticsApiLiveUpdate()
{
    if (m_navBar->m_selectedItem != m_analytics->m_analyticsApiNavBarItem)
        return;
    m_analytics->m_analyticsLiveTimer.stop();
    analyticsApiUpdate();
}

void MainWindow::analyticsClicksLiveUpdate()
{
    if (m_navBar->m_selectedItem != m_analytics->m_analyticsClicksNavBarItem)
        return;
    m_analytics->m_analyticsLiveTimer.stop();
    analyticsClicksUpdate();
}

// The record made here is what later marks the answer as an analytics reply: analyticsReplyArrived
// keeps its query, and analyticsReplyDone can restart the live timer for it. analyticsLoadsAbort
// works from the same record.
QNetworkReply *MainWindow::analyticsGet(QString const &path, QString const &range)
{
    // The service answers these only for administrators; nobody else asks.
    if (!analyticsAdmin())
        return nullptr;
    QNetworkReply *reply = get(m_serviceRequest.organisationUrl(path, range));
    if (reply)
        m_analytics->m_analyticsReplies.insert(reply);
    return reply;
}

QNetworkReply *MainWindow::analyticsServerLogRequest(QString const &range)
{
    return analyticsGet(AnalyticsLoading::serverLogPath(), range);
}

QNetworkReply *MainWindow::analyticsDatabaseRequest(QString const &range)
{
    return analyticsGet(AnalyticsLoading::databasePath(), range);
}

QNetworkReply *MainWindow::analyticsApiRequest(QString const &range)
{
    return analyticsGet(AnalyticsLoading::apiPath(), range);
}

QNetworkReply *MainWindow::analyticsClicksRequest(QString const &range)
{
    return analyticsGet(AnalyticsLoading::clicksPath(), range);
}

// Not recorded in m_analyticsReplies, so analyticsLoadsAbort does not stop this request and its
// end does not start the live timer.
void MainWindow::analyticsApiIdsRequest()
{
    if (!analyticsAdmin())
        return;
    get(m_serviceRequest.organisationUrl(AnalyticsLoading::apiIdsPath()));
}

// This handler and the three below only change what the proxy lets through; they ask nothing from
// the service.
void MainWindow::analyticsServerLogInfoClicked(bool checked)
{
    m_analytics->m_analyticsServerLogModelSortFilterProxy.setShowInfo(checked);
}

void MainWindow::analyticsServerLogWarningClicked(bool checked)
{
    m_analytics->m_analyticsServerLogModelSortFilterProxy.setShowWarning(checked);
}

void MainWindow::analyticsServerLogErrorClicked(bool checked)
{
    m_analytics->m_analyticsServerLogModelSortFilterProxy.setShowError(checked);
}

void MainWindow::analyticsServerLogDebugClicked(bool checked)
{
    m_analytics->m_analyticsServerLogModelSortFilterProxy.setShowDebug(checked);
}

// ---- Replies

// The server log, the statistics and the click acknowledgement.
bool MainWindow::analyticsReplyStart(QString const &name, QXmlStreamAttributes const &attributes)
{
    if (name == QLatin1String("LogItem")) {
        // The element's name alone does not decide: a log line under another reply is reported as
        // not handled.
        if (!pathHolds(QStringLiteral("ServerLogGet")))
            return false;
        // A line waits with the value chunks of its reply: merged only when
        // the reply ended whole, or a server error or a cut body carrying part
        // of the log would list it and make the span claim the hole.
        LogItem fields;
        // A line that cannot be read is left out, yet the element still counts as handled.
        if (LogItem::fromReply(attributes, &fields)) {
            // The fields are copied into the closure, as the LogItem is gone before the merge
            // runs.
            m_valuesMerges.append([this, id = fields.DeviceId, at = fields.DateTime, type = fields.Type,
                                   message = fields.Message] {
                m_analytics->m_analyticsServerLog.add(id, at, type, message);
                timeControlsRaiseMaximum(at);
            });
        }
        return true;
    }
    if (name == QLatin1String("StatisticsClicksPut")) {
        // Only the answer to this account's own upload lowers the count.
        if (m_analytics->m_analyticsClicksReplyUpload != 0)
            m_analytics->m_analyticsClicksCounter.acknowledge(m_analytics->m_analyticsClicksReplyUpload, attributes);
        return true;
    }
    if (name == QLatin1String("StatisticsApi")) {
        // The model reads the list itself. Under another reply the element is taken but its
        // content ignored, as for the two lists below.
        if (pathHolds(QStringLiteral("StatisticsApiGet")))
            parseChild(m_analytics->m_analyticsApi, name, {});
        return true;
    }
    if (name == QLatin1String("StatisticsDatabase")) {
        if (pathHolds(QStringLiteral("StatisticsDatabaseGet")))
            parseChild(m_analytics->m_analyticsDatabase, name, {});
        return true;
    }
    if (name == QLatin1String("StatisticsClicks")) {
        if (pathHolds(QStringLiteral("StatisticsClicksGet")))
            parseChild(m_analytics->m_analyticsClicks, name, {});
        return true;
    }
    if (name == QLatin1String("StatisticsApiIds")) {
        // Only the names are read anew: what the statistics replies brought
        // stays, whichever of the replies comes first. The click table takes
        // the users when the list ends.
        for (QMap<int, QString> *names : {&m_analytics->m_analyticsApi.appNames, &m_analytics->m_analyticsApi.userNames,
                                          &m_analytics->m_analyticsApi.methodNames,
                                          &m_analytics->m_analyticsApi.requestTypeNames})
            names->clear();
        return true;
    }
    struct IdKind
    {
        char const *element;
        QMap<int, QString> *names;
    };
    // The four elements share one shape, Id and Name; this table maps each to the names it fills.
    // A repeated Id replaces the earlier name.
    IdKind const kinds[] = {{"StatisticsApiAppId", &m_analytics->m_analyticsApi.appNames},
                            {"StatisticsApiUserId", &m_analytics->m_analyticsApi.userNames},
                            {"StatisticsApiMethodId", &m_analytics->m_analyticsApi.methodNames},
                            {"StatisticsApiRequestTypeId", &m_analytics->m_analyticsApi.requestTypeNames}};
    for (IdKind const &kind : kinds) {
        if (name != QLatin1String(kind.element))
            continue;
        // An entry that lacks either attribute is skipped, so a missing Id is not read as a number
        // from an empty text.
        if (!attributes.hasAttribute(QLatin1String("Id")) || !attributes.hasAttribute(QLatin1String("Name")))
            return true;
        int const id = XmlValue::toInt(attributes.value(QLatin1String("Id")));
        QString const text = attributes.value(QLatin1String("Name")).toString();
        // A user is also a row of the click table, which takes the users
        // when the list ends.
        kind.names->insert(id, text);
        return true;
    }
    return false;
}

void MainWindow::analyticsReplyEnd(QString const &name)
{
    if (name == QLatin1String("LogItems") && pathHolds(QStringLiteral("ServerLogGet"))) {
        // After the list's lines; the merge ends with a redraw of the bar.
        m_valuesMerges.append([this] {
            if (m_timeControlsLive) {
                timeControlsMoveToMaximum();
                // If the merge does not run, this start is missed and analyticsReplyDone makes up
                // for it.
                m_analytics->m_analyticsLiveTimer.start();
            }
            m_analytics->m_analyticsServerLogModel.setLog(&m_analytics->m_analyticsServerLog);
        });
        return;
    }
    bool const idsList = name == QLatin1String("StatisticsApiIds");
    // Both end tags come through here; at the second the maps already share their data, so the
    // click table is not reset twice. The test compares the data pointer, not the names, so a
    // newly filled list counts as changed even when its content is equal.
    if (idsList || name == QLatin1String("StatisticsApiIdsGet")) {
        // The users are the click table's rows: one reset for the whole list,
        // as each reset refilters every row. Both lists are emptied and
        // filled together, so they share their data once taken.
        if (!m_analytics->m_analyticsClicks.userNames.isSharedWith(m_analytics->m_analyticsApi.userNames)) {
            m_analytics->m_analyticsClicks.beginResetModel();
            m_analytics->m_analyticsClicks.userNames = m_analytics->m_analyticsApi.userNames;
            m_analytics->m_analyticsClicks.endResetModel();
        }
    }
    if (idsList)
        return;
    if (name == QLatin1String("StatisticsApiIdsGet")) {
        struct Filter
        {
            QMap<int, QString> const *names;
            QComboBox *combo;
        };
        Filter const filters[] = {{&m_analytics->m_analyticsApi.appNames, m_analyticsApiAppComboBox},
                                  {&m_analytics->m_analyticsApi.userNames, m_analyticsApiUserComboBox},
                                  {&m_analytics->m_analyticsApi.methodNames, m_analyticsApiMethodComboBox},
                                  {&m_analytics->m_analyticsApi.requestTypeNames, m_analyticsApiRequestTypeComboBox}};
        for (Filter const &filter : filters) {
            QStringList names = filter.names->values();
            // Sorted before "All" goes in front, so index 0 is "All" whatever the names are. The
            // rebuild puts each filter back to it, and two ids with the same name give two equal
            // entries.
            std::sort(names.begin(), names.end());
            names.prepend(QStringLiteral("All"));
            filter.combo->clear();
            filter.combo->addItems(names);
            filter.combo->setCurrentIndex(0);
        }
        return;
    }
    bool const api = name == QLatin1String("StatisticsApiGet");
    bool const database = name == QLatin1String("StatisticsDatabaseGet");
    bool const clicks = name == QLatin1String("StatisticsClicksGet");
    if (!api && !database && !clicks)
        return;
    // Started only once the answer is read, so the wait for the next tick counts from here.
    if (m_timeControlsLive)
        m_analytics->m_analyticsLiveTimer.start();
    // The API statistics are rebuilt before the page draws them. The database page needs no such
    // step, as its model recalculates at the end of its list.
    if (api) {
        analyticsApiUpdateStatistics();
        analyticsApiUpdateGui();
    } else if (database) {
        analyticsDatabaseUpdateGui();
    } else {
        analyticsClicksUpdateGui();
    }
}

// Reading the records also removes them, so a reply is matched once. The upload id is 0 for a
// reply that is not a recorded upload, and the analytics flag is true only for one sent through
// analyticsGet and not forgotten since.
void MainWindow::analyticsReplyArrived(QNetworkReply *reply, ArrivedReply *arrived)
{
    arrived->clicksUpload = m_analytics->m_analyticsClicksUploads.take(reply);
    arrived->analytics = m_analytics->m_analyticsReplies.remove(reply);
    if (arrived->analytics)
        arrived->query = reply->url().query(QUrl::FullyDecoded);
}

void MainWindow::analyticsReplyReadStart(ArrivedReply const &arrived)
{
    // Set before the elements are read: analyticsReplyStart passes an acknowledgement on only
    // while this id is not 0.
    m_analytics->m_analyticsClicksReplyUpload = arrived.clicksUpload;
    QDate first, last;
    // The call writes both days even when it returns false, so they are reset here. The click
    // model then gets invalid dates, not half a range or the days of an earlier reply.
    if (!AnalyticsLoading::statisticsAskedDays(arrived.query, &first, &last))
        first = last = QDate();
    m_analytics->m_analyticsClicks.setAskedDays(first, last);
}

// First clears what analyticsReplyReadStart set, so that elements read later cannot be taken for
// part of this reply.
void MainWindow::analyticsReplyDone(ArrivedReply const &arrived)
{
    m_analytics->m_analyticsClicksReplyUpload = 0;
    m_analytics->m_analyticsClicks.setAskedDays(QDate(), QDate());
    // An upload that brought no acknowledgement gives its share back.
    if (arrived.clicksUpload != 0)
        m_analytics->m_analyticsClicksCounter.uploadEnded(arrived.clicksUpload);
    // A failed or unreadable reply must not end live mode's ticks.
    if (arrived.analytics && m_timeControlsLive && !m_analytics->m_analyticsLiveTimer.isActive())
        m_analytics->m_analyticsLiveTimer.start();
}

// ---- Click upload

QNetworkReply *MainWindow::analyticsClicksSend()
{
    // The upload pairs a share of the count with an id. From here on each way out must settle that
    // id: the error path below ends it at once, and otherwise the reply does so through
    // analyticsReplyDone.
    AnalyticsClickCounter::Upload const upload = m_analytics->m_analyticsClicksCounter.startUpload(m_authentication);
    if (!upload)
        return nullptr;
    QNetworkRequest request;
    QString error;
    if (!m_serviceRequest.request(m_serviceRequest.organisationUrl(AnalyticsLoading::clicksPath()), &request,
                                  &error)) {
        qDebug() << "MainWindow::analyticsClicksSend -" << error;
        m_analytics->m_analyticsClicksCounter.uploadEnded(upload.id);
        return nullptr;
    }
    // A hanging upload fails by the transfer timeout, well before the next
    // one is due, so that its share goes again with it.
    QNetworkReply *reply =
        ServiceCall::send(m_networkAccessManager, "PUT", request, AnalyticsClickCounter::uploadBody(upload.count));
    // Lets analyticsReplyArrived turn the finished reply back into its upload id.
    m_analytics->m_analyticsClicksUploads.insert(reply, upload.id);
    m_waitCursor.hold(reply);
    return reply;
}

bool MainWindow::analyticsClicksUnderWay() const
{
    return m_analytics->m_analyticsClicksCounter.inFlight() > 0;
}

// Whether an earlier upload is under way must be read before the send, which can start one itself.
// If one was, its share may come back after this send has gone out, so a further send stays due
// for analyticsClicksLeaveStep.
void MainWindow::analyticsClicksLeaveStart()
{
    m_analytics->m_analyticsClicksLeaveDue = analyticsClicksUnderWay();
    analyticsClicksSend();
}

// Can be called repeatedly: it waits until no upload is under way, then sends once, as the flag is
// cleared before the send.
void MainWindow::analyticsClicksLeaveStep()
{
    if (!m_analytics->m_analyticsClicksLeaveDue || analyticsClicksUnderWay())
        return;
    m_analytics->m_analyticsClicksLeaveDue = false;
    analyticsClicksSend();
}
