/*
 * Keeps the dashboard list in step with the dashboards' lifetimes and with the XML read into it.
 * An entry comes in through add, which ties the dashboard's destroyed signal to forget; remove and
 * clear cut that tie and leave the dashboard itself alive. parseElement uses the Id to choose
 * between passing an element over, reading it into a held dashboard and building a new one.
 */
#include "dashboards.h"

#include "dashboard.h"
#include "xmlvalue.h"

#include <QPointer>

Dashboards::Dashboards(DashboardItems *pool)
    : pool(pool)
{
}

Dashboards::~Dashboards()
{
    clear();
}

void Dashboards::clear()
{
    while (!dashboards.isEmpty())
        QObject::disconnect(dashboards.takeLast(), nullptr, &m_guard, nullptr);
}

void Dashboards::deleteAll()
{
    // The pointer leaves the list before the delete, so the destroyed signal finds no entry to
    // remove.
    while (!dashboards.isEmpty())
        delete dashboards.takeLast();
}

Dashboard *Dashboards::add(int id)
{
    if (Dashboard *present = dashboardWithId(id))
        return present;
    auto *dashboard = new Dashboard(pool, id, nullptr);
    dashboards.append(dashboard);
    QObject::connect(dashboard, &QObject::destroyed, &m_guard, [this](QObject *object) { forget(object); });
    return dashboard;
}

void Dashboards::forget(QObject *object)
{
    // The signal comes from QObject's destructor, when the Dashboard part is already gone: compare
    // addresses only, never read Id here.
    for (int i = dashboards.count() - 1; i >= 0; --i)
        if (static_cast<QObject *>(dashboards.at(i)) == object)
            dashboards.removeAt(i);
}

bool Dashboards::exists(int id) const
{
    for (Dashboard *dashboard : dashboards)
        if (dashboard->Id == id)
            return true;
    return false;
}

Dashboard *Dashboards::dashboardWithId(int id)
{
    for (Dashboard *dashboard : qAsConst(dashboards))
        if (dashboard->Id == id)
            return dashboard;
    return nullptr;
}

void Dashboards::remove(int id)
{
    for (int i = 0; i < dashboards.count(); ++i) {
        if (dashboards.at(i)->Id == id) {
            QObject::disconnect(dashboards.takeAt(i), nullptr, &m_guard, nullptr);
            return;
        }
    }
}

Dashboard *Dashboards::dashboard(int i)
{
    return i >= 0 && i < dashboards.count() ? dashboards.at(i) : nullptr;
}

QList<Dashboard *> Dashboards::dashboardsWithSetupId(int setupId)
{
    QList<Dashboard *> result;
    for (Dashboard *dashboard : qAsConst(dashboards))
        if (dashboard->SetupId == setupId)
            result.append(dashboard);
    return result;
}

QString Dashboards::stream()
{
    QString text = QStringLiteral("<Dashboards>\n");
    for (Dashboard *dashboard : qAsConst(dashboards))
        text += dashboard->streamIndented(QStringLiteral("  "));
    text += QStringLiteral("</Dashboards>\n");
    return text;
}

bool Dashboards::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name != QLatin1String("Dashboard"))
        return true;
    int id = 0;
    XmlValue::read(attributes, "Id", id);
    // Must be asked before add, after which the Id always exists. An Id in kept that is not in the
    // list yet is still read as new.
    const bool held = exists(id);
    if (held && kept.contains(id)) {
        passOver(name);
        return true;
    }
    Dashboard *dashboard = add(id);
    // A held one keeps what it has when its element breaks off: it reads a
    // copy of the element.
    if (held) {
        dashboard->parse(extract(name));
        return true;
    }
    // A new one is read in the steps of a stepped read (one dashboard may
    // be as large as a list); one whose element breaks off would be listed
    // with no name, setup or rows.
    QPointer<Dashboard> fresh = dashboard;
    // The QPointer turns null if the dashboard is deleted before its reading ends, which prevents
    // a second delete.
    parseChild(*dashboard, name, [fresh](bool whole) {
        if (!whole && fresh)
            delete fresh.data();
    });
    return true;
}
