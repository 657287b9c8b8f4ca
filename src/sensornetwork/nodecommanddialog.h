#pragma once

#include "nodecommand.h"
#include "ui_nodecommanddialog.h"

#include <QDialog>

#include <memory>

// Asks for a node command and its parameters; checks and sends nothing. The
// entry text, not its position, names the kind.
class NodeCommandDialog : public QDialog, private Ui::NodeCommandDialog
{
    Q_OBJECT

public:
    explicit NodeCommandDialog(QWidget *parent = nullptr);
    ~NodeCommandDialog() override;

    // The form's widgets, read by the add flow after an accepted run.
    Ui::NodeCommandDialog const &form() const { return *this; }
    Ui::NodeCommandDialog &form() { return *this; }

    // The chosen kind with the inputs of its page as typed (no device, no
    // time); null when the entry text names no kind.
    std::unique_ptr<NodeCommand> command() const;
};
