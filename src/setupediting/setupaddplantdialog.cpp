/*
 * Adds a plant to the edited setup by a chain of requests in which the reply to one step starts
 * the next. addClicked() copies the inputs into a Chain, and m_chainList sends its requests and
 * takes the replies that networkReply() hands over. parseElement() then puts the records into the
 * shared lists of the settings dialog and calls the method for the next step. A new plant takes
 * four requests: POST the plant, POST the setup plant, PUT the plant type, PUT the name. An
 * existing plant takes one. After a break, resumeChain() compares the lists read again with the
 * chain and enters at the first step not yet done.
 */
#include "setupaddplantdialog.h"

#include "networkaccess.h"
#include "prompt.h"
#include "settingsdialog.h"
#include "setupchainprogress.h"
#include "setupchains.h"
#include "setupreplyframe.h"

#include <QAction>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSet>
#include <QProgressDialog>

#include <algorithm>

namespace {

// Leaves its tags open: each user appends the name and then the closing tags, so the two ends must
// be changed together.
QString const tipOpening = QStringLiteral(
    "<html><head/><body><p align=\"justify\"><span style=\" font-size:10pt; color:#7f7f7f;\">"
    "Leave blank for default name: ");

using SetupReplyFrame::currentId;
using SetupReplyFrame::fillCombo;

}

