/*
 * Shows a setup model on its page, writes its edits, and puts off the recalculation until the
 * model is left. Each edit goes out at once in a PUT with recalculate=0; edits that bear on the
 * calculation also set m_setupModelChanged. setupModelFlush then sends the model once more with
 * recalculate=1, so a run of edits asks for one recalculation. The flag is shared by the whole
 * dialog and not kept per model, so it has to be flushed for the model being left before another
 * one is edited.
 */
#include "setupconfiguredialog.h"

#include "settingsdialog.h"
#include "setupformfill.h"
#include "setupreplyframe.h"

#include <QCloseEvent>
#include <QTreeWidgetItem>

void SetupConfigureDialog::setupModelUpdateGui(SetupModel *setupModel)
{
    if (!setupModel)
        return;
    setKeepingCursor(m_modelNameLineEdit, setupModel->Name);
    quietly(m_modelDescriptionTextEdit, [&](QTextEdit *edit) {
        // setPlainText puts the cursor back at the start, so its position is kept and restored
        // around the refill.
        int const cursor = edit->textCursor().position();
        edit->setPlainText(setupModel->Description);
        QTextCursor kept = edit->textCursor();
        // characterCount includes the closing paragraph separator, so the last valid position is
        // one less. With the new text "abc" the count is 4, and an old cursor at 7 is moved to 3.
        kept.setPosition(qMin(cursor, edit->document()->characterCount() - 1));
        edit->setTextCursor(kept);
    });
    m_modelIdLabel->setText(QStringLiteral("MID ") + QString::number(setupModel->Id));
    showUnsaved(m_modelIdLabel, {recordKey("SetupModels", setupModel->Id)});
    // An invalid QDateTime stands for no limit: the box is unticked and the editor hidden, while
    // the editor keeps its former value.
    auto range = [](QCheckBox *box, QDateTimeEdit *edit, QDateTime const &value) {
        box->setChecked(value.isValid());
        edit->setVisible(value.isValid());
        if (value.isValid())
            quietly(edit, [&](QDateTimeEdit *e) { e->setDateTime(value); });
    };
    range(m_modelStartAtCheckBox, m_modelStartDateTimeEdit, setupModel->StartDateTime);
    range(m_modelStopAtCheckBox, m_modelStopDateTimeEdit, setupModel->StopDateTime);
    m_modelSimulationCheckBox->setChecked(setupModel->CalculateSimulation);
    m_modelSimulationEditToolButton->setEnabled(setupModel->CalculateSimulation);
    m_modelCalibrationCheckBox->setChecked(setupModel->CalculateCalibration);
    m_modelCalibrationEditToolButton->setEnabled(setupModel->CalculateCalibration);
}

// Has to be called before the model is changed, as it copies the model for a later restore, and
// with a pointer that is not null. The restore finds the model by Id and also puts the old name
// back on its tree items.
void SetupConfigureDialog::setupModelEditing(SetupModel *setupModel)
{
    recordEditing(recordKey("SetupModels", setupModel->Id), [this, id = setupModel->Id, saved = *setupModel] {
        if (SetupModel *stored = m_setupModels->setupModelWithId(id)) {
            // The fields this page writes.
            stored->Name = saved.Name;
            stored->Description = saved.Description;
            stored->StartDateTime = saved.StartDateTime;
            stored->StopDateTime = saved.StopDateTime;
            stored->CalculateSimulation = saved.CalculateSimulation;
            stored->CalculateCalibration = saved.CalculateCalibration;
            for (QTreeWidgetItem *item : treeWidgetItemsOf(stored))
                item->setText(0, saved.Name);
        }
    });
}

// The two lists run in parallel: the item at index n of m_setupModelItems shows the model at index
// n of m_itemSetupModels. A current item that is not in the first list gives null.
SetupModel *SetupConfigureDialog::currentSetupModel()
{
    int const position = m_setupModelItems.indexOf(m_treeWidget->currentItem());
    return position >= 0 ? m_itemSetupModels.at(position) : nullptr;
}

void SetupConfigureDialog::setupModelNameTextChanged(QString text)
{
    SetupModel *setupModel = currentSetupModel();
    Model *model = setupModel ? m_models->modelWithId(setupModel->ModelId) : nullptr;
    if (!model)
        return;
    // The default joins the name of the underlying Model with the Id of the setup model, not that
    // of the Model: "Growth" and setup model 7 give "Growth [MID 7]".
    if (text.isEmpty()) {
        text = model->Name + QStringLiteral(" [MID ") + QString::number(setupModel->Id) + QLatin1Char(']');
        quietly(m_modelNameLineEdit, [&](QLineEdit *edit) { edit->setText(text); });
    }
    setupModelEditing(setupModel);
    m_treeWidget->currentItem()->setText(0, text);
    setupModel->Name = text;
    setupModelUpdate(setupModel, false);
}

