/*
 * Edits one DeviceTransformation in place. The constructor fills the header fields, gathers the
 * channels and transformation outputs that can serve as inputs, opens the page of the
 * transformation's kind and takes the other pages out of the stack. InputCandidates gives an input
 * a position, device channels first and outputs after them; the combo boxes are filled in the same
 * order, so a combo index is a position in the list it was filled from. The channelIndex() and
 * setChannel() helpers turn stored references into positions and back, and the header slots write
 * edits straight into the object.
 */
#include "devicetransformationdialog.h"

#include "numberfield.h"

#include "channel.h"
#include "device.h"
#include "devicetransformation.h"
#include "devicetransformationchannelselection.h"
#include "devicetransformations.h"
#include "devicetransformationtypes.h"
#include "devicetype.h"
#include "networkaccess.h"
#include "settingsdialog.h"
#include "unit.h"

#include <QIcon>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>

// Input candidates

void InputCandidates::appendDeviceChannel(InputCandidate candidate)
{
    // Device channels come first: a later one moves every output position.
    m_deviceChannels.append(std::move(candidate));
    // With no outputs listed, nothing moves and indexing the new entry is enough. It is appended
    // before this, since index() tells channels from outputs by the size of m_deviceChannels.
    if (m_transformationChannels.isEmpty()) {
        index(m_deviceChannels.size() - 1, m_deviceChannels.constLast());
        return;
    }
    // Both maps are built again because the outputs moved: with two channels and one output at
    // position 2, a third channel takes position 2 and the output goes to 3.
    m_byOutput.clear();
    m_byChannel.clear();
    for (int i = 0; i < m_deviceChannels.size(); ++i)
        index(i, m_deviceChannels.at(i));
    for (int i = 0; i < m_transformationChannels.size(); ++i)
        index(m_deviceChannels.size() + i, m_transformationChannels.at(i));
}

void InputCandidates::appendTransformationChannel(InputCandidate candidate)
{
    m_transformationChannels.append(std::move(candidate));
    // An output goes to the very end, so the positions already indexed hold.
    index(size() - 1, m_transformationChannels.constLast());
}

void InputCandidates::index(int position, InputCandidate const &candidate)
{
    // The position alone tells the kind. A channel id can belong to several devices of one type,
    // so its positions are kept as a list, in order.
    if (position < m_deviceChannels.size()) {
        m_byChannel[candidate.channelId].append(position);
    } else {
        const QPair<int, int> key(candidate.transformationId, candidate.transformationChannelId);
        // For an output listed twice the first position wins; insert() alone would leave the last
        // one.
        if (!m_byOutput.contains(key))
            m_byOutput.insert(key, position);
    }
}

InputCandidate const *InputCandidates::at(int position) const
{
    // Null for a position outside the list, such as the -1 of indexOf() or the extra row that
    // showInputGone() adds; callers rely on this to write nothing. The pointer reaches into the
    // list, so don't keep it across an append.
    if (position < 0 || position >= size())
        return nullptr;
    if (position < m_deviceChannels.size())
        return &m_deviceChannels.at(position);
    // With three device channels, position 5 is the output at index 2.
    return &m_transformationChannels.at(position - m_deviceChannels.size());
}

// The order here has to be that of at(): a combo box filled with these labels hands its row back
// as a position.
QStringList InputCandidates::labels() const
{
    QStringList result;
    result.reserve(size());
    for (InputCandidate const &c : m_deviceChannels)
        result.append(c.label);
    for (InputCandidate const &c : m_transformationChannels)
        result.append(c.label);
    return result;
}

int InputCandidates::indexOf(int channelType, int deviceId, int channelId, int transformationId,
                             int transformationChannelId) const
{
    // Type 0 is a device channel and type 1 a transformation output; for another type, or no
    // match, the result is -1.
    if (channelType == 0) {
        auto found = m_byChannel.constFind(channelId);
        if (found == m_byChannel.constEnd() || found->isEmpty())
            return -1;
        for (int position : *found)
            if (m_deviceChannels.at(position).deviceId == deviceId)
                return position;
        // The channel is known but not under this device, so its first position stands in. With
        // channel 7 listed for devices 3 and 4, a stored device 4 finds the second entry, while a
        // stored device 9 gets the first.
        return found->first();
    }
    if (channelType == 1)
        return m_byOutput.value(qMakePair(transformationId, transformationChannelId), -1);
    return -1;
}

