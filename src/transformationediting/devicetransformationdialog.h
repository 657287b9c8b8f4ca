#pragma once

#include "ui_devicetransformationdialog.h"
#include "xml.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPixmap>
#include <QPointer>
#include <QSslError>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <functional>

class DeviceTransformation;
class DeviceTransformationChannelSelection;
class DeviceTransformationSingleChannel;
class QComboBox;
class QLineEdit;
class QNetworkAccessManager;
class QNetworkReply;
class QTreeWidget;
class QTreeWidgetItem;
class SettingsDialog;

// One input the editor offers: a raw channel of a device or an output
// channel of another transformation. Held by value, so the store may change
// during the modal run without leaving anything dangling.
struct InputCandidate
{
    int deviceId = -1;
    QString label;
    QString unit;
    // Raw channel: the Channel's Id; -1 for an output channel.
    int channelId = -1;
    // Output channel: its transformation and its position there.
    int transformationId = -1;
    int transformationChannelId = -1;
};

// The device-channel family followed by the transformation-channel family; a
// combo position below deviceChannelCount() names a device channel.
class InputCandidates
{
public:
    void appendDeviceChannel(InputCandidate candidate);
    void appendTransformationChannel(InputCandidate candidate);

    int size() const { return m_deviceChannels.size() + m_transformationChannels.size(); }
    int deviceChannelCount() const { return m_deviceChannels.size(); }
    bool isEmpty() const { return size() == 0; }
    // Null outside 0 .. size() - 1.
    InputCandidate const *at(int position) const;
    bool isDeviceChannel(int position) const { return position >= 0 && position < m_deviceChannels.size(); }
    QStringList labels() const;

    // The position of a stored input reference, or -1. A raw channel is
    // found by channel id and, among candidates of that channel, by device.
    int indexOf(int channelType, int deviceId, int channelId, int transformationId,
                int transformationChannelId) const;

    // The candidates whose unit converts to the unit text, order kept.
    InputCandidates convertibleTo(QString const &unitText) const;

private:
    void index(int position, InputCandidate const &candidate);

    QVector<InputCandidate> m_deviceChannels;
    QVector<InputCandidate> m_transformationChannels;
    // Raw channel id -> positions in order; (transformation, channel) -> first position.
    QHash<int, QVector<int>> m_byChannel;
    QHash<QPair<int, int>, int> m_byOutput;
};

// The editor of one derived channel, on a working copy that the caller owns:
// every edit goes into the copy at once; the caller decides after exec()
// whether the copy replaces the stored transformation. The only request of
// its own is the check of an equation.
class DeviceTransformationDialog : public QDialog, private Xml, private Ui::DeviceTransformationDialog
{
    Q_OBJECT

public:
    DeviceTransformationDialog(QWidget *parent, SettingsDialog *settingsDialog,
                               DeviceTransformation *deviceTransformation);
    ~DeviceTransformationDialog() override;

    // The record's text with what the editor changed between `opened` (the
    // copy it was given) and `edited` (the copy at Ok) laid over `now` (the
    // record as stored at Ok): fields the user left alone keep what other
    // writes and replies made of them meanwhile. Field by field for the
    // record's attributes; its inner elements as one.
    static QString editedOver(QString const &opened, QString const &edited, QString const &now);

    // The inputs as built by the constructor and as the opening page left them.
    InputCandidates const &inputCandidates() const { return inputLists; }

    // The body of a check's reply, as the network reply's reader takes it:
    // verdict, service errors and their boxes, then `done`. checkNumber
    // names the check it answers; only lastCheckNumber() counts. A large
    // body is read between the window's events: false until then, true
    // when it was read (and `done` called) before this returned.
    bool readReply(QByteArray const &data, quint64 checkNumber, std::function<void()> done = {});
    quint64 lastCheckNumber() const { return equationCheckNumber; }

private:
    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    bool parseEndElement(QString name, QXmlStreamAttributes attributes) override;

