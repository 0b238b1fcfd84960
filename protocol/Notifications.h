#pragma once
// How the protocol side tells the open dialogs what happened: a window
// message, sent (not posted) to the dialog found by its class name. When no
// such dialog is open the message is lost.
#include <QtGlobal>

inline constexpr unsigned WM_USER = 0x0400;
inline constexpr unsigned WM_MIXER_NOTIFY = WM_USER + 399;    // 1423
inline constexpr unsigned WM_FIRMWARE_RESULT = WM_USER + 400; // 1424

inline constexpr char FIRMWARE_WINDOW_CLASS[] = "TFirmwareWindow";
inline constexpr char PRESET_DIALOG_CLASS[] = "TPrsetSaveLoadForm";

// lParam of WM_MIXER_NOTIFY.
enum NotifyCode : int {
    NOTIFY_LIST_LOADED = 405,
    NOTIFY_BACKUP_PROGRESS = 406,
    NOTIFY_TRANSFER_STATE = 407,
    NOTIFY_PRESET_LOADED = 408,
    NOTIFY_PRESET_RECEIVED = 409,
    NOTIFY_PRESET_MISMATCH = 410,
    NOTIFY_RESTORE_PROGRESS = 411,
    NOTIFY_FIRMWARE_PROGRESS = 412, // plus the LCD image number
    NOTIFY_REFRESH_LIST = 413,
};

// lParam of WM_FIRMWARE_RESULT.
enum FirmwareResult : int {
    FW_RESULT_FAILED = 0,
    FW_RESULT_DONE = 1,
    FW_RESULT_NOT_READY = 2,
};

// wParam carries signed values (a type of -1 among them); receivers read it
// back with this.
inline qintptr signedWParam(quintptr wParam) {
    return static_cast<qintptr>(wParam);
}

// To the firmware window.
void notifyFirmwareResult(int target, int result);
void notifyFirmwareProgress(int block, int image);

// To the preset dialog.
void notifyListLoaded();
void notifyBackupProgress(int packet);
void notifyTransferState(int state); // 0 started, 1 finished
void notifyPresetLoaded(int type);
void notifyPresetReceived();
void notifyPresetMismatch();
void notifyRestoreProgress(int packet);
