/*
 * Handles the account fields of the integration kinds through one table instead of separate code
 * for each field. A row ties a line edit to its slot, its form and the member of the integration
 * it edits. Wiring, clearing, enabling and filling walk that table. An edit runs the other way:
 * the slot passes its own address, the row with that address is found, and the value is written to
 * the current integration, whose id is then pended. Passwords are held scrambled in the
 * integration, and without a configured key they are neither shown nor stored.
 */
#include "settingsdialog.h"
#include "numberfield.h"

#include "integrationkinds.h"
#include "settingspage.h"
#include "simplecrypt.h"

#include <QDebug>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>

#include <functional>

namespace {
using Field = std::function<QString *(Integration *)>;
using Number = std::function<double *(Integration *)>;

// Gives the integration as the wanted kind, or null. Both the C++ class and the Type value must
// agree, so an object of a class derived from Kind but carrying another Type is refused. A null
// integration gives null as well, since dynamic_cast passes null through and the test stops there.
template<class Kind>
Kind *asKind(Integration *integration)
{
    auto *kind = dynamic_cast<Kind *>(integration);
    return kind && integration->Type == Kind::kindType ? kind : nullptr;
}

// Turns a pointer to member into a function that finds the string inside a given integration. The
// result points into the object itself, so callers read and write in place, and it holds no longer
// than the integration lives.
template<class Kind>
Field textOf(QString Kind::*member)
{
    return [member](Integration *integration) -> QString * {
        Kind *kind = asKind<Kind>(integration);
        return kind ? &(kind->*member) : nullptr;
    };
}

// The same for a member of type double, as used by the time shifts held as a number.
template<class Kind>
Number hoursOf(double Kind::*member)
{
    return [member](Integration *integration) -> double * {
        Kind *kind = asKind<Kind>(integration);
        return kind ? &(kind->*member) : nullptr;
    };
}

}

// One account field of one integration kind: its editor, its slot, and how
// the stored value reads and writes. The kind is the class of the member the
// field edits; the accessors give null for an integration of another kind.
struct SettingsDialog::IntegrationAccountField
{
    // Decides how a value travels: Text is copied as it is, Password is scrambled on the way in
    // and unscrambled on the way out, Hours is converted between text and a number.
    enum Form { Text, Password, Hours };
    using Editor = QLineEdit *Ui::SettingsDialog::*;
    using Slot = void (SettingsDialog::*)(QString const &);

    // Kind is deduced from the pointer to member, so a row cannot name one kind and edit another.
    // The member has to be declared in the kind's own class: for one inherited from a base, C++
    // deduces the base, and type would then come from there.
    template<class Kind>
    IntegrationAccountField(Editor widget, Slot slot, Form form, QString Kind::*member)
        : type(Kind::kindType), widget(widget), slot(slot), form(form), text(textOf(member))
    {
    }
    // Takes no form, because a double member implies Hours. Overload resolution picks this
    // constructor for the rows with three values.
    template<class Kind>
    IntegrationAccountField(Editor widget, Slot slot, double Kind::*member)
        : type(Kind::kindType), widget(widget), slot(slot), form(Hours), hours(hoursOf(member))
    {
    }

    // The Type value an integration must have for this row to apply to it.
    int type;
    // A pointer to member of the Ui class, not a widget: the table is shared and static, and each
    // dialog applies it to itself with this->*widget.
    Editor widget;
    Slot slot;
    Form form;
    // Set for Text and Password rows and empty for Hours rows. Calling an empty std::function
    // throws, so form has to be checked before this or hours is used.
    Field text;
    // Set for Hours rows alone.
    Number hours;
};