    // Frame
    void buildInputCandidates();
    // A removal of the record is out: it is no input meanwhile.
    bool sourceLeaving(QString const &collection, int id) const;
    void openPage(int kindId);
    int channelIndex(DeviceTransformationSingleChannel *input, int storedDeviceId);
    int channelIndex(DeviceTransformationChannelSelection *selection, InputCandidates const &lists);
    void setChannel(DeviceTransformationSingleChannel *input, int index);
    void setChannel(DeviceTransformationChannelSelection *selection, int index, InputCandidates const &lists);
    // Fills a combo with the lists' labels without running its slot.
    static void fillCombo(QComboBox *comboBox, InputCandidates const &lists);
    static void setComboIndex(QComboBox *comboBox, int index);
    // The pick rule over the lists: the stored input, else the last label
    // matching the pattern, else 0.
    static int pickIndex(int found, InputCandidates const &lists, QString const &pattern = QString());
    // The single-input opening shared by most pages: ChannelDeviceId, the
    // combo and the picked input; returns the picked position.
    int openSingleInput(DeviceTransformationSingleChannel *input, QComboBox *comboBox);
    // A named input's opening: combo, pick, setChannel over the lists.
    int openSelection(DeviceTransformationChannelSelection *selection, QComboBox *comboBox,
                      InputCandidates const &lists, QString const &pattern = QString());
    // The stored input is in none of the lists: the combo says so, one past
    // the lists, and that position is returned.
    int showInputGone(QComboBox *comboBox, InputCandidates const &lists);
    void setOutputUnit(int channel, QString const &unit);
    QString unitAt(int position, bool *found) const;
    // Number fields: the field (the sender) is marked and its value keeps
    // the last number while its text is not one; true when it was taken.
    bool readDouble(QString const &text, double *value);
    bool readInt(QString const &text, int *value);
    static void showDouble(QLineEdit *lineEdit, double value);
    // The copy's device and its device type are in the store.
    bool deviceTypeKnown();
    bool pulseModel(QStringList *temperatures, int *model = nullptr, int *numTemperatures = nullptr);

private Q_SLOTS:
    void nameTextEdited(QString const &text);
    void startAtCheckBoxClicked(bool flag);
    void startDateTimeChanged(QDateTime const &dateTime);
    void stopAtCheckBoxClicked(bool flag);
    void stopDateTimeChanged(QDateTime const &dateTime);
    void hiddenCheckBoxClicked(bool flag);
    void minimumQueueIntervalTextEdited(QString const &text);
    void networkReply(QNetworkReply *reply);
    void sslErrors(QNetworkReply *reply, QList<QSslError> const &errors);

    // Time-window pages
    void averageGuiInit();
    void averageChannelIndexChanged(int index);
    void averageTimeWindowSizeValueChanged(int value);
    void averageTimeWindowUnitIndexChanged(int index);
    void movingAverageGuiInit();
    void movingAverageChannelIndexChanged(int index);
    void movingAverageTimeWindowSizeValueChanged(int value);
    void movingAverageTimeWindowUnitIndexChanged(int index);
    void sumGuiInit();
    void sumChannelIndexChanged(int index);
    void sumTimeWindowSizeValueChanged(int value);
    void sumTimeWindowUnitIndexChanged(int index);
    void cumulateGuiInit();
    void cumulateChannelIndexChanged(int index);
    void cumulateTimeWindowSizeValueChanged(int value);
    void cumulateTimeWindowUnitIndexChanged(int index);
    void minimumGuiInit();
    void minimumChannelIndexChanged(int index);
    void minimumTimeWindowSizeValueChanged(int value);
    void minimumTimeWindowUnitIndexChanged(int index);
    void maximumGuiInit();
    void maximumChannelIndexChanged(int index);
    void maximumTimeWindowSizeValueChanged(int value);
    void maximumTimeWindowUnitIndexChanged(int index);
    void integrateGuiInit();
    void integrateChannelIndexChanged(int index);
    void integrateTimeWindowSizeValueChanged(int value);
    void integrateTimeWindowUnitIndexChanged(int index);
    void integrateAllowNegativeContributionsCheckBoxClicked(bool flag);
    void integrateUpdateTransformationChannelUnit();

    // Devudure page
    void devudureGuiInit();
    void devudureAhChannelIndexChanged(int index);
    void devudureBhChannelIndexChanged(int index);
    void devudureChChannelIndexChanged(int index);
    void devudureVinChannelIndexChanged(int index);
    void devudureKstTextEdited(QString const &text);
    void devudureDstTextEdited(QString const &text);
    void devudureRTextEdited(QString const &text);
    void devudureDxTextEdited(QString const &text);
    void devudureKshInitialTextEdited(QString const &text);
    void devudureAutomaticKshClicked(bool flag);
    void devudureKshIntervalStartValueChanged(double value);
    void devudureKshIntervalStopValueChanged(double value);
    void devudureEnsureMinimumFlowClicked(bool flag);
    void devudureMinimumFlowPercentageTextEdited(QString const &text);
    void devudureLowFlowCheckClicked(bool flag);
    void devudureLowFlowDtThresholdTextEdited(QString const &text);
    void devudureLowFlowPinPercentageTextEdited(QString const &text);
    void devudureDelayCalculationsClicked(bool flag);

    // Equation page
    void equationGuiInit();
    void equationChannelIndexChanged(int index);
    void equationEquationTextEdited();
    void equationSendValidationRequest();

