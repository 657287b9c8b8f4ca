#include "channel.h"
#include "demowindow.h"
#include "device.h"
#include "navbar.h"
#include "navbargroup.h"
#include "navbaritem.h"

#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

// The tree follows the writes the settings window makes in the store: a
// removed record leaves the tree (no item keeps it once the store freed it),
// a renamed one is shown by its new name, the selection staying on it.
class TestNavigationFollowsStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void removedChannelLeavesTheTree();
    void renamedRecordIsRenamedInTheTree_data();
    void renamedRecordIsRenamedInTheTree();

private:
    SettingsDialog *store() { return a->store(); }
    template<class T>
    T *child(const char *name)
    {
        T *found = store()->findChild<T *>(QLatin1String(name));
        if (!found)
            qWarning("no widget %s", name);
        return found;
    }
    bool selectListed(const char *list, QString const &text);
    // The channel items below the device item of that name in the Devices group.
    QList<NavBarItem *> channelItems(QString const &device);
    QStringList labels(QList<NavBarItem *> const &items);
    // The record is one the store holds now (compared by address only).
    bool held(Channel const *channel);

    std::unique_ptr<DemoWindow> m_demo;
    MainWindowTestAccess *a = nullptr;
};

void TestNavigationFollowsStore::initTestCase()
{
    QLocale::setDefault(QLocale::c());
}

// Every case starts from the demo organisation as the service holds it.
void TestNavigationFollowsStore::init()
{
    m_demo = std::make_unique<DemoWindow>();
    QVERIFY(m_demo->start());
    a = m_demo->access.get();
    m_demo->window->resize(1280, 860);
    m_demo->window->show();
}

void TestNavigationFollowsStore::cleanup()
{
    if (store())
        store()->hide();
    a = nullptr;
    m_demo.reset();
}