// The result keeps the order of the candidates but counts its own positions. An index found in it
// has to be looked up in it, not in the full list.
InputCandidates InputCandidates::convertibleTo(QString const &unitText) const
{
    Unit target;
    target.setText(unitText);
    // Many candidates share a unit text: parse each text once.
    QHash<QString, bool> converts;
    auto keeps = [&](QString const &text) {
        auto found = converts.constFind(text);
        if (found != converts.constEnd())
            return *found;
        Unit unit;
        // A text that can't be parsed counts as not convertible and is remembered as such, so its
        // candidates drop out.
        const bool ok = unit.setText(text) && unit.canConvertTo(target);
        converts.insert(text, ok);
        return ok;
    };
    InputCandidates result;
    for (InputCandidate const &c : m_deviceChannels)
        if (keeps(c.unit))
            result.appendDeviceChannel(c);
    for (InputCandidate const &c : m_transformationChannels)
        if (keeps(c.unit))
            result.appendTransformationChannel(c);
    return result;
}

namespace {

QString labelUnit(QString const &unit)
{
    // A candidate without a unit reads "Flow (-)" instead of ending in empty brackets. Patterns
    // given to pickIndex() are matched against this full label.
    return unit.isEmpty() ? QStringLiteral("-") : unit;
}

QString candidateLabel(QString const &name, QString const &unit)
{
    return name + QStringLiteral(" (") + labelUnit(unit) + QStringLiteral(")");
}

} // namespace

// Frame

