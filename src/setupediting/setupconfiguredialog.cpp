/*
 * Sets up the window in which one setup's devices, plants, sensor network and models are shown and
 * edited, and winds it down while writes may still be going out. It works through pointers into
 * the settings dialog's lists, so there is no second copy to keep in step. Field signals lead to
 * slots of this class, and replies come back through the handler given to its sender. The three
 * add dialogs have senders of their own, so leaving has to ask four senders: either their requests
 * finish, or what was not sent is put back and dropped.
 */
#include "setupconfiguredialog.h"

#include "leavewait.h"
#include "settingsdialog.h"
#include "setupadddevicedialog.h"
#include "setupaddmodeldialog.h"
#include "setupaddplantdialog.h"
#include "setuprequestsender.h"
#include "setuptreeindex.h"

#include <QAction>
#include <QCloseEvent>
#include <QScopedValueRollback>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTreeWidgetItem>

// The member pointers refer to fields of the settings dialog, which therefore has to outlive every
// use of them. The tree index receives this dialog before setupUi() has made the widgets, so its
// constructor must not touch them. `setup` may be null; the date limits below are then left alone.
SetupConfigureDialog::SetupConfigureDialog(SettingsDialog *settingsDialog, Setup *setup)
    : QDialog(settingsDialog),
      m_settingsDialog(settingsDialog),
      m_setup(setup),
      m_authentication(settingsDialog->authentication),
      m_permissions(&settingsDialog->permissions),
      m_devices(&settingsDialog->devices),
      m_deviceTypes(&settingsDialog->deviceTypes),
      m_deviceCategories(&settingsDialog->deviceCategories),
      m_combinedDeviceChannels(&settingsDialog->combinedDeviceChannels),
      m_deviceTransformations(&settingsDialog->deviceTransformations),
      m_deviceTransformationTypes(&settingsDialog->deviceTransformationTypes),
      m_models(&settingsDialog->models),
      m_plants(&settingsDialog->plants),
      m_plantTypes(&settingsDialog->plantTypes),
      m_setupDevices(&settingsDialog->setupDevices),
      m_setupPlants(&settingsDialog->setupPlants),
      m_setupPlantDevices(&settingsDialog->setupPlantDevices),
      m_setupGateways(&settingsDialog->setupGateways),
      m_setupGatewaySensors(&settingsDialog->setupGatewaySensors),
      m_setupNodes(&settingsDialog->setupNodes),
      m_setupSensors(&settingsDialog->setupSensors),
      m_setupModels(&settingsDialog->setupModels),
      m_sender(new SetupRequestSender(settingsDialog->authentication)),
      m_treeIndex(std::make_unique<SetupConfigureTreeIndex>(this))
{
    // The ledger belongs to the settings dialog, not to this window. It is set before any field or
    // button is connected, so no edit can reach the sender without it.
    m_sender->setLedger(settingsDialog, &settingsDialog->writeLedger);
    setupUi(this);
    // The add dialogs are children of this one, so Qt deletes them only after the body of this
    // destructor has run.
    m_setupAddDeviceDialog = new SetupAddDeviceDialog(this, settingsDialog, setup);
    m_setupAddDeviceDialog->hide();
    m_setupAddPlantDialog = new SetupAddPlantDialog(this, settingsDialog, setup);
    m_setupAddPlantDialog->hide();
    m_setupAddModelDialog = new SetupAddModelDialog(this, settingsDialog, setup);
    m_setupAddModelDialog->hide();
    connect(m_setupAddDeviceDialog, &SetupAddDeviceDialog::replied, this, &SetupConfigureDialog::addDialogReplied);
    connect(m_setupAddPlantDialog, &SetupAddPlantDialog::replied, this, &SetupConfigureDialog::addDialogReplied);
    connect(m_setupAddModelDialog, &SetupAddModelDialog::replied, this, &SetupConfigureDialog::addDialogReplied);
    m_setupModelChanged = false;

    // This is a plain callback, not a Qt connection: Qt does not remove it when the dialog goes,
    // and the disconnect in the destructor does not reach it. That is why the sender has to be
    // released there.
    m_sender->setHandler([this](SetupRequestSender::Reply const &reply) { networkReply(reply); });
    connect(m_sender->manager(), &QNetworkAccessManager::sslErrors, this, &SetupConfigureDialog::sslErrors);
    m_addToolButton->setEnabled(false);
    connect(m_addToolButton, &QToolButton::clicked, this, &SetupConfigureDialog::addToolButtonClicked);
    m_removeToolButton->setEnabled(false);
    connect(m_removeToolButton, &QToolButton::clicked, this, &SetupConfigureDialog::removeToolButtonClicked);
    // Connected before the tree has items, so the slot already runs for the setCurrentItem() calls
    // below, at moments when the later top-level items are not made yet.
    connect(m_treeWidget, &QTreeWidget::currentItemChanged, this, &SetupConfigureDialog::treeWidgetCurrentItemChanged);

    using Dialog = SetupConfigureDialog;
    // In Qt 5 valueChanged is overloaded for double and QString; without this choice the connects
    // below would be ambiguous.
    auto spin = QOverload<double>::of(&QDoubleSpinBox::valueChanged);
    // textChanged and valueChanged are also emitted when code fills a field, not just when the
    // user types. Loading another item into the editors therefore reaches these slots too.
    connect(m_deviceNameLineEdit, &QLineEdit::textChanged, this, &Dialog::deviceNameTextChanged);
    connect(m_deviceSerialNumberLineEdit, &QLineEdit::textChanged, this, &Dialog::deviceSerialNumberTextChanged);
    connect(m_deviceDescriptionTextEdit, &QTextEdit::textChanged, this, &Dialog::deviceDescriptionTextChanged);
    connect(m_deviceLocationLatitudeSpinBox, spin, this, &Dialog::setupDeviceLocationLatitudeValueChanged);
    connect(m_deviceLocationLongitudeSpinBox, spin, this, &Dialog::setupDeviceLocationLongitudeValueChanged);
    connect(m_deviceLocationAltitudeLineEdit, &QLineEdit::textChanged, this, &Dialog::setupDeviceLocationAltitudeTextChanged);
    connect(m_plantNameLineEdit, &QLineEdit::textChanged, this, &Dialog::setupPlantNameTextChanged);
    // activated comes only from a choice by the user, so selecting a type from code does not count
    // as an edit. The same goes for clicked on the check boxes below, which setChecked() does not
    // emit.
    connect(m_plantTypeComboBox, QOverload<int>::of(&QComboBox::activated), this, &Dialog::setupPlantTypeActivated);
    connect(m_plantLocationLatitudeSpinBox, spin, this, &Dialog::setupPlantLocationLatitudeValueChanged);
    connect(m_plantLocationLongitudeSpinBox, spin, this, &Dialog::setupPlantLocationLongitudeValueChanged);
    connect(m_plantLocationAltitudeLineEdit, &QLineEdit::textChanged, this, &Dialog::setupPlantLocationAltitudeTextChanged);
    connect(m_plantHeightLineEdit, &QLineEdit::textChanged, this, &Dialog::setupPlantHeightTextChanged);
    connect(m_plantLengthLineEdit, &QLineEdit::textChanged, this, &Dialog::setupPlantLengthTextChanged);
    connect(m_modelNameLineEdit, &QLineEdit::textChanged, this, &Dialog::setupModelNameTextChanged);
    connect(m_modelDescriptionTextEdit, &QTextEdit::textChanged, this, &Dialog::setupModelDescriptionTextChanged);
    connect(m_modelStartAtCheckBox, &QCheckBox::clicked, this, &Dialog::setupModelStartAtClicked);
    // Also emitted when a new minimum or maximum forces the value to move, so the limits set at
    // the end of this constructor can already call it.
    connect(m_modelStartDateTimeEdit, &QDateTimeEdit::dateTimeChanged, this, &Dialog::setupModelStartAtDateTimeChanged);
    connect(m_modelStopAtCheckBox, &QCheckBox::clicked, this, &Dialog::setupModelStopAtClicked);
    connect(m_modelStopDateTimeEdit, &QDateTimeEdit::dateTimeChanged, this, &Dialog::setupModelStopAtDateTimeChanged);
    connect(m_modelSimulationCheckBox, &QCheckBox::clicked, this, &Dialog::setupModelSimulationClicked);
    connect(m_modelCalibrationCheckBox, &QCheckBox::clicked, this, &Dialog::setupModelCalibrationClicked);

    m_devicesTreeWidgetItem = new QTreeWidgetItem(QStringList(QStringLiteral("Devices")));
    // The tree takes ownership of the item; the member is just a way to find it again.
    m_treeWidget->addTopLevelItem(m_devicesTreeWidgetItem);
    m_treeWidget->setCurrentItem(m_devicesTreeWidgetItem);
    m_deviceChannelsRow = 0;
    deviceChannelsInit();
    m_deviceTransformationsRow = 0;
    deviceTransformationsInit();
    deviceDetachedInit();

    m_plantsTreeWidgetItem = new QTreeWidgetItem(QStringList(QStringLiteral("Plants")));
    m_treeWidget->addTopLevelItem(m_plantsTreeWidgetItem);
    m_treeWidget->setCurrentItem(m_plantsTreeWidgetItem);
    m_plantTypeAlsoInLabel->hide();
    m_plantLocationAlsoInLabel->hide();
    m_plantHeightAlsoInLabel->hide();
    m_plantLengthAlsoInLabel->hide();

    // Nothing is connected to this action: it serves as the heading of the two choices under it.
    m_plantTypeSortByAction = new QAction(tr("Sort by"), this);
    m_plantTypeSortByCommonNameAction = new QAction(tr("   Common name"), this);
    m_plantTypeSortByCommonNameAction->setCheckable(true);
    // Common name is the order at the start. No action group ties the two checkable actions
    // together here, so Qt does not uncheck one when the other is triggered; that is left to their
    // slots.
    m_plantTypeSortByCommonNameAction->setChecked(true);
    m_plantTypeSortByScientificNameAction = new QAction(tr("   Scientific name"), this);
    m_plantTypeSortByScientificNameAction->setCheckable(true);
    m_plantTypeSortByScientificNameAction->setChecked(false);
    m_plantTypeSortMenu.addAction(m_plantTypeSortByAction);
    m_plantTypeSortMenu.addAction(m_plantTypeSortByCommonNameAction);
    m_plantTypeSortMenu.addAction(m_plantTypeSortByScientificNameAction);
    m_plantTypeSortAndFilterToolButton->setMenu(&m_plantTypeSortMenu);
    connect(m_plantTypeSortByCommonNameAction, &QAction::triggered, this,
            &SetupConfigureDialog::plantTypeSortByCommonNameActivated);
    connect(m_plantTypeSortByScientificNameAction, &QAction::triggered, this,
            &SetupConfigureDialog::plantTypeSortByScientificNameActivated);

    m_sensorNetworkTreeWidgetItem = new QTreeWidgetItem(QStringList(QStringLiteral("Sensor Network")));
    m_treeWidget->addTopLevelItem(m_sensorNetworkTreeWidgetItem);
    m_treeWidget->setCurrentItem(m_sensorNetworkTreeWidgetItem);
    m_modelsTreeWidgetItem = new QTreeWidgetItem(QStringList(QStringLiteral("Models")));
    m_treeWidget->addTopLevelItem(m_modelsTreeWidgetItem);
    m_treeWidget->setCurrentItem(m_modelsTreeWidgetItem);

    if (m_setup) {
        m_modelStartDateTimeEdit->setMinimumDateTime(m_setup->StartDateTime);
        m_modelStopDateTimeEdit->setMinimumDateTime(m_setup->StartDateTime);
        // A setup without a valid stop is limited to the moment this window is built, and the
        // limit does not move on while it is open. For example, with a start on 1 March, no stop
        // and the window built on 10 March at 12:00, both model times can be picked from 1 March
        // to 10 March 12:00.
        QDateTime const maximum = m_setup->StopDateTime.isValid() ? m_setup->StopDateTime : QDateTime::currentDateTime();
        m_modelStartDateTimeEdit->setMaximumDateTime(maximum);
        m_modelStopDateTimeEdit->setMaximumDateTime(maximum);
    }

    treeWidgetUpdate();

    m_deviceWidget->hide();
    m_plantWidget->hide();
    m_modelWidget->hide();
    resize(1024, 600);
    // The sizes act as shares: the two equal values split the width in half, whatever it is.
    m_splitter->setSizes({500, 500});
    // The calls above left the selection moving from one top-level item to the next. This one
    // comes after the editors are hidden, so the slot's reaction to Devices decides what the
    // window opens with.
    m_treeWidget->setCurrentItem(m_devicesTreeWidgetItem);
}

