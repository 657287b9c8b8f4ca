// The equation page and the service's check of an equation.
#include "devicetransformationdialog.h"

#include "devicetransformationequation.h"
#include "networkaccess.h"
#include "prompt.h"
#include "servicecall.h"
#include "settingsdialog.h"
#include "slicedread.h"

#include <QDebug>
#include <QNetworkReply>

#include <memory>

namespace {

DeviceTransformationEquation *equation(DeviceTransformation *t)
{
    return t && t->kind() == DeviceTransformationKind::Equation ? static_cast<DeviceTransformationEquation *>(t)
                                                                : nullptr;
}

const char checkProperty[] = "quorvaneEquationCheck";

} // namespace

void DeviceTransformationDialog::equationGuiInit()
{
    DeviceTransformationEquation *record = equation(deviceTransformation);
    if (!record)
        return;
    openSingleInput(record, m_equationChannelComboBox);
    connect(m_equationChannelComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &DeviceTransformationDialog::equationChannelIndexChanged);
    connect(m_equationEquationLineEdit, &QLineEdit::textEdited, this,
            &DeviceTransformationDialog::equationEquationTextEdited);
    m_equationEquationLineEdit->setText(record->Equation);
    m_equationErrorMessageLabel->setStyleSheet(QStringLiteral("color: red;"));
    equationSetChecking();
    equationSendValidationRequest();
}

void DeviceTransformationDialog::equationSetChecking()
{
    m_equationFeedbackLabel->setPixmap(notOkPixmap);
    m_okPushButton->setEnabled(false);
    m_equationErrorMessageLabel->setText(tr("Validating equation"));
}

void DeviceTransformationDialog::equationChannelIndexChanged(int index)
{
    if (!equation(deviceTransformation))
        return;
    setChannel(static_cast<DeviceTransformationSingleChannel *>(deviceTransformation), index);
    // A verdict holds for one equation on one input: check again. A pending
    // delay sends the check itself, with the new input.
    equationSetChecking();
    if (!equationTimer.isActive())
        equationSendValidationRequest();
}

void DeviceTransformationDialog::equationEquationTextEdited()
{
    DeviceTransformationEquation *record = equation(deviceTransformation);
    if (!record)
        return;
    const QString text = m_equationEquationLineEdit->text();
    equationSetChecking();
    if (sender() == &equationTimer) {
        equationTimer.stop();
        record->Equation = text;
        equationSendValidationRequest();
    } else {
        // The check goes out 500 ms after the last keystroke.
        equationTimer.start();
    }
}

void DeviceTransformationDialog::equationSendValidationRequest()
{
    DeviceTransformationEquation *record = equation(deviceTransformation);
    if (!record || !settingsDialog)
        return;
    ++equationCheckNumber;
    QNetworkRequest request;
    QString error;
    const QString url =
        settingsDialog->serviceRequest.organisationUrl(QStringLiteral("/DeviceTransformationEquationValidator"));
    if (!settingsDialog->serviceRequest.request(url, &request, &error)) {
        qDebug().noquote() << "DeviceTransformationDialog::equationSendValidationRequest -" << error;
        return;
    }
    const QString body =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>") + QStringLiteral("<TransformationEquation") +
        QStringLiteral(" Equation=\"") + Xml::stringToXmlString(record->Equation) + QStringLiteral("\"") +
        QStringLiteral(" DeviceId=\"%1\"").arg(record->DeviceId) +
        QStringLiteral(" ChannelDeviceId=\"%1\"").arg(record->ChannelDeviceId) +
        QStringLiteral(" ChannelDeviceChannelId=\"%1\"").arg(record->ChannelDeviceChannelId) +
        QStringLiteral(" ChannelDeviceTransformationId=\"%1\"").arg(record->ChannelDeviceTransformationId) +
        QStringLiteral(" ChannelDeviceTransformationChannelId=\"%1\"").arg(record->ChannelDeviceTransformationChannelId) +
        QStringLiteral("></TransformationEquation>");
    QNetworkReply *reply = ServiceCall::send(networkAccessManager, "POST", request, body.toUtf8());
    reply->setProperty(checkProperty, equationCheckNumber);
}

void DeviceTransformationDialog::networkReply(QNetworkReply *reply)
{
    // A reply that arrives while another is read (or its box is open) waits.
    waitingReplies.append(reply);
    readWaitingReplies();
}

void DeviceTransformationDialog::readWaitingReplies()
{
    if (readingReply)
        return;
    readingReply = true;
    while (!waitingReplies.isEmpty()) {
        QPointer<QNetworkReply> next = waitingReplies.takeFirst();
        // One read between the window's events: the rest follow its end.
        if (next && !processReply(next))
            return;
    }
    readingReply = false;
}

