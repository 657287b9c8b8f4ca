#pragma once

#include "xmllist.h"

class User : public Xml
{
public:
    User() = default;
    User(int id, QString const &username) : Id(id), Username(username) {}

    bool operator==(User const &other) const;
    bool operator!=(User const &other) const { return !(*this == other); }

    QString stream() override;
    // Also takes the short attribute names of condensed replies, which win
    // over the long ones; Password is never read.
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;

    int Id = 0;
    QString Username;
    QString FirstName;
    QString LastName;
    QString Email;
    bool Admin = false;
    bool Hidden = false;
    bool Analytics = true;
    QString Password;
};

class Users : public XmlList<Users, User>
{
public:
    static constexpr const char *listElement = "Users";
    static constexpr const char *recordElement = "User";
    static constexpr XmlListMatch match = XmlListMatch::KeyThenId;
    static constexpr bool flatRecords = true;
    static QString keyOf(User const &record) { return record.Username; }

    User *addParsed(QXmlStreamAttributes const &attributes);

    using XmlList::add;
    User *add(int id, QString const &username)
    {
        return addWith(id, username, [&] { return User(id, username); });
    }

    User *userWithUsername(QString const &username) { return withKey(username); }
    // The logged-in user, by its Id once the log-in name has found it: an
    // own rename not yet acknowledged leaves the log-in record's name behind,
    // and the user must not vanish meanwhile. The Id serves only that name
    // and the user's own; a log-in under another name finds its user anew.
    User *loggedIn(QString const &username)
    {
        User *byId = m_loggedInId >= 0 ? userWithId(m_loggedInId) : nullptr;
        if (byId && (byId->Username == username || m_loggedInName == username))
            return byId;
        User *byName = userWithUsername(username);
        m_loggedInId = byName ? byName->Id : -1;
        m_loggedInName = byName ? username : QString();
        return byName;
    }
    User *userWithId(int id) { return withId(id); }
    User *user(int position) { return item(position); }
    QStringList usernames() const { return keys(); }

    bool operator==(Users const &other) const { return sameByKey(other); }
    bool operator!=(Users const &other) const { return !sameByKey(other); }

private:
    int m_loggedInId = -1;
    QString m_loggedInName;
};