// The lists are members of the settings dialog, borrowed by address, so a record added or changed
// here is seen by its other users at once.
SetupAddPlantDialog::SetupAddPlantDialog(QWidget *parent, SettingsDialog *settingsDialog, Setup *setup)
    : QDialog(parent),
      m_settingsDialog(settingsDialog),
      m_setup(setup),
      m_setups(&settingsDialog->setups),
      m_authentication(settingsDialog->authentication),
      m_permissions(&settingsDialog->permissions),
      m_plantTypes(&settingsDialog->plantTypes),
      m_plants(&settingsDialog->plants),
      m_setupPlants(&settingsDialog->setupPlants),
      m_sender(new SetupRequestSender(settingsDialog->authentication))
{
    m_sender->setLedger(settingsDialog, &settingsDialog->writeLedger);
    // Creates the widgets, so it has to come before the lines below that style them, connect them
    // or pass them on.
    setupUi(this);
    m_descriptionLabel->setStyleSheet(QStringLiteral("color: gray; font-size: 10pt;"));
    m_progress = m_chainList.open(this, m_addPushButton, m_closePushButton, m_sender,
                                  {&SetupAddPlantDialog::addClicked, &SetupAddPlantDialog::progressCancelled,
                                   &SetupAddPlantDialog::networkReply, &SetupAddPlantDialog::sslErrors});
    // What each step's box says; what is left names the plant by its Id.
    m_chainList.setLists({{QStringLiteral("Plants"), QStringLiteral("SetupPlants")}, tr("plants"), setupParameter(),
                          [this](QByteArray const &body, quint64 departedAt, std::function<void(bool)> done) {
                              m_settingsDialog->readReply(body, departedAt, std::move(done));
                          },
                          [this](Chain &chain) { resumeChain(chain); }, {}});
    // Each row is tied to a kind and to the number that the sending method writes into chain.step.
    // A step that is added or moved needs its row changed too, or a break would be told with the
    // text of another step.
    m_chainList.setFailures({
        {Chain::NewPlant, 1, "Error adding plant", "Bad plant", "Nothing was added to the setup.",
         "The service may hold a new plant that is in no setup."},
        {Chain::NewPlant, 2, "Error adding setup plant", "Bad setup plant",
         "The plant [PLID %1] is on the service in no setup.",
         "The service may have added it to the setup all the same; it shows there when the setup is loaded again."},
        {Chain::NewPlant, 3, "Error configuring plant", "Bad plant",
         "The plant [PLID %1] is in the setup without its plant type and without a name.",
         "The service may have stored the plant type all the same."},
        {Chain::NewPlant, 4, "Error configuring setup plant", "Bad setup plant",
         "The plant [PLID %1] is in the setup without a name.", "The service may have stored the name all the same."},
        {Chain::ExistingPlant, 1, "Error adding setup plant", "Bad setup plant", "Nothing was added to the setup.",
         "The service may have added the plant to the setup all the same; it shows there when the setup is loaded "
         "again."},
    });
    connect(m_newPlantPushButton, &QPushButton::clicked, this, &SetupAddPlantDialog::newPlantClicked);
    connect(m_existingPlantPushButton, &QPushButton::clicked, this, &SetupAddPlantDialog::existingPlantClicked);

    // QComboBox::activated comes only from a choice of the user, not from filling the list or
    // setting the index in code. That is why the methods that fill a list call the matching slot
    // themselves.
    auto activated = QOverload<int>::of(&QComboBox::activated);
    connect(m_newPlantTypeComboBox, activated, this, &SetupAddPlantDialog::newPlantTypeActivated);
    // Serves as a heading in the menu: no slot is connected to it.
    m_sortByAction = new QAction(tr("Sort by"), this);
    m_sortByCommonNameAction = new QAction(tr("   Common name"), this);
    m_sortByCommonNameAction->setCheckable(true);
    // Must agree with the initial value of m_commonFirst, which is true.
    m_sortByCommonNameAction->setChecked(true);
    m_sortByScientificNameAction = new QAction(tr("   Scientific name"), this);
    m_sortByScientificNameAction->setCheckable(true);
    m_sortByScientificNameAction->setChecked(false);
    connect(m_sortByCommonNameAction, &QAction::triggered, this,
            &SetupAddPlantDialog::newPlantTypeSortByCommonNameActivated);
    connect(m_sortByScientificNameAction, &QAction::triggered, this,
            &SetupAddPlantDialog::newPlantTypeSortByScientificNameActivated);
    m_sortMenu.addAction(m_sortByAction);
    m_sortMenu.addAction(m_sortByCommonNameAction);
    m_sortMenu.addAction(m_sortByScientificNameAction);
    m_newPlantTypeSortAndFilterToolButton->setMenu(&m_sortMenu);

    // Other setups the user may write, read once.
    QString const object = QStringLiteral("Setup");
    QList<QPair<QString, int>> setups;
    for (int i = 0; i < m_setups->size(); ++i) {
        // The edited setup is left out, since a plant that is already in it cannot be added again.
        Setup *other = m_setups->setup(i);
        if (other && other != m_setup
            && (m_permissions->hasWriteAccessForAll(object) || m_permissions->hasWriteAccessForId(object, other->Id)))
            setups.append({other->Name, other->Id});
    }
    fillCombo(m_existingPlantSetupComboBox, setups);
    connect(m_existingPlantSetupComboBox, activated, this, &SetupAddPlantDialog::existingPlantSetupActivated);
    connect(m_existingPlantPlantComboBox, activated, this, &SetupAddPlantDialog::existingPlantPlantActivated);

    // Opens the page for a new plant. The plants of another setup are listed only once the other
    // page is opened.
    newPlantClicked();
}

SetupAddPlantDialog::~SetupAddPlantDialog()
{
    // Qt would drop these connections by itself only in the QObject destructor, when the members
    // of this class are already gone.
    disconnect(m_sender->manager(), nullptr, this, nullptr);
    // A step answered after the dialogs closed still reaches the store: the
    // setup's lists are read again, and a chain left short is told.
    QPointer<SettingsDialog> const store(m_settingsDialog);
    // The callback holds the guarded store pointer and not this, because it may run after the
    // dialog has been destroyed.
    m_chainList.release(store, [store](QByteArray const &body, quint64 departedAt, std::function<void(bool)> done) {
        if (store)
            store->readReply(body, departedAt, std::move(done));
    });
}

QString SetupAddPlantDialog::stream()
{
    return QString();
}

// End tags need no work: a record is handled at its start tag, or in the callback given to
// parseOwnedChild() once it has been read.
bool SetupAddPlantDialog::parseEndElement(QString, QXmlStreamAttributes)
{
    return true;
}

