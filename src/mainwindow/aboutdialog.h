#pragma once

#include "ui_aboutdialog.h"

#include <QDialog>

struct ClientConfig;

// Product name, program version, the maker's notice and a link to the
// maker's site. The notice and the address are deployment values.
class AboutDialog : public QDialog, private Ui::AboutDialog
{
    Q_OBJECT

public:
    AboutDialog(QWidget *parent, ClientConfig const &config);
    ~AboutDialog() override;
};