DeviceTransformationDialog::DeviceTransformationDialog(QWidget *parent, SettingsDialog *settingsDialog,
                                                       DeviceTransformation *deviceTransformation)
    : QDialog(parent)
    , settingsDialog(settingsDialog)
    , deviceTransformation(deviceTransformation)
{
    // The dialog owns the manager and deletes it in the destructor.
    networkAccessManager = NetworkAccess::create(nullptr);
    setupUi(this);

    okPixmap = QIcon(QStringLiteral(":/Quorvane/icons/16x16/Ok.png")).pixmap(16, 16, QIcon::Normal, QIcon::Off);
    notOkPixmap = QIcon(QStringLiteral(":/Quorvane/icons/16x16/NotOk.png")).pixmap(16, 16, QIcon::Normal, QIcon::Off);

    connect(networkAccessManager, &QNetworkAccessManager::finished, this, &DeviceTransformationDialog::networkReply);
    connect(networkAccessManager, &QNetworkAccessManager::sslErrors, this, &DeviceTransformationDialog::sslErrors);

    // One start gives one call, 500 ms later; a start while the timer is running begins the wait
    // again.
    equationTimer.setSingleShot(true);
    equationTimer.setInterval(500);
    connect(&equationTimer, &QTimer::timeout, this, &DeviceTransformationDialog::equationEquationTextEdited);

    // Without a transformation the kind is -1, which the range checks below treat as no page.
    const int kindId = deviceTransformation ? deviceTransformation->DeviceTransformationTypeId : -1;
    DeviceTransformationType *type =
        settingsDialog ? settingsDialog->deviceTransformationTypes.deviceTransformationTypeWithId(kindId) : nullptr;
    if (deviceTransformation && type) {
        m_typeLineEdit->setText(type->Name);
        // With a single output, the name field stands for the output's name, otherwise for the
        // transformation's own. nameTextEdited() makes the same choice and the two have to agree,
        // or an edit would land in a name that is not shown.
        if (type->NumChannels == 1) {
            if (DeviceTransformationChannel *channel = deviceTransformation->channel(0)) {
                m_nameLineEdit->setText(channel->Name);
                m_unitLineEdit->setText(channel->Unit);
            }
        } else {
            m_nameLineEdit->setText(deviceTransformation->Name);
            m_unitLineEdit->setText(QString());
        }
        // The style and the text are set before sizeHint() is asked, since the font size and the
        // wording decide the height that is then fixed for label and scroll area.
        m_descriptionLabel->setStyleSheet(QStringLiteral("color: gray; font-size: 10px;"));
        m_descriptionLabel->setText(type->Description);
        const int h = m_descriptionLabel->sizeHint().height();
        for (QWidget *w : {static_cast<QWidget *>(m_descriptionLabel), static_cast<QWidget *>(m_descriptionScrollArea)}) {
            w->setMinimumHeight(h);
            w->setMaximumHeight(h);
            w->resize(w->width(), h);
        }
    }

    if (deviceTransformation) {
        // The type id is also the index of the page in the stack, so the pages have to stand in
        // the order of the ids.
        if (kindId >= 0 && kindId < m_transformationStackedWidget->count())
            m_transformationStackedWidget->setCurrentIndex(kindId);
        // An invalid QDateTime means that no limit is set: the box is unchecked and the
        // placeholder takes the place of the date editor.
        auto header = [](QCheckBox *box, QDateTimeEdit *edit, QLineEdit *placeholder, QDateTime const &value) {
            box->setChecked(value.isValid());
            if (value.isValid())
                edit->setDateTime(value);
            edit->setVisible(value.isValid());
            placeholder->setVisible(!value.isValid());
        };
        header(m_startAtCheckBox, m_startDateTimeEdit, m_startDateTimeLineEdit, deviceTransformation->StartDateTime);
        header(m_stopAtCheckBox, m_stopDateTimeEdit, m_stopDateTimeLineEdit, deviceTransformation->StopDateTime);
        m_hiddenCheckBox->setChecked(deviceTransformation->Hidden);
        m_minimumQueueIntervalLineEdit->setText(QString::number(deviceTransformation->MinimumQueueInterval));
    }

    // Connected after the header is filled: setDateTime() emits dateTimeChanged for changes made
    // in code too, and with the slots connected earlier, opening the dialog would write into the
    // transformation.
    connect(m_okPushButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelPushButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_nameLineEdit, &QLineEdit::textEdited, this, &DeviceTransformationDialog::nameTextEdited);
    connect(m_startAtCheckBox, &QCheckBox::clicked, this, &DeviceTransformationDialog::startAtCheckBoxClicked);
    connect(m_startDateTimeEdit, &QDateTimeEdit::dateTimeChanged, this, &DeviceTransformationDialog::startDateTimeChanged);
    connect(m_stopAtCheckBox, &QCheckBox::clicked, this, &DeviceTransformationDialog::stopAtCheckBoxClicked);
    connect(m_stopDateTimeEdit, &QDateTimeEdit::dateTimeChanged, this, &DeviceTransformationDialog::stopDateTimeChanged);
    connect(m_hiddenCheckBox, &QCheckBox::clicked, this, &DeviceTransformationDialog::hiddenCheckBoxClicked);
    connect(m_minimumQueueIntervalLineEdit, &QLineEdit::textEdited, this,
            &DeviceTransformationDialog::minimumQueueIntervalTextEdited);

    // This comes before openPage(): the helpers that open an input search inputLists, and in an
    // empty list a stored input would look removed.
    buildInputCandidates();

    const QStringList modelOne = {QStringLiteral("Objective"), QStringLiteral("NumEvaluations"), QStringLiteral("Tau1"),
                                  QStringLiteral("Tau2"), QStringLiteral("PulseTime"), QStringLiteral("TempSlope"),
                                  QStringLiteral("InitialTemp")};
    const QStringList modelTwo = {QStringLiteral("Objective"), QStringLiteral("NumEvaluations"), QStringLiteral("MaxTemp"),
                                  QStringLiteral("MaxTime"), QStringLiteral("D"), QStringLiteral("R"),
                                  QStringLiteral("TempSlope"), QStringLiteral("InitialTemp")};
    // Builds the full channel name list of a pulse model: two common names, then the parts once
    // per temperature. The seven parts of modelOne with two temperatures give 2 + 2 * 7 = 16
    // names, from "ModelID" to "T2InitialTemp". pulseModel() compares in order, so the order of
    // the parts matters.
    auto names = [](QStringList const &parts, int temperatures) {
        QStringList result = {QStringLiteral("ModelID"), QStringLiteral("PrePulseDuration")};
        for (int t = 1; t <= temperatures; ++t)
            for (QString const &part : parts)
                result.append(QStringLiteral("T%1").arg(t) + part);
        return result;
    };
    pulseModelNames1 = names(modelOne, 2);
    pulseModelNames2 = names(modelOne, 3);
    pulseModelNames3 = names(modelTwo, 2);
    pulseModelNames4 = names(modelTwo, 3);

    if (deviceTransformation)
        openPage(kindId);

    // Only the edited kind's page stays; a kind outside the table keeps none.
    QList<QWidget *> others;
    // The pages are collected first and removed afterwards, because a removal shifts the indexes
    // this loop runs over and can change the current page.
    for (int i = 0; i < m_transformationStackedWidget->count(); ++i) {
        QWidget *page = m_transformationStackedWidget->widget(i);
        // 20 is the last index of the table in openPage(). A kind added there needs this bound
        // raised as well, or its page is opened and then taken out.
        if (page != m_transformationStackedWidget->currentWidget() || !deviceTransformation || kindId < 0 ||
            kindId > 20)
            others.append(page);
    }
    for (QWidget *page : others) {
        // removeWidget() doesn't delete the page; it stays a child of the stack, so pointers to
        // its controls remain valid.
        m_transformationStackedWidget->removeWidget(page);
        page->hide();
    }
    if (m_transformationStackedWidget->count() == 0)
        m_transformationStackedWidget->hide();
    resize(width(), 100);
}

DeviceTransformationDialog::~DeviceTransformationDialog()
{
    // A reply read under way stops while its parser is still whole.
    delete replyRead;
    // A check still running goes with the manager, and must not reach a
    // half-destroyed editor.
    disconnect(networkAccessManager, nullptr, this, nullptr);
    delete networkAccessManager;
}

