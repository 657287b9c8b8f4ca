/*
 * Turns a filled-in add dialog into a new gateway or node command. wire() sets up either form the
 * same way, so that the combo box picks the parameter page and the buttons end the dialog.
 * command() then looks the kind up by the combo's text, has the kind table create a record, and
 * copies in the inputs that belong to its class. The caller owns the result.
 */
#include "gatewaycommanddialog.h"
#include "nodecommanddialog.h"

#include <QComboBox>
#include <QPushButton>
#include <QStackedWidget>

namespace {

// Entry i of the combo shows page i; other pages keep what was typed.
template<class Form>
void wire(QDialog *dialog, Form *form)
{
    // Creates the widgets, so it has to run before the lines below use their pointers.
    form->setupUi(dialog);
    // activated() reports choices by the user, not index changes from code, so combo and stack are
    // both put at 0 here to agree from the start.
    form->m_commandComboBox->setCurrentIndex(0);
    form->stackedWidget->setCurrentIndex(0);
    QObject::connect(form->m_commandComboBox, QOverload<int>::of(&QComboBox::activated),
                     form->stackedWidget, &QStackedWidget::setCurrentIndex);
    QObject::connect(form->m_addPushButton, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(form->m_cancelPushButton, &QPushButton::clicked, dialog, &QDialog::reject);
}

template<class Command, class Info>
std::unique_ptr<Command> created(Info const *info)
{
    // An unknown name gives a null pointer, which command() passes through, since dynamic_cast of
    // null is null and no branch is taken.
    return std::unique_ptr<Command>(info ? info->create(QDateTime(), 0) : nullptr);
}

} // namespace

GatewayCommandDialog::GatewayCommandDialog(QWidget *parent)
    : QDialog(parent)
{
    // The form is a private base, so the cast has to be made inside the class.
    wire(this, static_cast<Ui::GatewayCommandDialog *>(this));
}

GatewayCommandDialog::~GatewayCommandDialog() = default;

std::unique_ptr<GatewayCommand> GatewayCommandDialog::command() const
{
    // A kind without inputs, such as Ping, matches no branch and is returned as created.
    auto record = created<GatewayCommand>(GatewayCommand::kindWithName(m_commandComboBox->currentText()));
    if (auto *update = dynamic_cast<GatewayCommandSoftwareUpdate *>(record.get())) {
        update->Url = m_softwareUpdateUrlLineEdit->text();
        update->Md5Checksum = m_softwareUpdateMd5ChecksumLineEdit->text();
    } else if (auto *text = dynamic_cast<GatewayCommandSendString *>(record.get())) {
        text->String = m_sendStringStringLineEdit->text();
    } else if (auto *debug = dynamic_cast<GatewayCommandEnableDebugMode *>(record.get())) {
        debug->DurationInMinutes = m_enableDebugModeSpinBox->value();
    }
    return record;
}

NodeCommandDialog::NodeCommandDialog(QWidget *parent)
    : QDialog(parent)
{
    wire(this, static_cast<Ui::NodeCommandDialog *>(this));
}

NodeCommandDialog::~NodeCommandDialog() = default;

std::unique_ptr<NodeCommand> NodeCommandDialog::command() const
{
    auto record = created<NodeCommand>(NodeCommand::kindWithName(m_commandComboBox->currentText()));
    if (auto *file = dynamic_cast<NodeCommandSendFileToNode *>(record.get())) {
        file->Url = m_sendFileToNodeUrlLineEdit->text();
        file->Md5Checksum = m_sendFileToNodeMd5ChecksumLineEdit->text();
    } else if (auto *firmware = dynamic_cast<NodeCommandUpdateFirmware *>(record.get())) {
        firmware->FileName = m_updateFirmwareFileNameLineEdit->text();
    } else if (auto *text = dynamic_cast<NodeCommandSendStringToNode *>(record.get())) {
        text->String = m_sendStringToNodeStringLineEdit->text();
    } else if (auto *removal = dynamic_cast<NodeCommandDeleteFile *>(record.get())) {
        removal->FileName = m_deleteFileFileNameLineEdit->text();
    }
    return record;
}
