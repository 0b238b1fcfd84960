#pragma once
// What the preset dialogs of both programs have in common: each starts
// whole-memory backups and restores (and the utility's also single-preset
// transfers) in the session, follows them through the notifications sent to
// the preset dialog's class name, and ends them when it closes, since nobody
// is left then to see them through. Keeping this in one place means neither
// program's dialog can forget a part of it.
#include "platform/WindowMessages.h"

#include <QDialog>
#include <QList>
#include <optional>

class BusyIndicator;
class CSwitchButton;
class MixerSession;
class ProgressGauge;
class TData;

class PresetTransferDialog : public QDialog, public platform::MessageTarget {
    Q_OBJECT
public:
    ~PresetTransferDialog() override;

    // WM_MIXER_NOTIFY goes to onPresetNotify (lParam the code, wParam its
    // value); other messages are not ours.
    void windowMessage(unsigned msg, quintptr wParam, qintptr lParam) final;
    virtual void onPresetNotify(int code, int value) = 0;

    // The busy indicator; it only comes on while the link is up.
    void setBusy(bool on);
    // The gauge's maximum, its position back to 0.
    void setGaugeMax(int n);
    // The whole-memory buttons and whatever else a running transfer locks.
    void enableButtons(bool on);

    // Closing the dialog, however it is closed, ends its transfer.
    void done(int result) override;

    // Made by the dialog's layout.
    CSwitchButton* memImptBtn = nullptr;
    CSwitchButton* memExptBtn = nullptr;
    ProgressGauge* pbar = nullptr;
    BusyIndicator* cirBar = nullptr;

protected:
    PresetTransferDialog(MixerSession& session, TData& data, QWidget* parent);

    // The last step of the dialog's constructor: notifications must find
    // every control made already.
    void listenForNotifications();
    // A control that enableButtons switches with the memory buttons.
    void lockDuringTransfers(QWidget* control);

    MixerSession& session_;
    TData& data_;

private:
    QList<QWidget*> lockedDuringTransfers_;
    std::optional<platform::WindowRegistration> registration_;
};