void DeviceTransformationDialog::openPage(int kindId)
{
    using Open = void (DeviceTransformationDialog::*)();
    // The index in this table is the type id, so the order is fixed: id 3 opens the equation page,
    // and an entry put in between would shift the kinds after it.
    static const Open openings[] = {
        &DeviceTransformationDialog::averageGuiInit,
        &DeviceTransformationDialog::movingAverageGuiInit,
        &DeviceTransformationDialog::devudureGuiInit,
        &DeviceTransformationDialog::equationGuiInit,
        &DeviceTransformationDialog::sumGuiInit,
        &DeviceTransformationDialog::cumulateGuiInit,
        &DeviceTransformationDialog::minimumGuiInit,
        &DeviceTransformationDialog::maximumGuiInit,
        &DeviceTransformationDialog::integrateGuiInit,
        &DeviceTransformationDialog::removeGuiInit,
        &DeviceTransformationDialog::combineGuiInit,
        &DeviceTransformationDialog::hrmGuiInit,
        &DeviceTransformationDialog::diameterCorrectionGuiInit,
        &DeviceTransformationDialog::diameterStatisticsGuiInit,
        &DeviceTransformationDialog::filterGuiInit,
        &DeviceTransformationDialog::tendrixGuiInit,
        &DeviceTransformationDialog::timeShiftGuiInit,
        &DeviceTransformationDialog::diameterStatisticsPlusGuiInit,
        &DeviceTransformationDialog::pulseCompressionGuiInit,
        &DeviceTransformationDialog::pulseDecompressionGuiInit,
        &DeviceTransformationDialog::tendrixDigitalGuiInit,
    };
    // An id outside the table opens nothing; a negative one has to be caught before it is used as
    // an index.
    if (kindId >= 0 && kindId < int(sizeof(openings) / sizeof(openings[0])))
        (this->*openings[kindId])();
}

// Fills inputLists in two steps: first the channels of the device itself, or the members' channels
// and outputs for a combined device, then the outputs of the device's other transformations up to
// the place of the edited one.
void DeviceTransformationDialog::buildInputCandidates()
{
    if (!settingsDialog || !deviceTransformation)
        return;
    Device *device = settingsDialog->devices.deviceWithId(deviceTransformation->DeviceId);
    // For other device types the list stays empty; not even outputs of transformations are
    // offered.
    if (!device || (device->Type != 0 && device->Type != 1))
        return;

    // Type 0 reads the channels of its own device type. Type 1 goes through its combined channels,
    // which point to channels or outputs of member devices.
    if (device->Type == 0) {
        for (Channel *channel : settingsDialog->channels.channelsWithDeviceTypeId(device->DeviceTypeId)) {
            if (!channel)
                continue;
            InputCandidate c;
            c.deviceId = device->Id;
            c.label = candidateLabel(channel->Name, channel->Unit);
            c.unit = channel->Unit;
            c.channelId = channel->Id;
            inputLists.appendDeviceChannel(c);
        }
    } else {
        // One scan of the store per collection, not per combined channel.
        QHash<int, QHash<int, Channel *>> channelsByType;
        for (Channel &channel : settingsDialog->channels.items)
            if (!channelsByType[channel.DeviceTypeId].contains(channel.Id))
                channelsByType[channel.DeviceTypeId].insert(channel.Id, &channel);
        QHash<int, DeviceTransformation *> transformationsById;
        for (DeviceTransformation *t : qAsConst(settingsDialog->deviceTransformations.deviceTransformations))
            if (t && !transformationsById.contains(t->Id))
                transformationsById.insert(t->Id, t);
        // Outputs wait here until the loop has listed the device channels. Mixed appends would
        // come out in the same order, but each device channel after an output would rebuild the
        // whole index.
        QList<InputCandidate> outputs;
        for (CombinedDeviceChannel *k :
             settingsDialog->combinedDeviceChannels.combinedDeviceChannelsWithDevicesIdSorted(device->Id)) {
            if (!k || sourceLeaving(QStringLiteral("CombinedDeviceChannels"), k->Id))
                continue;
            Device *member = settingsDialog->devices.deviceWithId(k->DeviceId);
            if (!member)
                continue;
            InputCandidate c;
            // The candidate carries the member's id, not that of the combined device. With two
            // members of one type, the channel id is the same for both, and this is what indexOf()
            // tells them apart by.
            c.deviceId = member->Id;
            if (k->ChannelType == 0) {
                // value() gives an empty hash or a null pointer for a missing key, so an unknown
                // type and an unknown channel both end in the skip below.
                Channel *channel = channelsByType.value(member->DeviceTypeId).value(k->DeviceChannelId);
                if (!channel)
                    continue;
                // The label takes the name given in the combined device, while the unit comes from
                // the channel behind it.
                c.label = candidateLabel(k->Name, channel->Unit);
                c.unit = channel->Unit;
                c.channelId = channel->Id;
                inputLists.appendDeviceChannel(c);
            } else if (k->ChannelType == 1) {
                DeviceTransformation *t = transformationsById.value(k->DeviceTransformationId);
                if (t && sourceLeaving(QStringLiteral("DeviceTransformations"), t->Id))
                    continue;
                // A transformation that isn't found ends in the same skip as an output that isn't.
                DeviceTransformationChannel *output = t ? t->channelWithId(k->DeviceTransformationChannelId) : nullptr;
                if (!output)
                    continue;
                c.label = candidateLabel(k->Name, output->Unit);
                c.unit = output->Unit;
                c.transformationId = output->DeviceTransformationId;
                c.transformationChannelId = output->DeviceTransformationChannelId;
                outputs.append(c);
            }
        }
        for (InputCandidate const &c : qAsConst(outputs))
            inputLists.appendTransformationChannel(c);
    }

    for (DeviceTransformation *t :
         settingsDialog->deviceTransformations.deviceTransformationsWithDeviceIdSorted(device->Id)) {
        if (!t || t->Id == deviceTransformation->Id)
            continue;
        // Stopping here relies on the list being in ascending SortOrder. With the edited
        // transformation at 3, the outputs of those at 1, 2 and another 3 are offered, and the
        // first one at 4 ends the loop.
        if (t->SortOrder > deviceTransformation->SortOrder)
            break;
        if (sourceLeaving(QStringLiteral("DeviceTransformations"), t->Id))
            continue;
        const int n = t->channelCount();
        for (int position = 0; position < n; ++position) {
            DeviceTransformationChannel *output = t->channel(position);
            if (!output)
                continue;
            InputCandidate c;
            c.deviceId = device->Id;
            c.unit = output->Unit;
            // A single output goes by its own name; with several, the transformation's name comes
            // first, as in "Stats - Min (mm)", so that equal output names of different
            // transformations can be told apart.
            c.label = n == 1 ? candidateLabel(output->Name, output->Unit)
                             : t->Name + QStringLiteral(" - ") + candidateLabel(output->Name, output->Unit);
            c.transformationId = output->DeviceTransformationId;
            c.transformationChannelId = output->DeviceTransformationChannelId;
            inputLists.appendTransformationChannel(c);
        }
    }
}

