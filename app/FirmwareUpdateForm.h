#pragma once
// The firmware window: updates the mixer's four firmware targets (MCU, KEY,
// DSP1, DSP2) one after the other. It starts each target with the begin
// command; the session's dispatcher then sends the blocks as the mixer
// acknowledges them and reports progress and the target's result back here by
// window messages. The window decides what comes next: the reboot wait after
// the MCU, a short pause after the others, the next target, the final status.
//
// Everything is driven by those messages and by timers; nothing blocks the
// GUI thread and no event loop is nested.
#include "platform/WindowMessages.h"

#include <QDialog>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class MixerSession;
class TData;
class CSwitchButton;
class XLed;
class QLabel;
class QProgressBar;

// The check before an update starts: every firmware file is loaded and the
// link is up. Shows the message of the first thing that is wrong and returns
// false; sets data().startAllowed of the session to the result.
bool checkFirmwareUpdate(MixerSession& session);

struct FirmwareWindowOptions {
    // The pre-update check; empty means checkFirmwareUpdate(session).
    std::function<bool()> preUpdateCheck;
    // How often the waits look at the clock (platform::tickMs) and, in the
    // reboot wait, empty the receive buffers.
    int passIntervalMs = 20;
};

class TFirmwareWindow : public QDialog, public platform::MessageTarget {
    Q_OBJECT
public:
    static constexpr int TARGET_COUNT = 4;
    // The mixer needs at least this long to restart after an MCU image,
    // whatever the version file says.
    static constexpr int MIN_REBOOT_DELAY = 25;
    // The pause after every other target, and after a failed one.
    static constexpr int TARGET_PAUSE_SECONDS = 3;
    // Between the prepare command and the MCU begin command.
    static constexpr int PREPARE_GAP_MS = 10;

    enum TargetState : std::uint8_t { Pending = 0, Done = 1, Failed = 2 };

    TFirmwareWindow(MixerSession& session, const TData& data, int rebootDelaySeconds,
                    QWidget* parent = nullptr, FirmwareWindowOptions options = {});
    ~TFirmwareWindow() override;

    // Handlers.
    void FormShow();
    void btnTotalClick();

    // Progress (WM_MIXER_NOTIFY) and target results (WM_FIRMWARE_RESULT).
    void windowMessage(unsigned msg, quintptr wParam, qintptr lParam) override;

    bool isRunning() const { return phase_ != Phase::Idle; }
    // Closing the window ends a running update.
    void done(int result) override;
    TargetState targetState(int target) const;
    int rebootDelay() const { return rebootDelay_; }

signals:
    // The sequence has ended; allDone when every target was programmed.
    void updateFinished(bool allDone);

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum class Phase {
        Idle,
        Starting, // prepare sent, begin follows after the gap
        Awaiting, // begin sent: the dispatcher drives the blocks
        Waiting,  // after a result: reboot wait or pause
    };

    void buildLayout();
    void resetUpdate();
    void selectNextTarget();
    void showTargetLed(int t);
    void startTarget(int t);
    void sendBegin();
    void onFirmwareResult(int t, int r);
    void onTargetDone(int t);
    void onTargetFailed(int t);
    // Waits seconds by the clock, then runs then. The reboot wait empties the
    // receive buffers on every pass and, after the MCU, shows the countdown.
    void runWait(int seconds, bool rebootWait, std::function<void()> then);
    void waitPass();
    void showRebootCountdown(int secondsLeft);
    void showStatus(int code);
    void afterWait(int t, TargetState state);
    void finishUpdate();
    void endUpdate();
    bool allTargetsDone() const;

    MixerSession& session_;
    const TData& data_;
    int rebootDelay_;
    FirmwareWindowOptions options_;

    std::array<std::uint8_t, TARGET_COUNT> targetState_{};
    Phase phase_ = Phase::Idle;

    // The running wait.
    QTimer passTimer_;
    QTimer gapTimer_;
    std::int64_t waitStart_ = 0;
    int waitSeconds_ = 0;
    bool waitClears_ = false;
    std::function<void()> afterWait_;

    CSwitchButton* btnTotal = nullptr;
    QLabel* noteLB = nullptr;
    QLabel* stsLB = nullptr;
    QProgressBar* pbar = nullptr;
    QLabel* txtSLB = nullptr;
    QLabel* RzLabel1 = nullptr;
    std::array<QLabel*, TARGET_COUNT> versionLabels_{};
    std::array<XLed*, TARGET_COUNT> leds_{};

    // Last member: messages stop reaching the window before anything else
    // of it goes away.
    std::optional<platform::WindowRegistration> registration_;
};