    // Remove page
    void removeGuiInit();
    void removeChannelIndexChanged(int index);
    void removeUpdateTreeWidget();
    void removeIntervalClicked(QTreeWidgetItem *item, int column);
    void removeAddClicked();
    void removeRemoveClicked();
    void removeStartDateTimeChanged(QDateTime const &dateTime);
    void removeStopDateTimeChanged(QDateTime const &dateTime);

    // Combine page
    void combineGuiInit();
    void combineUpdateTreeWidget();
    void combineChannelItemClicked(QTreeWidgetItem *item, int column);
    void combineAddClicked();
    void combineRemoveClicked();
    void combineMoveUpClicked();
    void combineMoveDownClicked();
    void combineChannelIndexChanged(int index);

    // Hrm page
    void hrmGuiInit();
    void hrmPulseTriggerChannelIndexChanged(int index);
    void hrmDownstreamChannelIndexChanged(int index);
    void hrmUpstreamChannelIndexChanged(int index);
    void hrmThermalDiffusivityUserDefinedCheckBoxClicked(bool flag);
    void hrmProbeSpacingTextEdited(QString const &text);
    void hrmWoundDiameterTextEdited(QString const &text);
    void hrmSapwoodFreshWeightTextEdited(QString const &text);
    void hrmSapwoodDryWeightTextEdited(QString const &text);
    void hrmSapwoodFreshVolumeTextEdited(QString const &text);
    void hrmThermalDiffusivityTextEdited(QString const &text);
    void hrmRatioPeriodStartTextEdited(QString const &text);
    void hrmRatioPeriodDurationTextEdited(QString const &text);

    // Diameter correction page
    void diameterCorrectionGuiInit();
    void diameterCorrectionChannelIndexChanged(int index);
    void diameterCorrectionThresholdTextEdited(QString const &text);
    void diameterCorrectionForceUpdateTreeWidget();
    void diameterCorrectionIgnoreUpdateTreeWidget();
    void diameterCorrectionForceIntervalClicked(QTreeWidgetItem *item, int column);
    void diameterCorrectionIgnoreIntervalClicked(QTreeWidgetItem *item, int column);
    void diameterCorrectionForceAddClicked();
    void diameterCorrectionIgnoreAddClicked();
    void diameterCorrectionForceRemoveClicked();
    void diameterCorrectionIgnoreRemoveClicked();
    void diameterCorrectionForceStartDateTimeChanged(QDateTime const &dateTime);
    void diameterCorrectionForceStopDateTimeChanged(QDateTime const &dateTime);
    void diameterCorrectionIgnoreStartDateTimeChanged(QDateTime const &dateTime);
    void diameterCorrectionIgnoreStopDateTimeChanged(QDateTime const &dateTime);
    void diameterCorrectionForceCorrectionTextEdited(QString const &text);

    // Diameter statistics, filter and time-shift pages
    void diameterStatisticsGuiInit();
    void diameterStatisticsChannelIndexChanged(int index);
    void diameterStatisticsPlusGuiInit();
    void diameterStatisticsPlusChannelIndexChanged(int index);
    void filterGuiInit();
    void filterSourceChannelIndexChanged(int index);
    void filterTargetChannelIndexChanged(int index);
    void filterRemoveAboveCheckBoxClicked(bool flag);
    void filterRemoveBelowCheckBoxClicked(bool flag);
    void filterAndIndexChanged(int index);
    void filterRemoveAboveValueTextEdited(QString const &text);
    void filterRemoveBelowValueTextEdited(QString const &text);
    void filterUpdateGuiVisibility();
    void timeShiftGuiInit();
    void timeShiftChannelIndexChanged(int index);
    void timeShiftSecondsToShiftValueChanged(int value);

    // Clip-sensor pages
    void tendrixGuiInit();
    void tendrixReadingChannelIndexChanged(int index);
    void tendrixTemperatureChannelIndexChanged(int index);
    void tendrixAutodetectCheckBoxClicked(bool flag);
    void tendrixTemperatureATextEdited(QString const &text);
    void tendrixTemperatureBTextEdited(QString const &text);
    void tendrixTemperatureCTextEdited(QString const &text);
    void tendrixCalibrationATextEdited(QString const &text);
    void tendrixCalibrationBTextEdited(QString const &text);
    void tendrixCalibrationCTextEdited(QString const &text);
    void tendrixDigitalGuiInit();
    void tendrixDigitalReadingChannelIndexChanged(int index);
    void tendrixDigitalTemperatureChannelIndexChanged(int index);
    void tendrixDigitalAutodetectCheckBoxClicked(bool flag);
    void tendrixDigitalTemperatureATextEdited(QString const &text);
    void tendrixDigitalTemperatureBTextEdited(QString const &text);
    void tendrixDigitalTemperatureCTextEdited(QString const &text);
    void tendrixDigitalCalibrationATextEdited(QString const &text);
    void tendrixDigitalCalibrationBTextEdited(QString const &text);
    void tendrixDigitalCalibrationCTextEdited(QString const &text);