// Begins with an ampersand because it is appended to other query parameters: setup 12 gives
// "&setup_id=12". The /SetupPlants requests go without it, as their records carry the SetupId
// themselves.
QString SetupAddPlantDialog::setupParameter() const
{
    return QStringLiteral("&setup_id=") + QString::number(m_setup->Id);
}

// ---- pages ----

void SetupAddPlantDialog::fillPlantTypes(int currentPlantTypeId)
{
    // Each label is paired with the Id of its type, so a type can be found again after the labels
    // and their order have changed.
    bool const commonFirst = m_commonFirst;
    QList<QPair<QString, int>> labels;
    for (int i = 0; i < m_plantTypes->size(); ++i)
        if (PlantType *type = m_plantTypes->plantType(i))
            labels.append({commonFirst ? type->commonAndScientificName() : type->scientificAndCommonName(), type->Id});
    fillCombo(m_newPlantTypeComboBox, labels);
    // findData() gives -1 when no entry has the Id, as with the -1 passed by newPlantClicked().
    // The selection then stays as fillCombo() left it.
    int const position = m_newPlantTypeComboBox->findData(currentPlantTypeId);
    if (position >= 0)
        m_newPlantTypeComboBox->setCurrentIndex(position);
}

void SetupAddPlantDialog::newPlantClicked()
{
    m_addPushButton->setEnabled(false);
    m_descriptionLabel->setText(QStringLiteral("Add a new plant of a certain plant type to this setup."));
    m_stackedWidget->setCurrentWidget(m_newPlantWidget);
    fillPlantTypes(-1);
    newPlantTypeActivated();
    // Without a plant type there is nothing to add, and Add stays disabled.
    if (m_newPlantTypeComboBox->count() > 0)
        m_addPushButton->setEnabled(true);
}

void SetupAddPlantDialog::newPlantTypeActivated()
{
    // The label shows rich text, so a name containing "<" or "&" has to be escaped. The word PLID
    // stands without a number because the plant gets its Id only from the service.
    m_newPlantNameTipLabel->setText(tipOpening + m_newPlantTypeComboBox->currentText().toHtmlEscaped()
                                    + QStringLiteral(" [PLID]</span></p></body></html>"));
}

void SetupAddPlantDialog::sortBy(bool commonFirst)
{
    // A checkable action has toggled itself by now: the order shown is kept
    // apart.
    bool const wasCommonFirst = m_commonFirst;
    // Has to be set before fillPlantTypes() runs, which reads it to choose the labels.
    m_commonFirst = commonFirst;
    // Setting both actions keeps them exclusive, and checks an action again that was clicked while
    // already checked. setChecked() does not emit triggered(), so this does not call the slots
    // again.
    m_sortByCommonNameAction->setChecked(commonFirst);
    m_sortByScientificNameAction->setChecked(!commonFirst);
    // The same type stays current; an order already shown changes nothing.
    if (m_newPlantTypeComboBox->count() == 0 || wasCommonFirst == commonFirst)
        return;
    fillPlantTypes(currentId(m_newPlantTypeComboBox));
}

void SetupAddPlantDialog::newPlantTypeSortByCommonNameActivated()
{
    sortBy(true);
}

void SetupAddPlantDialog::newPlantTypeSortByScientificNameActivated()
{
    sortBy(false);
}

void SetupAddPlantDialog::existingPlantClicked()
{
    m_addPushButton->setEnabled(false);
    m_descriptionLabel->setText(QStringLiteral("Add an existing plant from another setup to this setup."));
    m_stackedWidget->setCurrentWidget(m_existingPlantWidget);
    existingPlantSetupActivated();
}

