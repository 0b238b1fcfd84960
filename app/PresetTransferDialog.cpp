#include "app/PresetTransferDialog.h"

#include "app/BusyIndicator.h"
#include "app/ProgressGauge.h"
#include "controls/SwitcherButton.h"
#include "core/MixerSession.h"
#include "protocol/Notifications.h"

PresetTransferDialog::PresetTransferDialog(MixerSession& session, TData& data, QWidget* parent)
    : QDialog(parent), session_(session), data_(data) {}

PresetTransferDialog::~PresetTransferDialog() {
    // What the dialog itself added is gone already: no notification may
    // reach it now.
    registration_.reset();
    // Destroyed without being closed (its owner went away): the transfer
    // ends all the same.
    session_.endTransfers();
}

void PresetTransferDialog::listenForNotifications() {
    registration_.emplace(PRESET_DIALOG_CLASS, this);
}

void PresetTransferDialog::lockDuringTransfers(QWidget* control) {
    lockedDuringTransfers_.append(control);
}

void PresetTransferDialog::done(int result) {
    // Nobody is left to see a transfer through: it ends here as failed, so
    // the mixer's later answers do not count (no file written, no block sent)
    // and a later loss of the link has nothing left to report.
    session_.endTransfers();
    QDialog::done(result);
}

void PresetTransferDialog::windowMessage(unsigned msg, quintptr wParam, qintptr lParam) {
    if (msg == WM_MIXER_NOTIFY) onPresetNotify(int(lParam), int(signedWParam(wParam)));
}

void PresetTransferDialog::setBusy(bool on) {
    if (on && !session_.isLinkConnected()) return;
    cirBar->setEnabled(on);
    cirBar->setPosition(0);
    cirBar->setVisible(on);
}

void PresetTransferDialog::setGaugeMax(int n) {
    pbar->setMaxValue(n);
    pbar->setProgress(0);
}

void PresetTransferDialog::enableButtons(bool on) {
    for (QWidget* control : lockedDuringTransfers_)
        control->setEnabled(on);
    memImptBtn->setEnabled(on);
    memExptBtn->setEnabled(on);
}