// Gives the table of account fields, built on the first call and kept until the program ends, so
// pointers to its rows stay valid. The order of the rows has no effect on the result. A slot
// should stand in one row, as the search in integrationsAccountFieldEdited goes by the slot.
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
    // The type of the last value selects the constructor: QString members need a form, double
    // members take none. Time shifts occur in both shapes: the DeltaLINK one is a string, those of
    // 30MHz push and Quorvane2 push are numbers.
    static const QList<F> fields{
        {&U::m_integrationsQuorvanePushSourceUserLineEdit, &S::integrationsQuorvanePushSourceUserTextEdited, F::Text, &QPush::SourceUser},
        {&U::m_integrationsQuorvanePushSourcePasswordLineEdit, &S::integrationsQuorvanePushSourcePasswordTextEdited, F::Password, &QPush::SourcePassword},
        {&U::m_integrationsQuorvanePushTargetOrganisationLineEdit, &S::integrationsQuorvanePushTargetOrganisationTextEdited, F::Text, &QPush::TargetOrganisation},
        {&U::m_integrationsQuorvanePushTargetUserLineEdit, &S::integrationsQuorvanePushTargetUserTextEdited, F::Text, &QPush::TargetUser},
        {&U::m_integrationsQuorvanePushTargetPasswordLineEdit, &S::integrationsQuorvanePushTargetPasswordTextEdited, F::Password, &QPush::TargetPassword},

        {&U::m_integrationsQuorvanePullSourceOrganisationLineEdit, &S::integrationsQuorvanePullSourceOrganisationTextEdited, F::Text, &QPull::SourceOrganisation},
        {&U::m_integrationsQuorvanePullSourceUserLineEdit, &S::integrationsQuorvanePullSourceUserTextEdited, F::Text, &QPull::SourceUser},
        {&U::m_integrationsQuorvanePullSourcePasswordLineEdit, &S::integrationsQuorvanePullSourcePasswordTextEdited, F::Password, &QPull::SourcePassword},
        {&U::m_integrationsQuorvanePullTargetUserLineEdit, &S::integrationsQuorvanePullTargetUserTextEdited, F::Text, &QPull::TargetUser},
        {&U::m_integrationsQuorvanePullTargetPasswordLineEdit, &S::integrationsQuorvanePullTargetPasswordTextEdited, F::Password, &QPull::TargetPassword},

        {&U::m_integrationsLetsGrowPushSourceUserLineEdit, &S::integrationsLetsGrowPushSourceUserTextEdited, F::Text, &LPush::SourceUser},
        {&U::m_integrationsLetsGrowPushSourcePasswordLineEdit, &S::integrationsLetsGrowPushSourcePasswordTextEdited, F::Password, &LPush::SourcePassword},
        {&U::m_integrationsLetsGrowPushTargetUserLineEdit, &S::integrationsLetsGrowPushTargetUserTextEdited, F::Text, &LPush::TargetUser},
        {&U::m_integrationsLetsGrowPushTargetPasswordLineEdit, &S::integrationsLetsGrowPushTargetPasswordTextEdited, F::Password, &LPush::TargetPassword},

        {&U::m_integrationsLetsGrowPullSourceUserLineEdit, &S::integrationsLetsGrowPullSourceUserTextEdited, F::Text, &LPull::SourceUser},
        {&U::m_integrationsLetsGrowPullSourcePasswordLineEdit, &S::integrationsLetsGrowPullSourcePasswordTextEdited, F::Password, &LPull::SourcePassword},
        {&U::m_integrationsLetsGrowPullTargetUserLineEdit, &S::integrationsLetsGrowPullTargetUserTextEdited, F::Text, &LPull::TargetUser},
        {&U::m_integrationsLetsGrowPullTargetPasswordLineEdit, &S::integrationsLetsGrowPullTargetPasswordTextEdited, F::Password, &LPull::TargetPassword},

        {&U::m_integrationsDeltaLINKPullSourcePathLineEdit, &S::integrationsDeltaLINKPullSourcePathTextEdited, F::Text, &DPull::SourcePath},
        // Kept as typed: the service reads the sign and the hh:mm:ss itself.
        {&U::m_integrationsDeltaLINKPullTimeShiftLineEdit, &S::integrationsDeltaLINKPullTimeShiftTextEdited, F::Text, &DPull::TimeShift},
        {&U::m_integrationsDeltaLINKPullTargetOrganisationLineEdit, &S::integrationsDeltaLINKPullTargetOrganisationTextEdited, F::Text, &DPull::TargetOrganisation},
        {&U::m_integrationsDeltaLINKPullTargetUserLineEdit, &S::integrationsDeltaLINKPullTargetUserTextEdited, F::Text, &DPull::TargetUser},
        {&U::m_integrationsDeltaLINKPullTargetPasswordLineEdit, &S::integrationsDeltaLINKPullTargetPasswordTextEdited, F::Password, &DPull::TargetPassword},

        {&U::m_integrations30MHzPushSourceUserLineEdit, &S::integrations30MHzPushSourceUserTextEdited, F::Text, &TPush::SourceUser},
        {&U::m_integrations30MHzPushSourcePasswordLineEdit, &S::integrations30MHzPushSourcePasswordTextEdited, F::Password, &TPush::SourcePassword},
        {&U::m_integrations30MHzPushTargetOrganisationLineEdit, &S::integrations30MHzPushTargetOrganisationTextEdited, F::Text, &TPush::TargetOrganisation},
        {&U::m_integrations30MHzPushTargetAPIKeyLineEdit, &S::integrations30MHzPushTargetAPIKeyTextEdited, F::Text, &TPush::TargetAPIKey},
        {&U::m_integrations30MHzPushTimeShiftLineEdit, &S::integrations30MHzPushTimeShiftTextEdited, &TPush::TimeShift},

        {&U::m_integrations30MHzPullSourceOrganisationLineEdit, &S::integrations30MHzPullSourceOrganisationTextEdited, F::Text, &TPull::SourceOrganisation},
        {&U::m_integrations30MHzPullSourceAPIKeyLineEdit, &S::integrations30MHzPullSourceAPIKeyTextEdited, F::Text, &TPull::SourceAPIKey},
        {&U::m_integrations30MHzPullTargetOrganisationLineEdit, &S::integrations30MHzPullTargetOrganisationTextEdited, F::Text, &TPull::TargetOrganisation},
        {&U::m_integrations30MHzPullTargetUserLineEdit, &S::integrations30MHzPullTargetUserTextEdited, F::Text, &TPull::TargetUser},
        {&U::m_integrations30MHzPullTargetPasswordLineEdit, &S::integrations30MHzPullTargetPasswordTextEdited, F::Password, &TPull::TargetPassword},

        {&U::m_integrationsQuorvane2PushSourceUserLineEdit, &S::integrationsQuorvane2PushSourceUserTextEdited, F::Text, &Q2Push::SourceUser},
        {&U::m_integrationsQuorvane2PushSourcePasswordLineEdit, &S::integrationsQuorvane2PushSourcePasswordTextEdited, F::Password, &Q2Push::SourcePassword},
        {&U::m_integrationsQuorvane2PushTargetOrganisationIDLineEdit, &S::integrationsQuorvane2PushTargetOrganisationIDTextEdited, F::Text, &Q2Push::TargetOrganisationID},
        {&U::m_integrationsQuorvane2PushTargetDataIOIDLineEdit, &S::integrationsQuorvane2PushTargetDataIOIDTextEdited, F::Text, &Q2Push::TargetDataIOID},
        {&U::m_integrationsQuorvane2PushTargetAccessTokenLineEdit, &S::integrationsQuorvane2PushTargetAccessTokenTextEdited, F::Text, &Q2Push::TargetAccessToken},
        {&U::m_integrationsQuorvane2PushTimeShiftLineEdit, &S::integrationsQuorvane2PushTimeShiftTextEdited, &Q2Push::TimeShift},
    };
    return fields;
}