bool TestNavigationFollowsStore::selectListed(const char *list, QString const &text)
{
    QListWidget *widget = child<QListWidget>(list);
    QList<QListWidgetItem *> const found = widget->findItems(text, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    widget->setCurrentItem(found.first());
    return true;
}

QList<NavBarItem *> TestNavigationFollowsStore::channelItems(QString const &device)
{
    QList<NavBarItem *> result;
    auto const &list = a->channelTreeItems();
    for (NavBarItem *item : list.items()) {
        auto *parent = item ? qobject_cast<NavBarItem *>(item->m_parentNode.data()) : nullptr;
        if (parent && parent->text() == device)
            result.append(item);
    }
    return result;
}

QStringList TestNavigationFollowsStore::labels(QList<NavBarItem *> const &items)
{
    QStringList texts;
    for (NavBarItem *item : items)
        texts << item->text();
    return texts;
}

bool TestNavigationFollowsStore::held(Channel const *channel)
{
    for (int i = 0; i < store()->channels.items.size(); ++i)
        if (store()->channels.channel(i) == channel)
            return true;
    return false;
}

void TestNavigationFollowsStore::removedChannelLeavesTheTree()
{
    QString const device = QStringLiteral("Climate bay 1");
    QList<NavBarItem *> items = channelItems(device);
    QVERIFY(labels(items).contains(QStringLiteral("Temperature (°C)")));
    items.at(labels(items).indexOf(QStringLiteral("Temperature (°C)")))->setSelected(true);

    // The settings window's Device Types page removes the channel, Yes.
    store()->show();
    child<QToolButton>("m_deviceTypesToolButton")->click();
    QVERIFY(selectListed("m_deviceTypesListWidget", QStringLiteral("Climate sensor")));
    QVERIFY(selectListed("m_deviceChannelsListWidget", QStringLiteral("Temperature")));
    m_demo->script.answer(QMessageBox::Yes);
    child<QToolButton>("m_deviceChannelsRemoveToolButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!store()->channels.channelWithId(1), 10000);
    QVERIFY(!m_demo->service.organisation.record(QStringLiteral("Channels"), 1));
    store()->close();

    // The tree no longer lists it, and every channel item stands for a
    // channel the store holds.
    items = channelItems(device);
    QCOMPARE(labels(items), (QStringList{QStringLiteral("Relative humidity (%)"), QStringLiteral("CO2 (ppm)")}));
    auto const &list = a->channelTreeItems();
    for (int i = 0; i < list.size(); ++i)
        QVERIFY2(held(list.object(i)), qPrintable(QStringLiteral("entry %1 holds a channel the store freed").arg(i)));

    // The humidity channel, then the first channel item again, then Reload:
    // the page is handed channels the store holds.
    items.at(0)->setSelected(true);
    items = channelItems(device);
    items.at(1)->setSelected(true);
    items.at(0)->setSelected(true);
    Device *shownDevice = nullptr;
    Channel *shownChannel = nullptr;
    a->selectedDeviceAndChannel(&shownDevice, &shownChannel);
    QVERIFY(shownChannel);
    QVERIFY(held(shownChannel));
    QCOMPARE(shownChannel->Name, QStringLiteral("Relative humidity"));
    a->reloadClicked();
    QTest::qWait(300);
    shownChannel = nullptr;
    a->selectedDeviceAndChannel(&shownDevice, &shownChannel);
    QVERIFY(held(shownChannel));
}

void TestNavigationFollowsStore::renamedRecordIsRenamedInTheTree_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("path"); // lists to select in, then the record
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("treeBefore"); // the tree's labels, outermost first
    QTest::addColumn<QStringList>("treeAfter");
    QTest::newRow("channel")
        << "m_deviceTypesToolButton"
        << QStringList{"m_deviceTypesListWidget", "Climate sensor", "m_deviceChannelsListWidget", "Temperature"}
        << "m_deviceChannelsNameLineEdit" << "Temperature air"
        << QStringList{"Sensors", "Climate bay 1", "Temperature (°C)"}
        << QStringList{"Sensors", "Climate bay 1", "Temperature air (°C)"};
    QTest::newRow("device category")
        << "m_deviceCategoriesToolButton" << QStringList{"m_deviceCategoriesListWidget", "Sensors"}
        << "m_deviceCategoriesNameLineEdit" << "Sensors east"
        << QStringList{"Sensors", "Climate bay 1", "Temperature (°C)"}
        << QStringList{"Sensors east", "Climate bay 1", "Temperature (°C)"};
}

void TestNavigationFollowsStore::renamedRecordIsRenamedInTheTree()
{
    QFETCH(QString, page);
    QFETCH(QStringList, path);
    QFETCH(QString, field);
    QFETCH(QString, name);
    QFETCH(QStringList, treeBefore);
    QFETCH(QStringList, treeAfter);
    auto reach = [this](QStringList const &labels) -> NavBarItem * {
        NavBarGroup *group = a->devicesGroup();
        if (!group->itemExists(labels.at(0)))
            return nullptr;
        NavBarItem *item = group->item(labels.at(0), false);
        for (int i = 1; item && i < labels.size(); ++i)
            item = item->itemExists(labels.at(i)) ? item->item(labels.at(i)) : nullptr;
        return item;
    };
    auto ensure = [](NavBarItem *item) {
        if (item)
            item->ensureChildren();
    };
    ensure(reach(treeBefore.mid(0, 2)));
    NavBarItem *shown = reach(treeBefore);
    QVERIFY(shown);
    shown->setSelected(true);

    store()->show();
    child<QToolButton>(page.toLatin1().constData())->click();
    for (int i = 0; i + 1 < path.size(); i += 2)
        QVERIFY(selectListed(path.at(i).toLatin1().constData(), path.at(i + 1)));
    QLineEdit *edit = child<QLineEdit>(field.toLatin1().constData());
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, name);
    store()->close();
    QTRY_VERIFY_WITH_TIMEOUT(!store()->writeBackUnderWay(), 10000);

    // The tree shows the new name, and the selection stayed on the item.
    QTRY_VERIFY_WITH_TIMEOUT(reach(treeAfter.mid(0, 2)), 5000);
    ensure(reach(treeAfter.mid(0, 2)));
    NavBarItem *renamed = reach(treeAfter);
    QVERIFY(renamed);
    QVERIFY(!reach(treeBefore));
    QCOMPARE(a->navBar()->m_selectedItem.data(), renamed);
    Device *shownDevice = nullptr;
    Channel *shownChannel = nullptr;
    a->selectedDeviceAndChannel(&shownDevice, &shownChannel);
    QVERIFY(shownChannel);
    QVERIFY(held(shownChannel));
}

QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestNavigationFollowsStore)

#include "test_navigationfollowsstore.moc"