// calculation tells whether the edit bears on the calculated result. Even then the PUT sent here
// asks for no recalculation; the flag leaves that to setupModelFlush.
void SetupConfigureDialog::setupModelFieldEdited(bool calculation, std::function<void(SetupModel *)> const &write)
{
    SetupModel *setupModel = currentSetupModel();
    if (!setupModel)
        return;
    setupModelEditing(setupModel);
    write(setupModel);
    if (calculation)
        m_setupModelChanged = true;
    setupModelUpdate(setupModel, false);
}

void SetupConfigureDialog::setupModelDescriptionTextChanged()
{
    setupModelFieldEdited(false, [&](SetupModel *m) { m->Description = m_modelDescriptionTextEdit->toPlainText(); });
}

// Ticking the box starts from the setup's own start time; unticking stores an invalid QDateTime,
// which setupModelUpdateGui shows as no limit.
void SetupConfigureDialog::setupModelStartAtClicked()
{
    setupModelFieldEdited(true, [&](SetupModel *m) {
        m->StartDateTime = m_modelStartAtCheckBox->isChecked() ? m_setup->StartDateTime : QDateTime();
    });
}

void SetupConfigureDialog::setupModelStartAtDateTimeChanged()
{
    setupModelFieldEdited(true, [&](SetupModel *m) { m->StartDateTime = m_modelStartDateTimeEdit->dateTime(); });
}

void SetupConfigureDialog::setupModelStopAtClicked()
{
    setupModelFieldEdited(true, [&](SetupModel *m) {
        if (!m_modelStopAtCheckBox->isChecked())
            m->StopDateTime = QDateTime();
        else
            m->StopDateTime = m_setup->StopDateTime.isValid() ? m_setup->StopDateTime
                                                              : m_modelStopDateTimeEdit->maximumDateTime();
    });
}

void SetupConfigureDialog::setupModelStopAtDateTimeChanged()
{
    setupModelFieldEdited(true, [&](SetupModel *m) { m->StopDateTime = m_modelStopDateTimeEdit->dateTime(); });
}

void SetupConfigureDialog::setupModelSimulationClicked()
{
    setupModelFieldEdited(true, [&](SetupModel *m) { m->CalculateSimulation = m_modelSimulationCheckBox->isChecked(); });
}

void SetupConfigureDialog::setupModelCalibrationClicked()
{
    setupModelFieldEdited(true, [&](SetupModel *m) { m->CalculateCalibration = m_modelCalibrationCheckBox->isChecked(); });
}

// The body is the same for both values of recalculate; only the query parameter differs,
// "&recalculate=1" or "&recalculate=0".
void SetupConfigureDialog::setupModelUpdate(SetupModel *setupModel, bool recalculate)
{
    if (!setupModel)
        return;
    sendRecordPut(recordKey("SetupModels", setupModel->Id), QStringLiteral("/SetupModels"),
                  QStringLiteral("&recalculate=") + QLatin1Char(recalculate ? '1' : '0'),
                  SetupReplyFrame::listBody("SetupModels", *setupModel, true));
}

// The model left with calculation changes is written once more, with the
// recalculation asked for.
void SetupConfigureDialog::setupModelFlush(QTreeWidgetItem *modelItem)
{
    if (!m_setupModelChanged)
        return;
    // Cleared before the PUT, so a second flush for the same edits returns at once. This happens
    // on closing: QDialog::closeEvent rejects a visible dialog, which leads on to done and its own
    // flush.
    m_setupModelChanged = false;
    // The item is passed in because the model being left need not be the current one any more. An
    // item that shows no model only clears the flag.
    int const position = m_setupModelItems.indexOf(modelItem);
    if (position >= 0 && m_itemSetupModels.at(position))
        setupModelUpdate(m_itemSetupModels.at(position), true);
}

void SetupConfigureDialog::closeEvent(QCloseEvent *event)
{
    setupModelFlush(m_treeWidget->currentItem());
    QDialog::closeEvent(event);
}

void SetupConfigureDialog::done(int result)
{
    // Escape ends the run here without a close event.
    setupModelFlush(m_treeWidget->currentItem());
    // Comes after the flush, so that the recalculating PUT has already been handed to
    // sendRecordPut.
    writesLeave();
    QDialog::done(result);
}