void SetupAddPlantDialog::existingPlantSetupActivated()
{
    m_addPushButton->setEnabled(false);
    // Cleared before the lookup, so that no plants of the previous setup remain when no setup is
    // found; Add is disabled by then as well.
    m_existingPlantPlantComboBox->clear();
    Setup *source = m_setups->setupWithId(currentId(m_existingPlantSetupComboBox));
    if (!source)
        return;
    QList<QPair<QString, int>> names;
    for (SetupPlant *setupPlant : m_setupPlants->setupPlantsWithSetupId(source->Id)) {
        Plant *plant = m_plants->plantWithId(setupPlant->PlantId);
        // A setup plant is listed only if both its plant and the type of that plant are in the
        // store. The entry carries the Id of the setup plant, not of the plant, and
        // existingPlantAdd() looks it up as such.
        if (plant && m_plantTypes->plantTypeWithId(plant->PlantTypeId))
            names.append({setupPlant->Name, setupPlant->Id});
    }
    fillCombo(m_existingPlantPlantComboBox, names);
    existingPlantPlantActivated();
    if (!names.isEmpty())
        m_addPushButton->setEnabled(true);
}

void SetupAddPlantDialog::existingPlantPlantActivated()
{
    // The default here is the name the plant has in the other setup, so no PLID is appended.
    m_existingPlantNameTipLabel->setText(tipOpening + m_existingPlantPlantComboBox->currentText().toHtmlEscaped()
                                         + QStringLiteral("</span></p></body></html>"));
}

// ---- chains ----

void SetupAddPlantDialog::addClicked()
{
    // Both buttons are off before anything is sent, so a second click cannot start another chain.
    // SetupChainProgress::endShown() enables them again.
    m_addPushButton->setEnabled(false);
    m_closePushButton->setEnabled(false);
    Chain chain;
    if (m_existingPlantPushButton->isChecked()) {
        chain.kind = Chain::ExistingPlant;
        chain.sourceSetupId = currentId(m_existingPlantSetupComboBox);
        chain.sourceSetupPlantId = currentId(m_existingPlantPlantComboBox);
        chain.name = m_existingPlantNameLineEdit->text();
    } else {
        chain.kind = Chain::NewPlant;
        chain.plantTypeId = currentId(m_newPlantTypeComboBox);
        chain.name = m_newPlantNameLineEdit->text();
    }
    // Added again after a break: goes on with the record the service holds.
    auto const &held = m_chainList.resumable();
    // A changed plant type does not prevent going on, because the type is only sent in step 3. If
    // the addition broke off with type 3 and type 5 is chosen now, the same plant gets type 5. For
    // an existing plant the source must be the same, or another plant would be meant.
    bool const sameSource = chain.kind == Chain::NewPlant
        || (held && held->sourceSetupPlantId == chain.sourceSetupPlantId);
    if (held && held->kind == chain.kind && held->name == chain.name && sameSource) {
        // A copy, since held is read-only here and the newly chosen type has to go into the chain.
        Chain again = *held;
        again.plantTypeId = chain.plantTypeId;
        Chain &retried = m_chainList.retry(again);
        // Nothing is added yet: the lists are read again first, and resumeChain() then decides
        // where to go on.
        progress(retried, QStringLiteral("Reading the setup's plants"), 1);
        return;
    }
    // From here on the chain returned by the list is used, because the local one ends with this
    // method while the replies come later.
    Chain &stored = m_chainList.start(chain);
    if (chain.kind == Chain::NewPlant) {
        progress(stored, QStringLiteral("Adding the plant"), 1);
        newPlantAdd(stored);
    } else {
        progress(stored, QStringLiteral("Adding the setup plant"), 1);
        existingPlantAdd(stored);
    }
}

void SetupAddPlantDialog::progress(Chain &chain, QString const &label, int value)
{
    // The maximum is one more than the number of requests, so the bar is not full while the last
    // one is under way: a new plant goes through 1 to 4 of 5, an existing one stands at 1 of 2.
    m_progress->step(chain.number, chain.kind == Chain::NewPlant ? 5 : 2, label, value);
}

void SetupAddPlantDialog::progressCancelled()
{
    // Only the progress display ends and the buttons come back. The request under way is not
    // stopped, and its reply still moves the chain on.
    m_progress->endShown();
}

