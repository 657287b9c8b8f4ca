#pragma once

#include "setuprequestsender.h"

#include <QSet>
#include <QString>

#include <functional>

class QObject;
class SettingsDialog;

// How the setup dialog tells the ending of a DELETE, also once the dialog
// has closed: one rule for every record it removes.
namespace SetupRemoval {

// Confirmed: the acknowledgement names the record without an Error.
// Refused: an Error element, an acknowledgement with Error not 0, or a 4xx.
// Unknown: anything else (no answer, cut, 5xx without Error, no
// acknowledgement), so the service may or may not have removed it.
using Ending = SetupRequestSender::RemovalEnding;

// "DELETE SetupPlants 40", the key of the request; parseKey is false for
// any other key.
QString key(QString const &resource, int id);
bool parseKey(QString const &key, QString *resource, int *id);
// The key of the record's PUTs, which wait while its removal is out.
QString putKey(QString const &resource, int id);

// A reply the sender has judged already (Reply::judged) is not read again.
Ending judge(SetupRequestSender::Reply const &reply, QString const &resource, int id);
// judge() for a reply of any size: below 1 MiB judged at once, `done`
// called before it returns (null then); a larger one is read in slices by
// the object returned, a child of `context`, and `done` follows. Deleting
// it or the context ends the read and `done` is never called.
QObject *readEnding(SetupRequestSender::Reply const &reply, QString const &resource, int id, QObject *context,
                    std::function<void(Ending)> done);

// The Ids a GET of the resource lists; false when the reply is no whole
// answer, so it tells nothing about what the service holds.
bool heldIds(SetupRequestSender::Reply const &reply, QString const &resource, QSet<int> *ids);
// The same for a reply of any size: below 1 MiB read at once and `done`
// called before it returns (null then); a larger one is read in slices
// between the window's events by the object returned, a child of
// `context`, and `done` follows its last slice. Deleting the object or
// the context ends the read and `done` is never called.
using HeldIdsDone = std::function<void(bool whole, QSet<int> const &ids)>;
QObject *readHeldIds(SetupRequestSender::Reply const &reply, QString const &resource, QObject *context,
                     HeldIdsDone done);

// Takes the record out of the store's list of the resource.
void removeFromStore(SettingsDialog *store, QString const &resource, int id);

}
