#pragma once

#include "setupchains.h"
#include "setuprequestsender.h"
#include "xml.h"

#include "ui_setupaddplantdialog.h"

#include <QDialog>
#include <QList>
#include <QMenu>
#include <QSslError>
#include <QString>

#include <map>
#include <memory>

class Authentication;
class Permissions;
class Plant;
class PlantTypes;
class Plants;
class QAction;
class QNetworkReply;
class QProgressDialog;
class SetupChainProgress;
class SettingsDialog;
class Setup;
class SetupPlant;
class SetupPlants;
class Setups;

// Adds one plant to the edited setup: a new plant of a plant type, or a plant
// of another setup. Each way is a chain of requests; the reply to one step
// starts the next. Close accepts.
class SetupAddPlantDialog : public QDialog, private Xml, private Ui::SetupAddPlantDialog
{
    Q_OBJECT

public:
    SetupAddPlantDialog(QWidget *parent, SettingsDialog *settingsDialog, Setup *setup);
    ~SetupAddPlantDialog() override;
    // Outlives the dialog until its requests are done.
    SetupRequestSender *requestSender() const { return m_sender; }

    // The setup plant the last chain stored, -1 after clearAdded().
    int addedSetupPlantId() const { return m_addedSetupPlantId; }
    void clearAdded() { m_addedSetupPlantId = -1; }

    // One addition, with its inputs as they were when Add was pressed.
    struct Chain
    {
        enum Kind { NewPlant, ExistingPlant };
        Kind kind = NewPlant;
        int number = 0;
        int step = 1;  // the request in flight, counted from 1
        int plantTypeId = -1;
        QString name;  // as typed; empty asks for the default
        int sourceSetupId = -1;
        int sourceSetupPlantId = -1;
        int recordId = -1;  // the plant the service stored for the chain
        QString sentName;   // the name the naming step sent
        // The plants the store held when the first step left: a plant
        // beyond them may be the one it made.
        QList<int> heldBefore;
    };

Q_SIGNALS:
    // A reply of an addition was handled: the store's lists may hold more,
    // also after the dialog was closed.
    void replied();

private Q_SLOTS:
    void addClicked();
    void progressCancelled();
    void newPlantClicked();
    void newPlantTypeActivated();
    void newPlantTypeSortByCommonNameActivated();
    void newPlantTypeSortByScientificNameActivated();
    void existingPlantClicked();
    void existingPlantSetupActivated();
    void existingPlantPlantActivated();
    void sslErrors(QNetworkReply *reply, QList<QSslError> const &errors);

private:
    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    bool parseEndElement(QString name, QXmlStreamAttributes attributes) override;
    void networkReply(SetupRequestSender::Reply const &reply);

    void newPlantAdd(Chain &chain);
    void newPlantAdded(Chain &chain, Plant *plant);
    void newPlantAddedAsSetupPlant(Chain &chain, SetupPlant *setupPlant);
    void newPlantConfiguredPlant(Chain &chain, Plant *plant);
    void newPlantConfiguredSetupPlant(Chain &chain, SetupPlant *setupPlant);
    // A retry after a break, once the setup's lists are read again.
    void resumeChain(Chain &chain);
    void resumeExistingPlant(Chain &chain);
    void existingPlantAdd(Chain &chain);
    void existingPlantAddedAsSetupPlant(Chain &chain, SetupPlant *setupPlant);

    void progress(Chain &chain, QString const &label, int value);
    void fillPlantTypes(int currentPlantTypeId);
    void sortBy(bool commonFirst);
    QString setupParameter() const;

    SettingsDialog *m_settingsDialog;
    Setup *m_setup;
    Setups *m_setups;
    Authentication *m_authentication;
    Permissions *m_permissions;
    PlantTypes *m_plantTypes;
    Plants *m_plants;
    SetupPlants *m_setupPlants;
    QAction *m_sortByAction;
    QAction *m_sortByCommonNameAction;
    QAction *m_sortByScientificNameAction;
    QMenu m_sortMenu;
    bool m_commonFirst = true;
    std::unique_ptr<SetupChainProgress> m_progress;
    SetupRequestSender *m_sender;

    SetupChains<Chain> m_chainList{this};
    int m_addedSetupPlantId = -1;
};