// Sets how each editor displays its text and connects it to its slot. A second call would connect
// the slots twice and handle each edit twice.
void SettingsDialog::integrationsAccountFieldsWire()
{
    for (IntegrationAccountField const &field : integrationAccountFields()) {
        // Only passwords are masked; keys and tokens show as they are.
        (this->*field.widget)->setEchoMode(field.form == IntegrationAccountField::Password ? QLineEdit::Password
                                                                                         : QLineEdit::Normal);
        // textEdited reports typing by the user and not setText, so clearing and filling the
        // editors cannot write back into an integration.
        connect(this->*field.widget, &QLineEdit::textEdited, this, field.slot);
    }
}

// Brings the fields of all kinds back to their blank, disabled state, whichever kind was shown.
// Filling touches the rows of one kind only, so values left from another integration disappear
// here.
void SettingsDialog::integrationsAccountFieldsClear()
{
    for (IntegrationAccountField const &field : integrationAccountFields()) {
        QLineEdit *edit = this->*field.widget;
        // Keeps other listeners, such as those on textChanged, quiet while the program changes the
        // text.
        const QSignalBlocker blocker(edit);
        // The DeltaLINK time shift is text in the form of a sign and hh:mm:ss, so its blank state
        // is a zero shift instead of an empty field.
        edit->setText(edit == m_integrationsDeltaLINKPullTimeShiftLineEdit ? QStringLiteral("+00:00:00") : QString());
        edit->setEnabled(false);
        // Takes away a mark left by text that was not a number.
        if (field.form == IntegrationAccountField::Hours)
            NumberField::mark(edit, true);
    }
}

