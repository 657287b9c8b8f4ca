/*
 * Puts a SettingsDialog on screen with canned replies in place of a server, so tests can drive the
 * device and data mapping pages through their widgets. The Page constructor builds the replies,
 * parses them in one go and shows the dialog, but the page stays closed until open() clicks its
 * button. The remaining methods find widgets by object name in that one dialog, which the Page
 * owns.
 */
#pragma once

#include "servicepagesfixture.h"
#include "settingspage.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>

// The Particle devices and data mapping pages over fixture replies: the
// logged-in user "tester" (Id 1), the permission types "ParticleDevices"
// (Id 7) and "DataMappings" (Id 8), and the lists given.
namespace DevicePages {

using namespace ServicePages;

// A permission of user 1 on a type, all objects (scope 0) or one id.
inline QByteArray permission(int id, int typeId, int scope, QByteArray const &flags)
{
    // The flags are pasted in unchanged, so the caller passes ready attributes such as
    // ReadAccess="1", not rights letters.
    return "<Permission Id=\"" + QByteArray::number(id) + "\" UserId=\"1\" PermissionTypeId=\"" + QByteArray::number(typeId)
        + "\" ScopeId=\"" + QByteArray::number(scope) + "\" " + flags + "></Permission>";
}

inline const QByteArray allFlags = "ReadAccess=\"1\" WriteAccess=\"1\" AddAccess=\"1\" RemoveAccess=\"1\"";
inline QByteArray allPermissions() { return permission(90, 7, 0, allFlags) + permission(91, 8, 0, allFlags); }

struct Page
{
    // Declared before store, so it is destroyed after the dialog that was made from it.
    StoreFixture f;
    std::unique_ptr<SettingsDialog> store;
    QByteArray pageButton;

    Page(const char *pageButtonName, QByteArray const &particleDevices, QByteArray const &dataMappings,
         QByteArray const &permissionElements = allPermissions(), QList<QByteArray> const &more = {})
        : pageButton(pageButtonName)
    {
        store = f.store(false);
        QList<QByteArray> replies{
            reply("UsersGet", "<Users><User Id=\"1\" Username=\"tester\"></User></Users>"),
            reply("PermissionTypesGet", "<PermissionTypes><PermissionType Id=\"7\" Name=\"ParticleDevices\">"
                                        "</PermissionType><PermissionType Id=\"8\" Name=\"DataMappings\">"
                                        "</PermissionType></PermissionTypes>"),
            reply("PermissionsGet", "<Permissions>" + permissionElements + "</Permissions>"),
            reply("ParticleDevicesGet", "<ParticleDevices>" + particleDevices + "</ParticleDevices>"),
            reply("DataMappingsGet", "<DataMappings>" + dataMappings + "</DataMappings>")};
        // Extra replies go last, after the users, permission types and permissions that decide the
        // rights of the logged-in user.
        replies += more;
        // A failed parse only warns and does not fail the test, so look for this message first
        // when widgets turn out empty.
        if (!store->parseCombinedReplies(replies))
            qWarning("fixture replies did not parse");
        store->resize(1000, 800);
        store->show();
    }
    // Opens the page, once the test's service is set up.
    void open() { button(pageButton.constData())->click(); }
    template<class T>
    T *get(const char *name) { return child<T>(store.get(), name); }
    QToolButton *button(const char *name) { return get<QToolButton>(name); }
    QLineEdit *edit(const char *name) { return get<QLineEdit>(name); }
    QStringList texts(const char *list)
    {
        QStringList result;
        QListWidget *l = get<QListWidget>(list);
        for (int row = 0; row < l->count(); ++row)
            result.append(l->item(row)->text());
        return result;
    }
    void select(const char *list, QString const &text)
    {
        QListWidget *l = get<QListWidget>(list);
        const auto found = l->findItems(text, Qt::MatchExactly);
        // QVERIFY2 returns from this helper, not from the test: a missing text is recorded as a
        // failure, but the caller's next lines still run.
        QVERIFY2(!found.isEmpty(), qPrintable(text));
        l->setCurrentItem(found.first());
    }
    // Types the text into the field as a user would, after emptying it.
    void type(const char *field, QString const &text)
    {
        QLineEdit *e = edit(field);
        e->selectAll();
        // Delete on the selected text empties the field in one edit; on an empty field it does
        // nothing, and the typed letters follow either way.
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    }
    QAction *menuEntry(const char *sortButton, QString const &text)
    {
        for (QAction *action : button(sortButton)->menu()->actions())
            if (action->text() == text)
                return action;
        qWarning("no menu entry %s", qPrintable(text));
        return nullptr;
    }
    bool parse(QList<QByteArray> const &replies) { return store->parseCombinedReplies(replies); }
};

}