SetupConfigureDialog::~SetupConfigureDialog()
{
    // Requests already sent still go out; their replies are no longer parsed.
    disconnect(m_sender->manager(), nullptr, this, nullptr);
    // Stays ahead of release(), in the order SetupChains::release() also keeps for its hand-over;
    // after release() this dialog no longer uses the sender.
    endingsHandOver();
    m_sender->release();
    // The tree's items go before the lists they are looked up in.
    disconnect(m_treeWidget, nullptr, this, nullptr);
    // Clearing changes the current item, which would call the slot in a half-destroyed dialog if
    // the tree were still connected. The top-level item pointers dangle from here on.
    m_treeWidget->clear();
}

QList<SetupRequestSender *> SetupConfigureDialog::requestSenders() const
{
    // The senders remain with their dialogs; the list just borrows them and must not outlive this
    // window.
    return {m_sender, m_setupAddDeviceDialog->requestSender(), m_setupAddPlantDialog->requestSender(),
            m_setupAddModelDialog->requestSender()};
}

void SetupConfigureDialog::writesLeave()
{
    // A second call while the wait below is still running returns at once, and a window that is
    // not shown has no wait at all.
    if (m_writesLeaving || !isVisible())
        return;
    // Resets the flag on both ways out, the early return included.
    QScopedValueRollback<bool> const leaving(m_writesLeaving, true);
    QList<SetupRequestSender *> const senders = requestSenders();
    // Asks the senders anew at each call, so the wait sees requests finish.
    auto underWay = [&] {
        for (SetupRequestSender const *sender : senders)
            if (sender->underWay())
                return true;
        return false;
    };
    // Labels are gathered in sender order without repeats: if two senders both report the same
    // line, it is listed once.
    auto unsaved = [&] {
        QStringList lines;
        for (SetupRequestSender const *sender : senders)
            for (QString const &line : sender->underWayLabels())
                if (!lines.contains(line))
                    lines << line;
        return lines;
    };
    // True means there is nothing to give up, so the put-backs stay untouched.
    if (LeaveWait::run(this, underWay, unsaved))
        return;
    // Left without them: the store goes back to what the service was last
    // known to hold, and nothing of them is sent again.
    for (QString const &key : m_sender->unsentKeys()) {
        // take() removes the entry, so a put-back runs at most once. A key without one yields an
        // empty function, which is skipped, yet its unsaved mark is still removed.
        if (std::function<void()> const putBack = m_putBacks.take(key))
            putBack();
        m_unsavedKeys.remove(key);
    }
    // The put-backs above cover this window's own sender; for the add dialogs, unsent requests are
    // simply dropped. This follows the loop because that loop needs the unsent keys.
    for (SetupRequestSender *sender : senders)
        sender->dropUnsent();
    // Comes last, once the given-up keys have left m_unsavedKeys.
    unsavedMarkersUpdate();
}