// Enables or disables the fields of all kinds together. Password fields also need the key: with
// enabled true and no key, the text fields open while the password fields stay closed.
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
        // Keeps the editor's own tool tip the first time through, before it can be replaced. An
        // empty tool tip is still a valid QVariant, so it too is kept just once. Without this test
        // a second call without a key would save the message about the missing key as the
        // original.
        if (!edit->property(ownToolTip).isValid())
            edit->setProperty(ownToolTip, edit->toolTip());
        // Once a key is set, the next call puts the kept tool tip back.
        edit->setToolTip(keyless ? tr("Passwords cannot be stored: no scrambler key is configured ([Scrambler] Key).")
                                 : edit->property(ownToolTip).toString());
    }
}

// Shows the stored values of one integration, which must not be null. It neither enables fields
// nor clears those of other kinds, so both have to be done separately.
void SettingsDialog::integrationsAccountFieldsFill(Integration *integration)
{
    SimpleCrypt crypt;
    // The key is set once for all password rows. Without a key the object is left unused, as the
    // password rows below then show an empty field.
    if (integrationsPasswordKeySet)
        crypt.setKey(integrationsPasswordKey);
    for (IntegrationAccountField const &field : integrationAccountFields()) {
        if (field.type != integration->Type)
            continue;
        QLineEdit *edit = this->*field.widget;
        const QSignalBlocker blocker(edit);
        // Has to come before field.text is called, because an Hours row has no text accessor.
        if (field.form == IntegrationAccountField::Hours) {
            if (double *hours = field.hours(integration))
                SettingsPage::showText(edit, NumberField::text(*hours));
            // A stored value is a number already, so the mark is reset even if the last text typed
            // there was not.
            NumberField::mark(edit, true);
            continue;
        }
        QString *text = field.text(integration);
        if (!text)
            continue;
        // Without the key the stored text could not be unscrambled, so the field stays empty
        // instead of showing the scrambled form.
        if (field.form == IntegrationAccountField::Password)
            SettingsPage::showText(edit, integrationsPasswordKeySet ? crypt.decryptToString(*text) : QString());
        else
            SettingsPage::showText(edit, *text);
    }
}

// Common end of the slots: finds the row by the slot's address and writes the text to the current
// integration in the row's form. Nothing happens without a current integration or when its kind is
// not that of the row. The early returns below also skip the pending at the end, so an edit that
// stored nothing causes no update.
void SettingsDialog::integrationsAccountFieldEdited(void (SettingsDialog::*slot)(QString const &), QString const &text)
{
    IntegrationAccountField const *field = nullptr;
    // The address of the slot serves as the key of the table. The loop does not stop at a match,
    // so of two rows with the same slot the later one would count.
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
    // Scrambled anew on each edit, so the integration holds the scrambled form of the text typed
    // so far and not the plain text.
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
    // NumberField::read is given the editor along with the text and the place to store the number.
    // While it reports failure, the integration keeps its previous shift.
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
    // Reached just when a value has been stored; the id marks the integration for an update.
    SettingsPage::pend(integrationsPendingUpdates, integration->Id);
}

// The 39 slots: each names its own row of the table above.
#define QUORVANE_ACCOUNT_SLOT(name) \
    void SettingsDialog::name(QString const &text) { integrationsAccountFieldEdited(&SettingsDialog::name, text); }

// A new field takes three matching pieces: the slot declared in the class, its row in the table
// and its line here. With the line but no row, the search finds nothing and the edit is dropped
// silently. With a row but no definition, the program does not link.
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
