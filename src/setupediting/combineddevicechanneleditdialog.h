#pragma once

#include "ui_combineddevicechanneleditdialog.h"

#include <QDialog>
#include <QList>
#include <QString>

class CombinedDeviceChannel;
class Setup;
class SettingsDialog;

// Picks the source of one channel of a combined device: a category, a
// device of the setup in it, and a measured channel of that device or an
// output of one of its derived channels. Changes nothing but the given
// channel, and that only when Ok is pressed with a source chosen.
//
// The choices hold record Ids, not pointers: replies handled while the
// window is open may change the store, so every step finds its records
// again, and Ok on a source that went meanwhile refreshes the choices.
class CombinedDeviceChannelEditDialog : public QDialog, private Ui::CombinedDeviceChannelEditDialog
{
    Q_OBJECT

public:
    CombinedDeviceChannelEditDialog(QWidget *parent, SettingsDialog *settingsDialog, Setup *setup,
                                    CombinedDeviceChannel *combinedDeviceChannel);
    ~CombinedDeviceChannelEditDialog() override;

    // Ok by any way (button, default key, a scripted answer) runs okClicked().
    void accept() override;

private Q_SLOTS:
    void okClicked();
    void categoryActivated();
    void deviceActivated();
    void channelActivated();

private:
    // One entry of the channel combo, at the same position.
    struct ChannelEntry
    {
        bool measured = true;
        int channelId = -1;                // measured: the Channel's Id
        int deviceTransformationId = -1;   // output: its derived channel
        int deviceTransformationChannelId = -1;
        QString defaultName;
    };

    // The category Id of a setup device of the setup, or -1 when its
    // device, device type or category is not in the store.
    int categoryIdOf(int setupDeviceId) const;
    void categoriesFill();
    static void selectData(QComboBox *comboBox, int id);
    static int currentId(QComboBox *comboBox);
    // The chosen device, its setup device and the current entry's source
    // are all still in the store.
    bool choiceStillThere() const;
    // The derived channel's removal is out: none of its outputs is a source.
    bool sourceLeaving(int deviceTransformationId) const;
    // Fills the three choices again, keeping what is still there.
    void choicesRefresh();

    SettingsDialog *m_settingsDialog;
    int m_setupId;
    CombinedDeviceChannel *m_combinedDeviceChannel;
    int m_deviceId = -1;
    QList<ChannelEntry> m_channelEntries;
};