bool DeviceTransformationDialog::sourceLeaving(QString const &collection, int id) const
{
    // One whose removal is out is offered nowhere, as its own row takes no
    // edit meanwhile.
    return settingsDialog->writeLedger.removalOut(collection, id);
}

// The device id is a parameter of its own because openSingleInput() overwrites the one in the
// input. Null gives -1, the same as no match.
int DeviceTransformationDialog::channelIndex(DeviceTransformationSingleChannel *input, int storedDeviceId)
{
    if (!input)
        return -1;
    return inputLists.indexOf(input->ChannelType, storedDeviceId, input->ChannelDeviceChannelId,
                              input->ChannelDeviceTransformationId, input->ChannelDeviceTransformationChannelId);
}

// The result counts in the given lists, which may be a filtered copy from convertibleTo(). Pass
// the same lists to setChannel(), or the index names another candidate.
int DeviceTransformationDialog::channelIndex(DeviceTransformationChannelSelection *selection,
                                             InputCandidates const &lists)
{
    if (!selection)
        return -1;
    return lists.indexOf(selection->ChannelType, selection->ChannelDeviceId, selection->ChannelDeviceChannelId,
                         selection->ChannelDeviceTransformationId, selection->ChannelDeviceTransformationChannelId);
}

namespace {

// A template, since the single input and the selection have the same five fields. All of them are
// written, with -1 in those of the other kind, so that no id of an earlier choice stays behind.
template<class Reference>
void pointAt(Reference *reference, InputCandidate const &c, bool deviceChannel)
{
    reference->ChannelDeviceId = c.deviceId;
    if (deviceChannel) {
        reference->ChannelType = 0;
        reference->ChannelDeviceChannelId = c.channelId;
        reference->ChannelDeviceTransformationId = -1;
        reference->ChannelDeviceTransformationChannelId = -1;
    } else {
        reference->ChannelType = 1;
        reference->ChannelDeviceChannelId = -1;
        reference->ChannelDeviceTransformationId = c.transformationId;
        reference->ChannelDeviceTransformationChannelId = c.transformationChannelId;
    }
}

} // namespace

