#pragma once

#include "integration.h"

#include <QList>
#include <QStringList>

// The organisation's integrations, each an object of the kind class its
// Type names. The list owns them; lookups hand out pointers that stay valid
// until the integration is removed or the list cleared.
class Integrations : public Xml
{
public:
    enum SortOrder { Ascending = 0, Descending = 1, LastTriggered = 2 };

    Integrations() = default;
    Integrations(Integrations const &) = delete;
    Integrations &operator=(Integrations const &) = delete;
    ~Integrations() override;

    void clear();

    Integration *integration(int position);
    Integration *integrationWithId(int id);
    Integration *integrationWithName(QString const &name);
    int count(QString const &name) const;
    int index(QString const &name) const;
    bool exists(int id) const;
    bool exists(QString const &name) const;
    QStringList names() const;
    void remove(int id);
    void remove(QString const &name);
    // Equal keys keep their list order; integrations never run come last in
    // the LastTriggered order; another value gives the list order.
    QList<Integration *> sorted(SortOrder order);

    QString stream() override;
    // Never empties the list: the owner clears it before a full reply.
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;

    QList<Integration *> integrationList;
};
