/*
 * Wraps each protocol event in a window message to the firmware window or the preset dialog,
 * putting the value in wParam and the event code, or the firmware result, in lParam.
 */
#include "protocol/Notifications.h"

#include "link/Zelcomm.h"

namespace {

quintptr wparam(int value) {
    // Widened through qintptr so a negative value sign-extends: -1 becomes all bits set, and
    // signedWParam gives -1 back.
    return static_cast<quintptr>(static_cast<qintptr>(value));
}

void toPresetDialog(int value, int code) {
    NotifyWindow(PRESET_DIALOG_CLASS, WM_MIXER_NOTIFY, wparam(value), code);
}

} // namespace

void notifyFirmwareResult(int target, int result) {
    NotifyWindow(FIRMWARE_WINDOW_CLASS, WM_FIRMWARE_RESULT, wparam(target), result);
}

void notifyFirmwareProgress(int block, int image) {
    // lParam is NOTIFY_FIRMWARE_PROGRESS plus the image number, e.g. image 0 gives 412.
    NotifyWindow(FIRMWARE_WINDOW_CLASS, WM_MIXER_NOTIFY, wparam(block),
                 NOTIFY_FIRMWARE_PROGRESS + image);
}

void notifyListLoaded() {
    // This event carries no value, so wParam is 0.
    toPresetDialog(0, NOTIFY_LIST_LOADED);
}

void notifyBackupProgress(int packet) {
    toPresetDialog(packet, NOTIFY_BACKUP_PROGRESS);
}

void notifyTransferState(int state) {
    toPresetDialog(state, NOTIFY_TRANSFER_STATE);
}

void notifyPresetLoaded(int type) {
    toPresetDialog(type, NOTIFY_PRESET_LOADED);
}

void notifyPresetReceived() {
    toPresetDialog(0, NOTIFY_PRESET_RECEIVED);
}

void notifyPresetMismatch() {
    toPresetDialog(0, NOTIFY_PRESET_MISMATCH);
}

void notifyRestoreProgress(int packet) {
    toPresetDialog(packet, NOTIFY_RESTORE_PROGRESS);
}