void DeviceTransformationDialog::setChannel(DeviceTransformationSingleChannel *input, int index)
{
    InputCandidate const *c = inputLists.at(index);
    // An index without a candidate, such as the "(input removed)" row, leaves the stored reference
    // and the unit as they are.
    if (!input || !c)
        return;
    pointAt(input, *c, inputLists.isDeviceChannel(index));
    // Choosing a single input also hands its unit to the first output and shows it in the header;
    // the overload for selections leaves the output alone.
    if (DeviceTransformationChannel *output = deviceTransformation->channel(0)) {
        output->Unit = c->unit;
        m_unitLineEdit->setText(output->Unit);
    }
}

void DeviceTransformationDialog::setChannel(DeviceTransformationChannelSelection *selection, int index,
                                            InputCandidates const &lists)
{
    InputCandidate const *c = lists.at(index);
    if (!selection || !c)
        return;
    pointAt(selection, *c, lists.isDeviceChannel(index));
}

void DeviceTransformationDialog::fillCombo(QComboBox *comboBox, InputCandidates const &lists)
{
    // clear() and addItems() change the current index. Unblocked, that would reach connected slots
    // as if the user had chosen an input.
    QSignalBlocker blocker(comboBox);
    comboBox->clear();
    comboBox->addItems(lists.labels());
}

void DeviceTransformationDialog::setComboIndex(QComboBox *comboBox, int index)
{
    // Blocked so that showing a stored choice isn't taken for a new one; a caller that wants the
    // choice stored calls setChannel() itself.
    QSignalBlocker blocker(comboBox);
    comboBox->setCurrentIndex(index);
}

// Chooses in three steps: the stored input if it was found, else a label that fits the pattern,
// else position 0. An empty list gives 0 too, which does no harm in setChannel() because at(0) is
// null there.
int DeviceTransformationDialog::pickIndex(int found, InputCandidates const &lists, QString const &pattern)
{
    if (found >= 0)
        return found;
    if (!pattern.isEmpty()) {
        // The pattern has to cover the whole label including the unit, in any case: "temp.*" fits
        // "Temperature (C)", but "temp" alone doesn't.
        const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern),
                                            QRegularExpression::CaseInsensitiveOption);
        // Searched from the end, so the last match wins and a transformation output goes before a
        // device channel.
        for (int position = lists.size() - 1; position >= 0; --position)
            if (expression.match(lists.at(position)->label).hasMatch())
                return position;
    }
    return 0;
}

namespace {

// A record's text cut at its start tag.
struct RecordText
{
    // Stays false when no start tag is found; the other fields are then empty and not to be used.
    bool ok = false;
    QString head;
    QString name;
    QList<QPair<QString, QString>> attributes;  // raw values, in order
    bool empty = false;
    QString inner;  // everything after the start tag

    explicit RecordText(QString const &text)
    {
        // Captures the element name, the attributes as one piece and the closing slash, if there
        // is one. A name starts with a letter or an underscore, so a declaration such as <?xml
        // ...?> is passed over and ends up in head. Attribute values have to stand in double
        // quotes.
        static const QRegularExpression startTag(
            QStringLiteral("<([A-Za-z_][\\w.:-]*)((?:\\s+[\\w.:-]+\\s*=\\s*\"[^\"]*\")*)\\s*(/?)>"));
        static const QRegularExpression attribute(QStringLiteral("([\\w.:-]+)\\s*=\\s*\"([^\"]*)\""));
        const QRegularExpressionMatch tag = startTag.match(text);
        if (!tag.hasMatch())
            return;
        ok = true;
        head = text.left(tag.capturedStart());
        name = tag.captured(1);
        auto it = attribute.globalMatch(tag.captured(2));
        // Values are taken as written, with entities such as &amp; left undecoded, so text() can
        // put them back without escaping.
        while (it.hasNext()) {
            const QRegularExpressionMatch a = it.next();
            attributes.append(qMakePair(a.captured(1), a.captured(2)));
        }
        empty = !tag.captured(3).isEmpty();
        inner = text.mid(tag.capturedEnd());
    }
    int find(QString const &attributeName) const
    {
        for (int i = 0; i < attributes.size(); ++i)
            if (attributes.at(i).first == attributeName)
                return i;
        return -1;
    }
    // Puts the record together again. Attributes come out with one blank between them and none
    // around the equals sign, whatever the spacing was before; head and inner are unchanged.
    QString text() const
    {
        QString result = head + QLatin1Char('<') + name;
        for (auto const &a : attributes)
            result += QLatin1Char(' ') + a.first + QStringLiteral("=\"") + a.second + QLatin1Char('"');
        return result + (empty ? QStringLiteral("/>") : QStringLiteral(">")) + inner;
    }
};

}

