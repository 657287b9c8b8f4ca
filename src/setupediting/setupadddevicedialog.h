#pragma once

#include "setupchains.h"
#include "setuprequestsender.h"
#include "xml.h"

#include "ui_setupadddevicedialog.h"

#include <QDialog>
#include <map>
#include <memory>
#include <QList>
#include <QSslError>
#include <QString>

class Authentication;
class Device;
class DeviceCategories;
class DeviceTransformations;
class DeviceTypes;
class Devices;
class Permissions;
class QNetworkReply;
class QProgressDialog;
class SetupChainProgress;
class SettingsDialog;
class Setup;
class SetupDevice;
class SetupDevices;
class Setups;

// Adds one device to the edited setup: a new device of a type, a new
// combined device of a category, or a device of another setup duplicated or
// linked. Each way is a chain of requests, one in flight at a time; the reply
// to one step starts the next. Close accepts.
class SetupAddDeviceDialog : public QDialog, private Xml, private Ui::SetupAddDeviceDialog
{
    Q_OBJECT

public:
    SetupAddDeviceDialog(QWidget *parent, SettingsDialog *settingsDialog, Setup *setup);
    ~SetupAddDeviceDialog() override;
    // Outlives the dialog until its requests are done.
    SetupRequestSender *requestSender() const { return m_sender; }

    // The setup device the last chain stored, -1 after clearAdded(): the
    // caller selects that one, whatever other replies appended meanwhile.
    int addedSetupDeviceId() const { return m_addedSetupDeviceId; }
    void clearAdded() { m_addedSetupDeviceId = -1; }

    // One addition: what it was asked to do (taken when Add was pressed) and
    // how far it got. Its replies come back to it, whatever is checked then.
    struct Chain
    {
        enum Kind { NewDevice, NewCombinedDevice, ExistingDevice };
        Kind kind = NewDevice;
        int number = 0;
        int step = 1;  // the request in flight, counted from 1
        int deviceTypeId = -1;
        int categoryId = -1;
        QString name;  // as typed; empty asks for the default
        int copyType = 0;
        int sourceSetupId = -1;
        int sourceSetupDeviceId = -1;
        int recordId = -1;  // the device the service stored for the chain
        QString sentName;   // the name the naming step sent
        int sourceDeviceId = -1;  // the device of the source setup device
        // The Ids of the records of the kind the first step makes (devices;
        // the setup's devices for an existing device) that the store held
        // when it left: a record beyond them may be the one it made.
        QList<int> heldBefore;
    };

Q_SIGNALS:
    // A reply of an addition was handled: the store's lists may hold more,
    // also after the dialog was closed.
    void replied();

private Q_SLOTS:
    void addClicked();
    void progressCancelled();
    void newDeviceClicked();
    void newDeviceCategoryActivated();
    void newDeviceTypeActivated();
    void newCombinedDeviceClicked();
    void newCombinedDeviceCategoryActivated();
    void existingDeviceClicked();
    void existingDeviceCopyTypeActivated();
    void existingDeviceSetupActivated();
    void existingDeviceCategoryActivated();
    void existingDeviceDeviceActivated();
    void sslErrors(QNetworkReply *reply, QList<QSslError> const &errors);

private:
    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    bool parseEndElement(QString name, QXmlStreamAttributes attributes) override;
    void networkReply(SetupRequestSender::Reply const &reply);

    // The steps of the three chains.
    void newDeviceAdd(Chain &chain);
    void addAsSetupDevice(Chain &chain, Device *device, char const *failTitle);
    void newDeviceAdded(Chain &chain, Device *device);
    void newDeviceAddedAsSetupDevice(Chain &chain, SetupDevice *setupDevice);
    void newDeviceConfiguredDevice(Chain &chain, Device *device);
    void nameSetupDevice(Chain &chain, SetupDevice *setupDevice, QString const &kindName, int deviceId, int step);
    void newDeviceConfiguredSetupDevice(Chain &chain, SetupDevice *setupDevice);
    void newCombinedDeviceAdd(Chain &chain);
    void newCombinedDeviceAdded(Chain &chain, Device *device);
    void newCombinedDeviceAddedAsSetupDevice(Chain &chain, SetupDevice *setupDevice);
    void newCombinedDeviceConfiguredSetupDevice(Chain &chain, SetupDevice *setupDevice);
    // A retry after a break, once the setup's lists are read again.
    void resumeChain(Chain &chain);
    void resumeExistingDevice(Chain &chain);
    // The devices of the chain's kind that came after its first step left
    // and are in no setup: the one it made, if the service made it.
    QList<int> devicesMadeBy(Chain const &chain);
    void existingDeviceAdd(Chain &chain);
    void existingDeviceAddedAsSetupDevice(Chain &chain, SetupDevice *setupDevice);

    void progress(Chain &chain, QString const &label, int value);
    // A critical box, then the chain is over.
    void fail(Chain &chain, QString const &title, QString const &text);
    // The chain is over (done, failed or unreadable reply).
    void finish(Chain &chain);
    // The Device element read into the store, then `then` with what was
    // stored (null for one cut off).
    void storeDevice(std::function<void(Device *stored)> then = {});
    QString setupParameter() const;
    void setTip(QLabel *label, QString const &name, bool withDeviceId);

    SettingsDialog *m_settingsDialog;
    Setup *m_setup;
    Setups *m_setups;
    Authentication *m_authentication;
    Permissions *m_permissions;
    DeviceCategories *m_deviceCategories;
    DeviceTypes *m_deviceTypes;
    Devices *m_devices;
    DeviceTransformations *m_deviceTransformations;
    SetupDevices *m_setupDevices;
    std::unique_ptr<SetupChainProgress> m_progress;
    SetupRequestSender *m_sender;

    SetupChains<Chain> m_chainList{this};
    int m_addedSetupDeviceId = -1;
};
