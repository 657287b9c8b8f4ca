#include "settingsdialog.h"
#include "numberfield.h"

#include "integration30mhzpull.h"
#include "integration30mhzpush.h"
#include "integrationdeltalinkpull.h"
#include "integrationletsgrowpull.h"
#include "integrationletsgrowpush.h"
#include "integrationquorvane2push.h"
#include "integrationquorvanepull.h"
#include "integrationquorvanepush.h"
#include "settingspage.h"
#include "simplecrypt.h"

#include <QDebug>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>

#include <functional>

// One account field of one integration kind: its editor, its slot, and how
// the stored value reads and writes. The accessors give null for an
// integration that is not of the field's kind.
struct SettingsDialog::IntegrationAccountField
{
    enum Form { Text, Password, Hours };
    int type;
    QLineEdit *Ui::SettingsDialog::*widget;
    void (SettingsDialog::*slot)(QString const &);
    Form form;
    std::function<QString *(Integration *)> text;
    std::function<double *(Integration *)> hours;
};

namespace {
using Field = std::function<QString *(Integration *)>;
using Number = std::function<double *(Integration *)>;

template<class Kind>
Kind *asKind(Integration *integration)
{
    auto *kind = dynamic_cast<Kind *>(integration);
    return kind && integration->Type == Kind::kindType ? kind : nullptr;
}

template<class Kind>
Field textOf(QString Kind::*member)
{
    return [member](Integration *integration) -> QString * {
        Kind *kind = asKind<Kind>(integration);
        return kind ? &(kind->*member) : nullptr;
    };
}

template<class Kind>
Number hoursOf(double Kind::*member)
{
    return [member](Integration *integration) -> double * {
        Kind *kind = asKind<Kind>(integration);
        return kind ? &(kind->*member) : nullptr;
    };
}

}