// Merges the edit made here into the record as it stands now, using the opened text to see what
// was edited. Opened with a="1" b="1", edited to a="2" b="1" and now at a="1" b="5", the record
// becomes a="2" b="5".
QString DeviceTransformationDialog::editedOver(QString const &opened, QString const &edited, QString const &now)
{
    RecordText before(opened);
    RecordText after(edited);
    RecordText current(now);
    // Without three readable start tags of the same name there is nothing to merge by, and the
    // edited text is returned whole.
    if (!before.ok || !after.ok || !current.ok || before.name != current.name || after.name != current.name)
        return edited;
    RecordText merged = current;
    // Goes through the attributes of the edited text, so one that is missing there stays as the
    // current record has it.
    for (auto const &a : qAsConst(after.attributes)) {
        const int was = before.find(a.first);
        if (was >= 0 && before.attributes.at(was).second == a.second)
            continue;  // left alone: as it is now
        const int at = merged.find(a.first);
        if (at >= 0)
            merged.attributes[at].second = a.second;
        else
            merged.attributes.append(a);
    }
    // What follows the start tag is handled as one piece: changed here, it replaces the current
    // content whole; unchanged, the current content stays. empty goes with it, since it decides
    // whether the tag closes itself.
    if (after.inner != before.inner || after.empty != before.empty) {
        merged.inner = after.inner;
        merged.empty = after.empty;
    }
    return merged.text();
}

namespace {

// The reference names a channel or an output, not the blank of a new record.
template<class Reference>
bool pointsSomewhere(Reference const *reference)
{
    // The type decides which id counts, and 0 and -1 both stand for a blank. Without this check a
    // new record would open as one whose input was removed.
    return reference->ChannelType == 1 ? reference->ChannelDeviceTransformationId > 0
                                       : reference->ChannelDeviceChannelId > 0;
}

}

int DeviceTransformationDialog::showInputGone(QComboBox *comboBox, InputCandidates const &lists)
{
    // Shown as gone and left as stored: Ok without another choice writes
    // nothing, and no other channel is taken for it.
    {
        QSignalBlocker blocker(comboBox);
        // The added row comes right after the candidates, at index lists.size(), provided the
        // combo box was just filled from the same lists. at() gives null for that index, so
        // setChannel() writes nothing while it is shown.
        comboBox->addItem(tr("(input removed)"));
    }
    setComboIndex(comboBox, lists.size());
    return lists.size();
}

int DeviceTransformationDialog::openSingleInput(DeviceTransformationSingleChannel *input, QComboBox *comboBox)
{
    // The stored device tells members of one device type apart; read it
    // before the opening overwrites it.
    const int storedDeviceId = input->ChannelDeviceId;
    fillCombo(comboBox, inputLists);
    const int found = channelIndex(input, storedDeviceId);
    // A reference that names something no longer listed is shown as removed. A blank one goes on
    // and gets a default.
    if (found < 0 && pointsSomewhere(input))
        return showInputGone(comboBox, inputLists);
    // Kept only when the list is empty: otherwise setChannel() below puts the candidate's device
    // in its place.
    input->ChannelDeviceId = deviceTransformation->DeviceId;
    const int index = pickIndex(found, inputLists);
    setComboIndex(comboBox, index);
    // Opening already writes: a new record takes the input at position 0, and the first output
    // takes its unit, before the user chooses anything.
    setChannel(input, index);
    return index;
}

int DeviceTransformationDialog::openSelection(DeviceTransformationChannelSelection *selection, QComboBox *comboBox,
                                              InputCandidates const &lists, QString const &pattern)
{
    fillCombo(comboBox, lists);
    // The pattern counts only when the stored reference isn't in lists. Whatever is picked is
    // written into the selection below, so a selection that wasn't found is given a new input on
    // opening.
    const int index = pickIndex(channelIndex(selection, lists), lists, pattern);
    setComboIndex(comboBox, index);
    setChannel(selection, index, lists);
    return index;
}

void DeviceTransformationDialog::setOutputUnit(int channel, QString const &unit)
{
    if (DeviceTransformationChannel *output = deviceTransformation->channel(channel)) {
        output->Unit = unit;
        // The header has one unit field, and it shows output 0; units of further outputs are
        // stored without being shown here.
        if (channel == 0)
            m_unitLineEdit->setText(unit);
    }
}

// found tells a position without a candidate from a candidate without a unit, as both return an
// empty text. It is written on every call and must not be null.
QString DeviceTransformationDialog::unitAt(int position, bool *found) const
{
    InputCandidate const *c = inputLists.at(position);
    *found = c != nullptr;
    return c ? c->unit : QString();
}

bool DeviceTransformationDialog::readDouble(QString const &text, double *value)
{
    // sender() is the edited field only while a slot runs on that field's signal. Called directly,
    // this passes a null line edit on.
    return NumberField::read(qobject_cast<QLineEdit *>(sender()), text, value);
}