void SetupAddPlantDialog::newPlantAdd(Chain &chain)
{
    // Taken anew for each attempt and before the POST leaves. resumeChain() subtracts these Ids
    // from the plants held later to find the one this request made.
    chain.heldBefore.clear();
    for (int i = 0; i < m_plants->size(); ++i)
        if (Plant const *plant = m_plants->plant(i))
            chain.heldBefore << plant->Id;
    // Set before sending, because parseElement() accepts a reply only for the kind and step the
    // chain stands at.
    chain.step = 1;
    // The body is the bare declaration without a record: the plant is made first, and its type
    // follows in step 3.
    m_chainList.send(chain, "POST", QStringLiteral("/Plants"), setupParameter(), SetupReplyFrame::declaration());
}

void SetupAddPlantDialog::newPlantAdded(Chain &chain, Plant *plant)
{
    // The plant is null when the record in the reply could not be read whole.
    if (!m_chainList.found(chain, plant, "Error adding plant", "Bad plant"))
        return;
    progress(chain, QStringLiteral("Adding the setup plant"), 2);
    // Kept from here on so that a retry goes on with this plant and does not make a second one.
    chain.recordId = plant->Id;
    SetupPlant setupPlant;
    setupPlant.Id = 0;
    setupPlant.SetupId = m_setup->Id;
    setupPlant.PlantId = plant->Id;
    chain.step = 2;
    m_chainList.send(chain, "POST", QStringLiteral("/SetupPlants"), QString(), SetupReplyFrame::listBody("SetupPlants", setupPlant));
}

void SetupAddPlantDialog::newPlantAddedAsSetupPlant(Chain &chain, SetupPlant *setupPlant)
{
    if (!m_chainList.found(chain, setupPlant, "Error adding setup plant", "Bad setup plant"))
        return;
    progress(chain, QStringLiteral("Configuring the plant"), 3);
    // Looked up before the request is built, as the type may no longer be in the store by the time
    // this step is reached.
    PlantType *type = m_plantTypes->plantTypeWithId(chain.plantTypeId);
    if (!m_chainList.found(chain, type, "Error configuring plant", "Unknown plant type"))
        return;
    Plant *plant = m_plants->plantWithId(setupPlant->PlantId);
    if (!m_chainList.found(chain, plant, "Error configuring plant", "Bad plant"))
        return;
    // The store takes the type when the service has stored it.
    Plant typed = *plant;
    typed.PlantTypeId = type->Id;
    chain.step = 3;
    m_chainList.send(chain, "PUT", QStringLiteral("/Plants"), setupParameter(), SetupReplyFrame::listBody("Plants", typed, true));
}

void SetupAddPlantDialog::newPlantConfiguredPlant(Chain &chain, Plant *plant)
{
    // A reply that names another plant than the one this chain made must not move the chain on.
    if (!m_chainList.found(chain, plant && plant->Id == chain.recordId, "Error configuring plant", "Bad plant"))
        return;
    // The service has confirmed the type, so the store may take it now. On a retry that enters
    // here the plant already has this type and nothing changes.
    plant->PlantTypeId = chain.plantTypeId;
    progress(chain, QStringLiteral("Configuring the setup plant"), 4);
    SetupPlant *setupPlant = m_setupPlants->setupPlantWithSetupIdAndPlantId(m_setup->Id, plant->Id);
    if (!m_chainList.found(chain, setupPlant, "Error configuring the setup plant", "Bad setup plant"))
        return;
    PlantType *type = m_plantTypes->plantTypeWithId(plant->PlantTypeId);
    if (!m_chainList.found(chain, type, "Error configuring the setup plant", "Bad plant type"))
        return;
    // The default is common-first whatever order the list shows. The store
    // takes the name when the service has stored it.
    SetupPlant named = *setupPlant;
    // With the name left blank, plant 57 gets the names of its type followed by " [PLID 57]". This
    // needs the Id and the type, which is why naming is the last step.
    named.Name = !chain.name.isEmpty() ? chain.name
                                       : type->commonAndScientificName() + QStringLiteral(" [PLID ")
                                             + QString::number(plant->Id) + QLatin1Char(']');
    // Only the Id is read from the reply to this PUT, so the name the store is to take must be
    // remembered here.
    chain.sentName = named.Name;
    chain.step = 4;
    m_chainList.send(chain, "PUT", QStringLiteral("/SetupPlants"), QString(),
         SetupReplyFrame::listBody("SetupPlants", named, true));
}