QList<SettingsDialog::IntegrationAccountField> const &SettingsDialog::integrationAccountFields()
{
    using F = IntegrationAccountField;
    using QPush = IntegrationQuorvanePush;
    using QPull = IntegrationQuorvanePull;
    using LPush = IntegrationLetsGrowPush;
    using LPull = IntegrationLetsGrowPull;
    using DPull = IntegrationDeltaLINKPull;
    using TPush = Integration30MHzPush;
    using TPull = Integration30MHzPull;
    using Q2Push = IntegrationQuorvane2Push;
    using S = SettingsDialog;
    using U = Ui::SettingsDialog;
    static const QList<F> fields{
        {0, &U::m_integrationsQuorvanePushSourceUserLineEdit, &S::integrationsQuorvanePushSourceUserTextEdited, F::Text, textOf(&QPush::SourceUser), {}},
        {0, &U::m_integrationsQuorvanePushSourcePasswordLineEdit, &S::integrationsQuorvanePushSourcePasswordTextEdited, F::Password, textOf(&QPush::SourcePassword), {}},
        {0, &U::m_integrationsQuorvanePushTargetOrganisationLineEdit, &S::integrationsQuorvanePushTargetOrganisationTextEdited, F::Text, textOf(&QPush::TargetOrganisation), {}},
        {0, &U::m_integrationsQuorvanePushTargetUserLineEdit, &S::integrationsQuorvanePushTargetUserTextEdited, F::Text, textOf(&QPush::TargetUser), {}},
        {0, &U::m_integrationsQuorvanePushTargetPasswordLineEdit, &S::integrationsQuorvanePushTargetPasswordTextEdited, F::Password, textOf(&QPush::TargetPassword), {}},

        {1, &U::m_integrationsQuorvanePullSourceOrganisationLineEdit, &S::integrationsQuorvanePullSourceOrganisationTextEdited, F::Text, textOf(&QPull::SourceOrganisation), {}},
        {1, &U::m_integrationsQuorvanePullSourceUserLineEdit, &S::integrationsQuorvanePullSourceUserTextEdited, F::Text, textOf(&QPull::SourceUser), {}},
        {1, &U::m_integrationsQuorvanePullSourcePasswordLineEdit, &S::integrationsQuorvanePullSourcePasswordTextEdited, F::Password, textOf(&QPull::SourcePassword), {}},
        {1, &U::m_integrationsQuorvanePullTargetUserLineEdit, &S::integrationsQuorvanePullTargetUserTextEdited, F::Text, textOf(&QPull::TargetUser), {}},
        {1, &U::m_integrationsQuorvanePullTargetPasswordLineEdit, &S::integrationsQuorvanePullTargetPasswordTextEdited, F::Password, textOf(&QPull::TargetPassword), {}},

        {2, &U::m_integrationsLetsGrowPushSourceUserLineEdit, &S::integrationsLetsGrowPushSourceUserTextEdited, F::Text, textOf(&LPush::SourceUser), {}},
        {2, &U::m_integrationsLetsGrowPushSourcePasswordLineEdit, &S::integrationsLetsGrowPushSourcePasswordTextEdited, F::Password, textOf(&LPush::SourcePassword), {}},
        {2, &U::m_integrationsLetsGrowPushTargetUserLineEdit, &S::integrationsLetsGrowPushTargetUserTextEdited, F::Text, textOf(&LPush::TargetUser), {}},
        {2, &U::m_integrationsLetsGrowPushTargetPasswordLineEdit, &S::integrationsLetsGrowPushTargetPasswordTextEdited, F::Password, textOf(&LPush::TargetPassword), {}},

        {3, &U::m_integrationsLetsGrowPullSourceUserLineEdit, &S::integrationsLetsGrowPullSourceUserTextEdited, F::Text, textOf(&LPull::SourceUser), {}},
        {3, &U::m_integrationsLetsGrowPullSourcePasswordLineEdit, &S::integrationsLetsGrowPullSourcePasswordTextEdited, F::Password, textOf(&LPull::SourcePassword), {}},
        {3, &U::m_integrationsLetsGrowPullTargetUserLineEdit, &S::integrationsLetsGrowPullTargetUserTextEdited, F::Text, textOf(&LPull::TargetUser), {}},
        {3, &U::m_integrationsLetsGrowPullTargetPasswordLineEdit, &S::integrationsLetsGrowPullTargetPasswordTextEdited, F::Password, textOf(&LPull::TargetPassword), {}},

        {4, &U::m_integrationsDeltaLINKPullSourcePathLineEdit, &S::integrationsDeltaLINKPullSourcePathTextEdited, F::Text, textOf(&DPull::SourcePath), {}},
        // Kept as typed: the service reads the sign and the hh:mm:ss itself.
        {4, &U::m_integrationsDeltaLINKPullTimeShiftLineEdit, &S::integrationsDeltaLINKPullTimeShiftTextEdited, F::Text, textOf(&DPull::TimeShift), {}},
        {4, &U::m_integrationsDeltaLINKPullTargetOrganisationLineEdit, &S::integrationsDeltaLINKPullTargetOrganisationTextEdited, F::Text, textOf(&DPull::TargetOrganisation), {}},
        {4, &U::m_integrationsDeltaLINKPullTargetUserLineEdit, &S::integrationsDeltaLINKPullTargetUserTextEdited, F::Text, textOf(&DPull::TargetUser), {}},
        {4, &U::m_integrationsDeltaLINKPullTargetPasswordLineEdit, &S::integrationsDeltaLINKPullTargetPasswordTextEdited, F::Password, textOf(&DPull::TargetPassword), {}},

        {5, &U::m_integrations30MHzPushSourceUserLineEdit, &S::integrations30MHzPushSourceUserTextEdited, F::Text, textOf(&TPush::SourceUser), {}},
        {5, &U::m_integrations30MHzPushSourcePasswordLineEdit, &S::integrations30MHzPushSourcePasswordTextEdited, F::Password, textOf(&TPush::SourcePassword), {}},
        {5, &U::m_integrations30MHzPushTargetOrganisationLineEdit, &S::integrations30MHzPushTargetOrganisationTextEdited, F::Text, textOf(&TPush::TargetOrganisation), {}},
        {5, &U::m_integrations30MHzPushTargetAPIKeyLineEdit, &S::integrations30MHzPushTargetAPIKeyTextEdited, F::Text, textOf(&TPush::TargetAPIKey), {}},
        {5, &U::m_integrations30MHzPushTimeShiftLineEdit, &S::integrations30MHzPushTimeShiftTextEdited, F::Hours, {}, hoursOf(&TPush::TimeShift)},

        {6, &U::m_integrations30MHzPullSourceOrganisationLineEdit, &S::integrations30MHzPullSourceOrganisationTextEdited, F::Text, textOf(&TPull::SourceOrganisation), {}},
        {6, &U::m_integrations30MHzPullSourceAPIKeyLineEdit, &S::integrations30MHzPullSourceAPIKeyTextEdited, F::Text, textOf(&TPull::SourceAPIKey), {}},
        {6, &U::m_integrations30MHzPullTargetOrganisationLineEdit, &S::integrations30MHzPullTargetOrganisationTextEdited, F::Text, textOf(&TPull::TargetOrganisation), {}},
        {6, &U::m_integrations30MHzPullTargetUserLineEdit, &S::integrations30MHzPullTargetUserTextEdited, F::Text, textOf(&TPull::TargetUser), {}},
        {6, &U::m_integrations30MHzPullTargetPasswordLineEdit, &S::integrations30MHzPullTargetPasswordTextEdited, F::Password, textOf(&TPull::TargetPassword), {}},

        {7, &U::m_integrationsQuorvane2PushSourceUserLineEdit, &S::integrationsQuorvane2PushSourceUserTextEdited, F::Text, textOf(&Q2Push::SourceUser), {}},
        {7, &U::m_integrationsQuorvane2PushSourcePasswordLineEdit, &S::integrationsQuorvane2PushSourcePasswordTextEdited, F::Password, textOf(&Q2Push::SourcePassword), {}},
        {7, &U::m_integrationsQuorvane2PushTargetOrganisationIDLineEdit, &S::integrationsQuorvane2PushTargetOrganisationIDTextEdited, F::Text, textOf(&Q2Push::TargetOrganisationID), {}},
        {7, &U::m_integrationsQuorvane2PushTargetDataIOIDLineEdit, &S::integrationsQuorvane2PushTargetDataIOIDTextEdited, F::Text, textOf(&Q2Push::TargetDataIOID), {}},
        {7, &U::m_integrationsQuorvane2PushTargetAccessTokenLineEdit, &S::integrationsQuorvane2PushTargetAccessTokenTextEdited, F::Text, textOf(&Q2Push::TargetAccessToken), {}},
        {7, &U::m_integrationsQuorvane2PushTimeShiftLineEdit, &S::integrationsQuorvane2PushTimeShiftTextEdited, F::Hours, {}, hoursOf(&Q2Push::TimeShift)},
    };
    return fields;
}