    // Pulse pages
    void pulseCompressionGuiInit();
    void pulseCompressionPulseTriggerChannelIndexChanged(int index);
    void pulseCompressionT1ChannelIndexChanged(int index);
    void pulseCompressionT2ChannelIndexChanged(int index);
    void pulseCompressionT3ChannelIndexChanged(int index);
    void pulseCompressionT3ChannelCheckBoxClicked(bool flag);
    void pulseCompressionPulseModelIDTextEdited(QString const &text);
    void pulseCompressionTargetDeviceIDTextEdited(QString const &text);
    void pulseDecompressionGuiInit();
    void pulseDecompressionTargetDeviceIDTextEdited(QString const &text);
    void pulseDecompressionHeaterTimingTextEdited(QString const &text);
    void pulseDecompressionHeaterCurrentTextEdited(QString const &text);
    void pulseDecompressionHeaterVoltageTextEdited(QString const &text);
    void pulseDecompressionMeasurementTimingTextEdited(QString const &text);

private:
    // The shared implementation of the seven time-window pages.
    struct TimeWindowPage;
    static TimeWindowPage const *timeWindowPage(int kindId);
    TimeWindowPage const *currentTimeWindowPage(int kindId);
    void timeWindowGuiInit(int kindId);
    void timeWindowChannelIndexChanged(int kindId, int index);
    void timeWindowSizeValueChanged(int kindId, int value);
    void timeWindowUnitIndexChanged(int kindId);

    // The shared implementation of the two clip-sensor pages.
    struct ClipSensorPage;
    ClipSensorPage clipSensorPage(int kindId);
    void clipSensorGuiInit(int kindId);
    void clipSensorReadingChannelIndexChanged(int kindId, int index);
    void clipSensorTemperatureChannelIndexChanged(int kindId, int index);
    void clipSensorAutodetectClicked(int kindId, bool flag);
    void clipSensorCoefficientEdited(int kindId, int coefficient, QString const &text);

    // Interval lists (Remove and both DiameterCorrection lists).
    struct IntervalList;
    IntervalList removeList();
    IntervalList forcedList();
    IntervalList ignoredList();
    void intervalUpdateTreeWidget(IntervalList const &list);
    void intervalShow(IntervalList const &list, QTreeWidgetItem *item);
    void intervalAdd(IntervalList const &list);
    void intervalRemove(IntervalList const &list);
    void intervalSetBound(IntervalList const &list, bool start, QDateTime const &dateTime);
    // The input's data span for the range columns.
    void dataSpan(int channelType, int deviceId, int transformationId, QDateTime *from, QDateTime *till);

    void hrmTemperatureIndexChanged(bool downstream, int index);
    void equationSetChecking();
    void equationApplyVerdict(bool valid, QString const &unit, QString const &error);
    // False while the reply is still being read.
    bool processReply(QNetworkReply *reply);
    void readWaitingReplies();

public:
    SettingsDialog *settingsDialog = nullptr;
    DeviceTransformation *deviceTransformation = nullptr;

private:
    QPixmap okPixmap;
    QPixmap notOkPixmap;
    InputCandidates inputLists;
    InputCandidates pulseInputLists;
    InputCandidates tendrixInputLists;
    InputCandidates tendrixDigitalInputLists;
    QNetworkAccessManager *networkAccessManager = nullptr;
    QStringList pulseModelNames1;
    QStringList pulseModelNames2;
    QStringList pulseModelNames3;
    QStringList pulseModelNames4;

    // Equation check: the editor's own delay, the number of the last check
    // sent (older verdicts are ignored), replies waiting while one is read.
    QTimer equationTimer;
    quint64 equationCheckNumber = 0;
    bool readingReply = false;
    QList<QPointer<QNetworkReply>> waitingReplies;
    // A large reply's read under way between the window's events.
    QPointer<QObject> replyRead;
    struct ServiceError
    {
        QString message;
        QString path;
    };
    QList<ServiceError> replyErrors;
    quint64 replyCheckNumber = 0;
    // The verdict a reply brought, applied after its error boxes.
    struct Verdict
    {
        bool given = false;
        bool valid = false;
        QString unit;
        QString error;
    };
    Verdict replyVerdict;
    bool replyHasVerdict = false;

    // Data spans of the store's devices and transformations, read once.
    QHash<int, QPair<QDateTime, QDateTime>> deviceSpans;
    QHash<int, QPair<QDateTime, QDateTime>> transformationSpans;
    bool spansRead = false;
};