bool DeviceTransformationDialog::readInt(QString const &text, int *value)
{
    return NumberField::read(qobject_cast<QLineEdit *>(sender()), text, value);
}

void DeviceTransformationDialog::showDouble(QLineEdit *lineEdit, double value)
{
    NumberField::show(lineEdit, value);
}

bool DeviceTransformationDialog::deviceTypeKnown()
{
    if (!settingsDialog || !deviceTransformation)
        return false;
    Device *device = settingsDialog->devices.deviceWithId(deviceTransformation->DeviceId);
    // True only when both the device and its device type are found, so a caller can look up either
    // afterwards.
    return device && settingsDialog->deviceTypes.deviceTypeWithId(device->DeviceTypeId);
}

// Recognises the pulse model by the channel names of the device's type. The three results are
// optional, so null may be passed for those not needed, and they are written only when the
// function returns true.
bool DeviceTransformationDialog::pulseModel(QStringList *temperatures, int *model, int *numTemperatures)
{
    if (!settingsDialog)
        return false;
    Device *device = settingsDialog->devices.deviceWithId(deviceTransformation->DeviceId);
    DeviceType *type = device ? settingsDialog->deviceTypes.deviceTypeWithId(device->DeviceTypeId) : nullptr;
    if (!type)
        return false;
    QStringList names;
    for (Channel *channel : settingsDialog->channels.channelsWithDeviceTypeId(device->DeviceTypeId))
        if (channel)
            names.append(channel->Name);
    struct Model
    {
        QStringList const *names;
        int model;
        int temperatures;
    };
    const Model models[] = {{&pulseModelNames1, 1, 2}, {&pulseModelNames2, 1, 3},
                            {&pulseModelNames3, 2, 2}, {&pulseModelNames4, 2, 3}};
    for (Model const &m : models) {
        // The lists have to agree in length, order and case: one extra channel or two swapped ones
        // rule the model out.
        if (names != *m.names)
            continue;
        // A match with pulseModelNames4 gives T1, T2 and T3, model 2 and three temperatures.
        if (temperatures) {
            *temperatures = QStringList{QStringLiteral("T1"), QStringLiteral("T2")};
            if (m.temperatures == 3)
                temperatures->append(QStringLiteral("T3"));
        }
        if (model)
            *model = m.model;
        if (numTemperatures)
            *numTemperatures = m.temperatures;
        return true;
    }
    return false;
}

// Header slots

void DeviceTransformationDialog::nameTextEdited(QString const &text)
{
    DeviceTransformationType *type =
        settingsDialog ? settingsDialog->deviceTransformationTypes.deviceTransformationTypeWithId(
                             deviceTransformation->DeviceTransformationTypeId)
                       : nullptr;
    if (!type)
        return;
    // The same split as in the constructor: a kind with one output keeps the edited name in that
    // output, and the transformation's own name is left alone.
    if (type->NumChannels == 1) {
        if (DeviceTransformationChannel *output = deviceTransformation->channel(0))
            output->Name = text;
    } else {
        deviceTransformation->Name = text;
    }
}

void DeviceTransformationDialog::startAtCheckBoxClicked(bool flag)
{
    // Clearing the box stores an invalid time, which the constructor reads as no limit. The editor
    // keeps its value, so ticking the box again brings back the time last shown.
    deviceTransformation->StartDateTime = flag ? m_startDateTimeEdit->dateTime() : QDateTime();
    m_startDateTimeEdit->setVisible(flag);
    m_startDateTimeLineEdit->setVisible(!flag);
}

void DeviceTransformationDialog::startDateTimeChanged(QDateTime const &dateTime)
{
    deviceTransformation->StartDateTime = dateTime;
}

void DeviceTransformationDialog::stopAtCheckBoxClicked(bool flag)
{
    // As for the start: an invalid time stands for no stop, and the hidden editor holds the value
    // for the next tick.
    deviceTransformation->StopDateTime = flag ? m_stopDateTimeEdit->dateTime() : QDateTime();
    m_stopDateTimeEdit->setVisible(flag);
    m_stopDateTimeLineEdit->setVisible(!flag);
}

void DeviceTransformationDialog::stopDateTimeChanged(QDateTime const &dateTime)
{
    // dateTimeChanged also comes from setDateTime() in code, so setting the editor after
    // construction changes the stored stop time as well.
    deviceTransformation->StopDateTime = dateTime;
}

void DeviceTransformationDialog::hiddenCheckBoxClicked(bool flag)
{
    deviceTransformation->Hidden = flag;
}

void DeviceTransformationDialog::minimumQueueIntervalTextEdited(QString const &text)
{
    // readInt() finds the field through sender(), so this has to run as the slot of the line edit
    // and not as a plain call.
    readInt(text, &deviceTransformation->MinimumQueueInterval);
}