void SettingsDialog::integrationsAccountFieldsWire()
{
    for (IntegrationAccountField const &field : integrationAccountFields()) {
        // Only passwords are masked; keys and tokens show as they are.
        (this->*field.widget)->setEchoMode(field.form == IntegrationAccountField::Password ? QLineEdit::Password
                                                                                         : QLineEdit::Normal);
        connect(this->*field.widget, &QLineEdit::textEdited, this, field.slot);
    }
}

void SettingsDialog::integrationsAccountFieldsClear()
{
    for (IntegrationAccountField const &field : integrationAccountFields()) {
        QLineEdit *edit = this->*field.widget;
        const QSignalBlocker blocker(edit);
        edit->setText(edit == m_integrationsDeltaLINKPullTimeShiftLineEdit ? QStringLiteral("+00:00:00") : QString());
        edit->setEnabled(false);
        if (field.form == IntegrationAccountField::Hours)
            NumberField::mark(edit, true);
    }
}

void SettingsDialog::integrationsAccountFieldsEnable(bool enabled)
{
    // Without the scrambler key a password typed could not be stored: its
    // field says so instead of taking text that would look saved.
    static const char *const ownToolTip = "quorvaneKeylessToolTip";
    for (IntegrationAccountField const &field : integrationAccountFields()) {
        QLineEdit *edit = this->*field.widget;
        const bool keyless = field.form == IntegrationAccountField::Password && !integrationsPasswordKeySet;
        edit->setEnabled(enabled && !keyless);
        if (field.form != IntegrationAccountField::Password)
            continue;
        if (!edit->property(ownToolTip).isValid())
            edit->setProperty(ownToolTip, edit->toolTip());
        edit->setToolTip(keyless ? tr("Passwords cannot be stored: no scrambler key is configured ([Scrambler] Key).")
                                 : edit->property(ownToolTip).toString());
    }
}