void SetupAddPlantDialog::newPlantConfiguredSetupPlant(Chain &chain, SetupPlant *setupPlant)
{
    m_chainList.succeed(chain, setupPlant, "Error configuring setup plant", "Bad setup plant", "Plant added",
                        "Successfully added the plant ");
}

// Tests the steps in the order in which they are sent, so the first one found undone is the one to
// enter. The lists must have been read again before, or a step the service did carry out would be
// repeated.
void SetupAddPlantDialog::resumeChain(Chain &chain)
{
    if (chain.kind == Chain::ExistingPlant) {
        resumeExistingPlant(chain);
        return;
    }
    if (chain.recordId < 0) {
        // The first step broke off: the plant it made, if any, is one that
        // came after it left and is in no setup. Only one that can be told
        // for sure is taken.
        QSet<int> const before(chain.heldBefore.cbegin(), chain.heldBefore.cend());
        // Covers the setup plants of all setups in the store, as a plant that is used in any of
        // them is not a leftover of this chain.
        QSet<int> inSetups;
        for (int i = 0; i < m_setupPlants->size(); ++i)
            if (SetupPlant const *setupPlant = m_setupPlants->setupPlant(i))
                inSetups.insert(setupPlant->PlantId);
        QList<int> made;
        for (int i = 0; i < m_plants->size(); ++i)
            if (Plant const *plant = m_plants->plant(i))
                if (!before.contains(plant->Id) && !inSetups.contains(plant->Id))
                    made << plant->Id;
        // If plants 4 and 5 were held before, and now 4, 5, 8 and 9 are, with 9 in some setup,
        // only 8 is left and it is taken. If 9 were in no setup either, the choice would be open
        // and the chain ends here.
        if (made.size() > 1) {
            QList<int> sorted = made;
            std::sort(sorted.begin(), sorted.end());
            QStringList ids;
            for (int id : sorted)
                ids << QStringLiteral("[PLID %1]").arg(id);
            m_chainList.fail(chain, QStringLiteral("Error adding plant"),
                             tr("The service holds several new plants that are in no setup (%1). Which of them the "
                                "addition that broke off made cannot be told, so none of them was added to the setup "
                                "and no other was made.")
                                 .arg(ids.join(QStringLiteral(", "))));
            return;
        }
        // Nothing is left over, so the chain starts again from step 1 with a fresh record of the
        // plants held.
        if (made.isEmpty()) {
            Prompt::information(this, tr("Adding again"),
                                tr("The service holds no new plant that is in no setup: the addition that broke off "
                                   "made none. A new plant is added."));
            progress(chain, QStringLiteral("Adding the plant"), 1);
            newPlantAdd(chain);
            return;
        }
        chain.recordId = made.first();
    }
    // Where the chain stands on the service, as the lists just read show it.
    SetupPlant *setupPlant = m_setupPlants->setupPlantWithSetupIdAndPlantId(m_setup->Id, chain.recordId);
    Plant *plant = m_plants->plantWithId(chain.recordId);
    if (!setupPlant) {
        // Not in the setup: the plant, which the service made, goes in.
        Plant held;
        // The Id is enough, because newPlantAdded() reads nothing else from the plant it is given.
        held.Id = chain.recordId;
        newPlantAdded(chain, plant ? plant : &held);
        return;
    }
    // Normally set when the POST reply is read. On this path no such reply comes, so the Id is
    // taken from the list.
    m_addedSetupPlantId = setupPlant->Id;
    if (!plant || plant->PlantTypeId != chain.plantTypeId) {
        newPlantAddedAsSetupPlant(chain, setupPlant);
        return;
    }
    // With no name typed, any name that is not empty counts as done; a typed name has to match
    // exactly.
    bool const named = chain.name.isEmpty() ? !setupPlant->Name.isEmpty() : setupPlant->Name == chain.name;
    if (!named) {
        newPlantConfiguredPlant(chain, plant);
        return;
    }
    // Everything is on the service already, so the chain ends as added without another request.
    m_chainList.succeed(chain, setupPlant, "Error configuring setup plant", "Bad setup plant", "Plant added",
                        "Successfully added the plant ");
}

