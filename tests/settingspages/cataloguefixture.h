#pragma once

#include "storefixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTextEdit>
#include <QToolButton>

#include <functional>

// A store without the network load, filled from fixture replies, logged in
// as "tester" (user 1). Permission types: 1 DeviceCategories, 2 DeviceTypes,
// 3 PlantTypes, 4 Setups, 5 Setup, 6 Users.
struct PageFixture
{
    StoreFixture f;
    std::unique_ptr<SettingsDialog> store;

    static QByteArray reply(QByteArray const &wrapper, QByteArray const &content)
    {
        return FakeService::reply(QString::fromLatin1(wrapper), content);
    }

    // One permission of user 1: type, scope (0 all), rights as "rwar" letters
    // ("r" read, "w" write, "a" add, "d" remove).
    static QByteArray permission(int id, int type, int scope, QByteArray const &rights, int user = 1)
    {
        auto flag = [&](char c) { return rights.contains(c) ? "1" : "0"; };
        return "<Permission Id=\"" + QByteArray::number(id) + "\" UserId=\"" + QByteArray::number(user)
            + "\" PermissionTypeId=\"" + QByteArray::number(type) + "\" ScopeId=\"" + QByteArray::number(scope)
            + "\" ReadAccess=\"" + flag('r') + "\" WriteAccess=\"" + flag('w') + "\" AddAccess=\"" + flag('a')
            + "\" RemoveAccess=\"" + flag('d') + "\"></Permission>";
    }

    explicit PageFixture(QByteArray const &permissions, QList<QByteArray> const &more = {},
                         QByteArray const &users = "<User Id=\"1\" Username=\"tester\" Admin=\"1\"></User>")
    {
        store = f.store(false);
        // Keep the write-back out of the way unless a test wants it.
        store->networkUpdateTimer.stop();
        QList<QByteArray> replies{
            reply("UsersGet", "<Users>" + users + "</Users>"),
            reply("PermissionTypesGet",
                  "<PermissionTypes><PermissionType Id=\"1\" Name=\"DeviceCategories\"></PermissionType>"
                  "<PermissionType Id=\"2\" Name=\"DeviceTypes\"></PermissionType>"
                  "<PermissionType Id=\"3\" Name=\"PlantTypes\"></PermissionType>"
                  "<PermissionType Id=\"4\" Name=\"Setups\"></PermissionType>"
                  "<PermissionType Id=\"5\" Name=\"Setup\"></PermissionType>"
                  "<PermissionType Id=\"6\" Name=\"Users\"></PermissionType></PermissionTypes>"),
            reply("PermissionsGet", "<Permissions>" + permissions + "</Permissions>")};
        replies += more;
        if (!store->parseCombinedReplies(replies))
            qWarning("fixture replies did not parse");
    }

    template<class T>
    T *child(const char *name) const
    {
        T *found = store->findChild<T *>(QLatin1String(name));
        if (!found)
            qWarning("no widget %s", name);
        return found;
    }

    bool parse(QList<QByteArray> const &replies) { return store->parseCombinedReplies(replies); }

    // The item of the list whose text is given; null when none.
    QListWidgetItem *item(const char *list, QString const &text) const
    {
        const auto found = child<QListWidget>(list)->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
    QStringList texts(const char *list) const
    {
        QStringList result;
        QListWidget *widget = child<QListWidget>(list);
        for (int i = 0; i < widget->count(); ++i)
            result.append(widget->item(i)->text());
        return result;
    }
    // Makes the item current as a click would.
    void select(const char *list, QString const &text) const
    {
        child<QListWidget>(list)->setCurrentItem(item(list, text));
    }
    // Types into a line edit as a user would: every keystroke a textEdited.
    void type(const char *field, QString const &text, bool replace = true) const
    {
        QLineEdit *edit = child<QLineEdit>(field);
        edit->setFocus();
        if (replace) {
            edit->selectAll();
            if (text.isEmpty()) {
                QTest::keyClick(edit, Qt::Key_Backspace);
                return;
            }
        }
        QTest::keyClicks(edit, text);
    }
    QAction *action(const char *menuButton, QString const &text) const
    {
        for (QAction *a : child<QToolButton>(menuButton)->menu()->actions())
            if (a->text() == text)
                return a;
        qWarning("no action %s", qPrintable(text));
        return nullptr;
    }

    // Requests of a method whose resource matches, as received so far.
    QList<FakeRequest> requests(QByteArray const &method, QString const &pattern) const
    {
        QList<FakeRequest> result;
        const QRegularExpression re(QLatin1Char('^') + pattern + QLatin1Char('$'));
        for (FakeRequest const &r : f.service.requests())
            if (r.method == method && re.match(r.resource).hasMatch())
                result.append(r);
        return result;
    }
    static bool waitFor(std::function<bool()> const &condition, int ms = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition() && timer.elapsed() < ms)
            QTest::qWait(10);
        return condition();
    }
    // Waits for the count of matching requests to reach n, then a little
    // more to see that no further one comes.
    bool expect(QByteArray const &method, QString const &pattern, int n) const
    {
        waitFor([&] { return requests(method, pattern).size() >= n; });
        QTest::qWait(n == 0 ? 300 : 50);
        return requests(method, pattern).size() == n;
    }
};

// Saves a widget's picture under the tests' output folder.
inline void render(QWidget *widget, QString const &name)
{
    const QString folder = qEnvironmentVariable("QUORVANE_TEST_OUTPUT", QStringLiteral("test-output"));
    QDir().mkpath(folder);
    widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}