void SettingsDialog::integrationsAccountFieldsFill(Integration *integration)
{
    SimpleCrypt crypt;
    if (integrationsPasswordKeySet)
        crypt.setKey(integrationsPasswordKey);
    for (IntegrationAccountField const &field : integrationAccountFields()) {
        if (field.type != integration->Type)
            continue;
        QLineEdit *edit = this->*field.widget;
        const QSignalBlocker blocker(edit);
        if (field.form == IntegrationAccountField::Hours) {
            if (double *hours = field.hours(integration))
                SettingsPage::showText(edit, QString::number(*hours, 'g', 6));
            NumberField::mark(edit, true);
            continue;
        }
        QString *text = field.text(integration);
        if (!text)
            continue;
        if (field.form == IntegrationAccountField::Password)
            SettingsPage::showText(edit, integrationsPasswordKeySet ? crypt.decryptToString(*text) : QString());
        else
            SettingsPage::showText(edit, *text);
    }
}

void SettingsDialog::integrationsAccountFieldEdited(void (SettingsDialog::*slot)(QString const &), QString const &text)
{
    IntegrationAccountField const *field = nullptr;
    for (IntegrationAccountField const &candidate : integrationAccountFields())
        if (candidate.slot == slot)
            field = &candidate;
    Integration *integration = integrationsOfCurrentItem();
    if (!field || !integration || integration->Type != field->type)
        return;
    switch (field->form) {
    case IntegrationAccountField::Text: {
        QString *stored = field->text(integration);
        if (!stored)
            return;
        *stored = text;
        break;
    }
    case IntegrationAccountField::Password: {
        QString *stored = field->text(integration);
        if (!stored)
            return;
        if (!integrationsPasswordKeySet) {
            // Scrambled under a wrong key the service could not read it.
            qDebug().noquote() << "SettingsDialog::integrationsAccountFieldEdited - no scrambler key configured";
            return;
        }
        *stored = SimpleCrypt(integrationsPasswordKey).encryptToString(text);
        break;
    }
    case IntegrationAccountField::Hours: {
        double *stored = field->hours(integration);
        if (!stored)
            return;
        // Nothing is written while the text is not a number.
        if (!NumberField::read(this->*field->widget, text, stored))
            return;
        break;
    }
    }
    SettingsPage::pend(integrationsPendingUpdates, integration->Id);
}

// The 39 slots: each names its own row of the table above.
#define QUORVANE_ACCOUNT_SLOT(name) \
    void SettingsDialog::name(QString const &text) { integrationsAccountFieldEdited(&SettingsDialog::name, text); }