void SetupAddPlantDialog::resumeExistingPlant(Chain &chain)
{
    // Taken by the service after all: the addition ends as added.
    SetupPlant *source = m_setupPlants->setupPlantWithId(chain.sourceSetupPlantId);
    // Compared by plant, since the setup plant in this setup has another Id than the one it was
    // copied from. Without the source there is no plant to compare, and existingPlantAdd() then
    // ends the chain with its message.
    SetupPlant *added = source ? m_setupPlants->setupPlantWithSetupIdAndPlantId(m_setup->Id, source->PlantId) : nullptr;
    if (added) {
        m_addedSetupPlantId = added->Id;
        existingPlantAddedAsSetupPlant(chain, added);
        return;
    }
    progress(chain, QStringLiteral("Adding the setup plant"), 1);
    existingPlantAdd(chain);
}

void SetupAddPlantDialog::existingPlantAdd(Chain &chain)
{
    Setup *source = m_setups->setupWithId(chain.sourceSetupId);
    if (!m_chainList.found(chain, source, "Error adding setup plant", "Problem finding the selected setup"))
        return;
    SetupPlant *sourcePlant = m_setupPlants->setupPlantWithId(chain.sourceSetupPlantId);
    // Besides existing, the setup plant must still belong to the chosen setup, as the lists may
    // have been read again since the choice was made.
    if (!m_chainList.found(chain, sourcePlant && sourcePlant->SetupId == source->Id, "Error adding setup plant",
                           "Problem finding the selected plant"))
        return;
    // Met on a first attempt: on a retry resumeExistingPlant() has already taken a plant found in
    // the setup as a success. The chain ends here before any request is sent.
    if (m_setupPlants->setupPlantWithSetupIdAndPlantId(m_setup->Id, sourcePlant->PlantId)) {
        Prompt::warning(this, QStringLiteral("Problem adding setup plant"),
                        QStringLiteral("The selected plant is already part of the setup. It cannot be added twice."));
        m_chainList.finish(chain);
        return;
    }
    SetupPlant setupPlant;
    setupPlant.Id = 0;
    setupPlant.SetupId = m_setup->Id;
    setupPlant.PlantId = sourcePlant->PlantId;
    // The name travels with the record, so unlike a new plant this one needs no further step to be
    // named.
    setupPlant.Name = chain.name.isEmpty() ? sourcePlant->Name : chain.name;
    chain.step = 1;
    m_chainList.send(chain, "POST", QStringLiteral("/SetupPlants"), QString(), SetupReplyFrame::listBody("SetupPlants", setupPlant));
}

void SetupAddPlantDialog::existingPlantAddedAsSetupPlant(Chain &chain, SetupPlant *setupPlant)
{
    m_chainList.succeed(chain, setupPlant, "Error adding setup plant", "Bad setup plant", "Plant added",
                        "Successfully added the plant ");
}

// ---- replies ----

void SetupAddPlantDialog::sslErrors(QNetworkReply *, QList<QSslError> const &errors)
{
    NetworkAccess::logSslErrors("SetupAddPlantDialog", errors);
}

void SetupAddPlantDialog::networkReply(SetupRequestSender::Reply const &reply)
{
    // The dialog may be gone by the time the callback runs, so it is reached through a guarded
    // pointer. hasStatus is copied because the reply is only a reference.
    QPointer<SetupAddPlantDialog> const self(this);
    m_chainList.reply(reply, "SetupAddPlantDialog", this, [self, answered = reply.hasStatus] {
        if (self && answered)
            emit self->replied();
    });
}

