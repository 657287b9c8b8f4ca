/*
 * Holds the integrations as owning pointers in one list, which parsing fills and lookups, removals
 * and sorting work on. parseElement() picks a kind from the Type attribute, has a new object of
 * that kind read the element and appends it once it is whole; stream() writes the list back in
 * list order. Neither ids nor names are kept unique here, so a lookup gives the first match while
 * remove() takes out every match.
 */
#include "integrations.h"

#include "integrationkinds.h"
#include "xmllist.h"
#include "xmlvalue.h"

#include <algorithm>
#include <memory>

Integrations::~Integrations()
{
    clear();
}

void Integrations::clear()
{
    // takeLast() takes the pointer off the list before the object is deleted, so the list holds no
    // dangling pointer in between.
    while (!integrationList.isEmpty())
        delete integrationList.takeLast();
}

Integration *Integrations::integration(int position)
{
    return position >= 0 && position < integrationList.size() ? integrationList.at(position) : nullptr;
}

Integration *Integrations::integrationWithId(int id)
{
    for (Integration *integration : qAsConst(integrationList))
        if (integration->Id == id)
            return integration;
    return nullptr;
}

Integration *Integrations::integrationWithName(QString const &name)
{
    const int i = index(name);
    return i >= 0 ? integrationList.at(i) : nullptr;
}

// Can exceed 1, since parsing appends an integration without looking for a namesake.
int Integrations::count(QString const &name) const
{
    return int(std::count_if(integrationList.cbegin(), integrationList.cend(),
                             [&name](Integration const *i) { return i->Name == name; }));
}

int Integrations::index(QString const &name) const
{
    for (int i = 0; i < integrationList.size(); ++i)
        if (integrationList.at(i)->Name == name)
            return i;
    return -1;
}

bool Integrations::exists(int id) const
{
    return std::any_of(integrationList.cbegin(), integrationList.cend(),
                       [id](Integration const *i) { return i->Id == id; });
}

bool Integrations::exists(QString const &name) const
{
    return index(name) >= 0;
}

QStringList Integrations::names() const
{
    QStringList result;
    result.reserve(integrationList.size());
    for (Integration const *integration : integrationList)
        result.append(integration->Name);
    return result;
}

void Integrations::remove(int id)
{
    // Runs from the end because takeAt() moves the later entries down by one: going forward, the
    // second of two neighbours with the same id would be skipped.
    for (int i = integrationList.size() - 1; i >= 0; --i)
        if (integrationList.at(i)->Id == id)
            delete integrationList.takeAt(i);
}

void Integrations::remove(QString const &name)
{
    for (int i = integrationList.size() - 1; i >= 0; --i)
        if (integrationList.at(i)->Name == name)
            delete integrationList.takeAt(i);
}

QList<Integration *> Integrations::sorted(SortOrder order)
{
    // Copies the pointers and not the integrations: integrationList keeps its own order, and the
    // objects in the result still belong to it.
    QList<Integration *> result = integrationList;
    // Turns a comparison of integrations into one of pointers, so that each order below has just
    // its key to state.
    auto sortBy = [&result](auto less) {
        std::stable_sort(result.begin(), result.end(),
                         [&less](Integration const *a, Integration const *b) { return less(*a, *b); });
    };
    switch (order) {
    case Ascending:
        sortBy([](Integration const &a, Integration const &b) {
            return XmlListOrder::identifierAscending(a.Name, b.Name);
        });
        break;
    case Descending:
        sortBy([](Integration const &a, Integration const &b) {
            return XmlListOrder::identifierDescending(a.Name, b.Name);
        });
        break;
    case LastTriggered:
        sortBy([](Integration const &a, Integration const &b) {
            return XmlListOrder::newestFirst(a.LastTriggered, b.LastTriggered);
        });
        break;
    }
    return result;
}

QString Integrations::stream()
{
    QString text = QStringLiteral("<Integrations>\n");
    for (Integration *integration : qAsConst(integrationList))
        text += integration->streamIndented(QStringLiteral("  "));
    return text + QStringLiteral("</Integrations>\n");
}

bool Integrations::parseElement(QString name, QXmlStreamAttributes attributes)
{
    // Other elements, the enclosing Integrations among them, add nothing to the list.
    if (name != QLatin1String("Integration"))
        return true;
    IntegrationKindInfo const *kind = integrationKindInfo(XmlValue::toInt(attributes.value(QLatin1String("Type"))));
    // The whole element is read by a record in every case, so its children
    // never reach the list; an unknown kind is passed over with them.
    if (!kind) {
        passOver(name);
        return true;
    }
    // Read straight from this reader (no copy and no reader per record), in
    // the steps of a stepped read; an element that breaks off is not taken
    // for an integration.
    parseOwnedChild(std::unique_ptr<Integration>(kind->create()), name,
                    [this](std::unique_ptr<Integration> integration, bool whole) {
                        // release() hands the object to the list. Without it the unique_ptr
                        // deletes the object at the end of the callback, which is what happens to
                        // one that is not whole.
                        if (whole)
                            integrationList.append(integration.release());
                    });
    return true;
}