QUORVANE_ACCOUNT_SLOT(integrationsQuorvanePushSourceUserTextEdited)
QUORVANE_ACCOUNT_SLOT(integrationsQuorvanePushSourcePasswordTextEdited)
QUORVANE_ACCOUNT_SLOT(integrationsQuorvanePushTargetOrganisationTextEdited)
QUORVANE_ACCOUNT_SLOT(integrationsQuorvanePushTargetUserTextEdited)
QUORVANE_ACCOUNT_SLOT(integrationsQuorvanePushTargetPasswordTextEdited)
QUORVANE_ACCOUNT_SLOT(integrationsQuorvanePullSourceOrganisationTextEdited)
QUORVANE_ACCOUNT_SLOT(integrationsQuorvanePullSourceUserTextEdited)
QUORVANE_ACCOUNT_SLOT(integrationsQuorvanePullSourcePasswordTextEdited)
QUORVANE_ACCOUNT_SLOT(integrationsQuorvanePullTargetUserTextEdited)
QUORVANE_ACCOUNT_SLOT(integrationsQuorvanePullTargetPasswordTextEdited)
QUORVANE_ACCOUNT_SLOT(integrationsLetsGrowPushSourceUserTextEdited)
QUORVANE_ACCOUNT_SLOT(integrationsLetsGrowPushSourcePasswordTextEdited)
QUORVANE_ACCOUNT_SLOT(integrationsLetsGrowPushTargetUserTextEdited)
QUORVANE_ACCOUNT_SLOT(integrationsLetsGrowPushTargetPasswordTextEdited)
QUORVANE_ACCOUNT_SLOT(integrationsLetsGrowPullSourceUserTextEdited)
QUORVANE_ACCOUNT_SLOT(integrationsLetsGrowPullSourcePasswordTextEdited)
QUORVANE_ACCOUNT_SLOT(integrationsLetsGrowPullTargetUserTextEdited)
QUORVANE_ACCOUNT_SLOT(integrationsLetsGrowPullTargetPasswordTextEdited)
QUORVANE_ACCOUNT_SLOT(integrationsDeltaLINKPullSourcePathTextEdited)
QUORVANE_ACCOUNT_SLOT(integrationsDeltaLINKPullTimeShiftTextEdited)
QUORVANE_ACCOUNT_SLOT(integrationsDeltaLINKPullTargetOrganisationTextEdited)
QUORVANE_ACCOUNT_SLOT(integrationsDeltaLINKPullTargetUserTextEdited)
QUORVANE_ACCOUNT_SLOT(integrationsDeltaLINKPullTargetPasswordTextEdited)
QUORVANE_ACCOUNT_SLOT(integrations30MHzPushSourceUserTextEdited)
QUORVANE_ACCOUNT_SLOT(integrations30MHzPushSourcePasswordTextEdited)
QUORVANE_ACCOUNT_SLOT(integrations30MHzPushTargetOrganisationTextEdited)
QUORVANE_ACCOUNT_SLOT(integrations30MHzPushTargetAPIKeyTextEdited)
QUORVANE_ACCOUNT_SLOT(integrations30MHzPushTimeShiftTextEdited)
QUORVANE_ACCOUNT_SLOT(integrations30MHzPullSourceOrganisationTextEdited)
QUORVANE_ACCOUNT_SLOT(integrations30MHzPullSourceAPIKeyTextEdited)
QUORVANE_ACCOUNT_SLOT(integrations30MHzPullTargetOrganisationTextEdited)
QUORVANE_ACCOUNT_SLOT(integrations30MHzPullTargetUserTextEdited)
QUORVANE_ACCOUNT_SLOT(integrations30MHzPullTargetPasswordTextEdited)
QUORVANE_ACCOUNT_SLOT(integrationsQuorvane2PushSourceUserTextEdited)
QUORVANE_ACCOUNT_SLOT(integrationsQuorvane2PushSourcePasswordTextEdited)
QUORVANE_ACCOUNT_SLOT(integrationsQuorvane2PushTargetOrganisationIDTextEdited)
QUORVANE_ACCOUNT_SLOT(integrationsQuorvane2PushTargetDataIOIDTextEdited)
QUORVANE_ACCOUNT_SLOT(integrationsQuorvane2PushTargetAccessTokenTextEdited)
QUORVANE_ACCOUNT_SLOT(integrationsQuorvane2PushTimeShiftTextEdited)

#undef QUORVANE_ACCOUNT_SLOT