bool SetupAddPlantDialog::parseElement(QString name, QXmlStreamAttributes attributes)
{
    auto open = [this](char const *wrapper) { return onPath(QLatin1String(wrapper)); };
    Chain *chain = m_chainList.replyChain();
    auto at = [chain](Chain::Kind kind, int step) { return stepAt(chain, kind, step); };
    // An Error attribute other than 0 marks a record that the service sent back without storing
    // it.
    auto refused = [&attributes] { return SetupReplyFrame::intAttribute(attributes, QLatin1String("Error")) != 0; };
    auto id = [&attributes] { return SetupReplyFrame::intAttribute(attributes, QLatin1String("Id")); };

    if (m_chainList.frameElement(name, attributes, "SetupAddPlantDialog"))
        return true;
    // A record sent back with a refusal is not stored: the step broke off.
    if (refused() && ((name == QLatin1String("Plant") && open("PlantsPost"))
                      || (name == QLatin1String("SetupPlant") && open("SetupPlantsPost")))) {
        // Skips the content of the refused record, so that it does not get into the store.
        passOver(name);
        m_chainList.refused();
        return true;
    }

    // A record is read in the steps of a large answer's read (one may be
    // as large as a list); the chain goes on once it is read.
    if (name == QLatin1String("Plant") && open("PlantsPost")) {
        parseOwnedChild(std::make_unique<Plant>(), name, [this](std::unique_ptr<Plant> parsed, bool whole) {
            // A record that was cut short is not added, and the null passed on lets found() stop
            // the chain. A whole one goes into the store even if no chain is waiting for it.
            Plant *stored = whole ? m_plants->add(*parsed) : nullptr;
            // Asked for again and not captured, since reading may end after parseElement() has
            // returned and the chain may have changed by then.
            Chain *chain = m_chainList.replyChain();
            if (stepAt(chain, Chain::NewPlant, 1))
                newPlantAdded(*chain, stored);
        });
    } else if (name == QLatin1String("Plant") && open("PlantsPut")) {
        // A late reply, for a chain that is no longer at this step, changes nothing in the store.
        if (!at(Chain::NewPlant, 3))
            return true;
        if (refused())
            m_chainList.refused();
        else
            newPlantConfiguredPlant(*chain, m_plants->plantWithId(id()));
    } else if (name == QLatin1String("SetupPlant") && open("SetupPlantsPost")) {
        parseOwnedChild(std::make_unique<SetupPlant>(), name, [this](std::unique_ptr<SetupPlant> parsed, bool whole) {
            SetupPlant *stored = whole ? m_setupPlants->add(*parsed) : nullptr;
            Chain *chain = m_chainList.replyChain();
            // The same element answers step 2 of a new plant and step 1 of an existing one; the
            // kind of the chain decides which method goes on.
            bool const answers = stepAt(chain, Chain::NewPlant, 2) || stepAt(chain, Chain::ExistingPlant, 1);
            // Stored before the chain goes on, so the caller can find the setup plant even if a
            // later step breaks off.
            if (stored && answers)
                m_addedSetupPlantId = stored->Id;
            if (stepAt(chain, Chain::NewPlant, 2))
                newPlantAddedAsSetupPlant(*chain, stored);
            else if (stepAt(chain, Chain::ExistingPlant, 1))
                existingPlantAddedAsSetupPlant(*chain, stored);
        });
    } else if (name == QLatin1String("SetupPlant") && open("SetupPlantsPut")) {
        if (!at(Chain::NewPlant, 4))
            return true;
        if (refused()) {
            m_chainList.refused();
            return true;
        }
        SetupPlant *setupPlant = m_setupPlants->setupPlantWithId(id());
        // The name is taken only if the record belongs to the plant of this chain and to the
        // edited setup. Otherwise null is passed on, and the reply does not count as a success.
        if (setupPlant && setupPlant->PlantId == chain->recordId && setupPlant->SetupId == m_setup->Id)
            setupPlant->Name = chain->sentName;
        else
            setupPlant = nullptr;
        newPlantConfiguredSetupPlant(*chain, setupPlant);
    }
    return true;
}
