#pragma once

#include "gatewaycommand.h"
#include "ui_gatewaycommanddialog.h"

#include <QDialog>

#include <memory>

// Asks for a gateway command and its parameters; checks and sends nothing.
// The entry text, not its position, names the kind.
class GatewayCommandDialog : public QDialog, private Ui::GatewayCommandDialog
{
    Q_OBJECT

public:
    explicit GatewayCommandDialog(QWidget *parent = nullptr);
    ~GatewayCommandDialog() override;

    // The form's widgets, read by the add flow after an accepted run.
    Ui::GatewayCommandDialog const &form() const { return *this; }
    Ui::GatewayCommandDialog &form() { return *this; }

    // The chosen kind with the inputs of its page as typed (no device, no
    // time); null when the entry text names no kind.
    std::unique_ptr<GatewayCommand> command() const;
};