bool DeviceTransformationDialog::processReply(QNetworkReply *reply)
{
    const quint64 checkNumber = reply->property(checkProperty).toULongLong();
    // Sent for an account that has been left since: not read.
    if (!ServiceCall::isCurrent(reply)) {
        reply->deleteLater();
        return true;
    }
    const ServiceCall::Result result = ServiceCall::finish(reply);
    replyHasVerdict = false;
    // The last check sent ended without a verdict (failed, not in time,
    // refused): the page says so instead of waiting for ever.
    const auto ended = [this, checkNumber, outcome = result.outcome, message = result.message] {
        if (!replyHasVerdict && checkNumber == equationCheckNumber && !equationTimer.isActive()) {
            const QString reason = outcome == ServiceOutcome::Answered ? tr("The reply holds no verdict.") : message;
            equationApplyVerdict(false, QString(), tr("Problem validating the equation: %1").arg(reason));
        }
    };
    bool readNow = true;
    if (result.httpStatus > 0) {
        auto const later = std::make_shared<bool>(false);
        readNow = readReply(result.body, checkNumber, [this, ended, later] {
            ended();
            if (*later) {
                readingReply = false;
                readWaitingReplies();
            }
        });
        *later = true;
    } else {
        qDebug() << "DeviceTransformationDialog::networkReply - could not get HTTP status code";
        ended();
    }
    // Freed only after the boxes: an event loop inside one must not free a
    // reply whose finished signal is still being delivered.
    reply->deleteLater();
    return readNow;
}

bool DeviceTransformationDialog::readReply(QByteArray const &data, quint64 checkNumber, std::function<void()> done)
{
    replyCheckNumber = checkNumber;
    replyErrors.clear();
    replyVerdict = Verdict();
    Xml::clear();
    replyRead = SlicedRead::readBody(this, data, "DeviceTransformationDialog", this,
                                     [this, checkNumber, done = std::move(done)](bool) {
        replyRead = nullptr;
        // The boxes come after the parse, so no other reply is read inside it.
        const QList<ServiceError> errors = replyErrors;
        const Verdict verdict = replyVerdict;
        replyErrors.clear();
        replyVerdict = Verdict();
        for (ServiceError const &e : errors)
            Prompt::critical(this, tr("Quorvane Webservice Error"),
                             e.message + QStringLiteral("\n(@ ") + e.path + QStringLiteral(")"));
        // The verdict once the user has read the boxes, and only while it is
        // still the verdict on the last check sent: a newer check may have
        // gone out, or been answered, while a box was open.
        if (verdict.given && checkNumber == equationCheckNumber && !equationTimer.isActive())
            equationApplyVerdict(verdict.valid, verdict.unit, verdict.error);
        if (done)
            done();
    });
    return !replyRead;
}

void DeviceTransformationDialog::sslErrors(QNetworkReply *, QList<QSslError> const &errors)
{
    NetworkAccess::logSslErrors("DeviceTransformationDialog", errors);
}

QString DeviceTransformationDialog::stream()
{
    return QString();
}

bool DeviceTransformationDialog::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name == QLatin1String("Error")) {
        replyErrors.append({attributes.value(QLatin1String("Message")).toString(),
                            attributes.value(QLatin1String("Path")).toString()});
    } else if (name == QLatin1String("Debug")) {
        qDebug().noquote() << "DeviceTransformationDialog::parseElement - Debug - Message:"
                           << attributes.value(QLatin1String("Message")).toString() << "@"
                           << attributes.value(QLatin1String("Path")).toString();
    } else if (name == QLatin1String("TransformationEquationValidator")) {
        // Only the verdict on the last check sent counts.
        if (replyCheckNumber != equationCheckNumber || equationTimer.isActive())
            return true;
        replyHasVerdict = true;
        bool ok = false;
        const int valid = attributes.value(QLatin1String("Valid")).toString().toInt(&ok, 10);
        replyVerdict.given = true;
        replyVerdict.valid = ok && valid != 0;
        replyVerdict.unit = Xml::xmlStringToString(attributes.value(QLatin1String("Unit")).toString());
        replyVerdict.error = attributes.value(QLatin1String("Error")).toString();
    }
    return true;
}

bool DeviceTransformationDialog::parseEndElement(QString, QXmlStreamAttributes)
{
    return true;
}

void DeviceTransformationDialog::equationApplyVerdict(bool valid, QString const &unit, QString const &error)
{
    if (!equation(deviceTransformation))
        return;
    m_equationFeedbackLabel->setPixmap(valid ? okPixmap : notOkPixmap);
    m_okPushButton->setEnabled(valid);
    if (valid) {
        m_equationErrorMessageLabel->setText(QString());
        setOutputUnit(0, unit);
    } else {
        m_equationErrorMessageLabel->setText(error.isEmpty() ? tr("Problem validating the equation") : error);
        setOutputUnit(0, QString());
    }
}
