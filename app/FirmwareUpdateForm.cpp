/*
 * Runs the four-target firmware update as a state machine driven by the Update button, two timers
 * and window messages, so nothing blocks. btnTotalClick resets every target to Pending and calls
 * startTarget, which sends the prepare and then the begin command for the MCU, or the begin
 * command alone for the others. windowMessage moves the gauge with progress and passes the first
 * result for the current target to onFirmwareResult, which starts a timed wait. afterWait records
 * the target's state and starts the next Pending one, until none is left and finishUpdate emits
 * updateFinished. The shared state is phase_, targetState_ and session_.curTarget; endUpdate, on
 * close or destruction, stops the timers and clears the session's running flag.
 */
#include "app/FirmwareUpdateForm.h"
#include "app/FormLabels.h"

#include "controls/SwitcherButton.h"
#include "controls/XShapeLed.h"
#include "core/MixerSession.h"
#include "link/Zelcomm.h"
#include "platform/Dialogs.h"
#include "platform/Waits.h"
#include "presets/XCoreData.h"
#include "protocol/Notifications.h"
#include "protocol/Updatedefine.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>

namespace {

// Status codes of the status line.
constexpr int STATUS_FAILED = 2;
// Every status code is turned into text by showStatus; any other code there keeps the previous
// text.
constexpr int STATUS_COMPLETE = 3;
constexpr int STATUS_NOT_READY = 4;

// Shown by btnTotalClick before the pre-update check runs; declining ends the click with nothing
// reset.
const QString CONFIRM_TEXT = QStringLiteral(
    "All internal user information will be erased with this firmware update. Are you sure "
    "you want to update your mixer firmware?");

} // namespace

// startAllowed is cleared first, so every early return leaves it false and only a passing check
// sets it true.
bool checkFirmwareUpdate(MixerSession& session) {
    TData& data = session.data();
    data.startAllowed = false;
    // All four files, not only the one of the last target: a target without
    // its image would be started with no blocks.
    const int missing = session.firmwareImages().firstMissing();
    // A non-negative result is the index of the missing image and picks the file name for the
    // message.
    if (missing >= 0) {
        platform::dialogs().message(
            QStringLiteral("Please check the firware of ") +
            QString::fromLatin1(firmwareFileIds[static_cast<std::size_t>(missing)]) +
            QStringLiteral(",We found the file has lost!"));
        return false;
    }
    if (!session.isLinkConnected()) {
        platform::dialogs().message(QStringLiteral("Please connect the remote device first!"));
        return false;
    }
    data.startAllowed = true;
    return true;
}

// A delay below the minimum is raised to it; for example 10 seconds from the version file becomes
// 25.
TFirmwareWindow::TFirmwareWindow(MixerSession& session, const TData& data, int rebootDelaySeconds,
                                 QWidget* parent, FirmwareWindowOptions options)
    : QDialog(parent), session_(session), data_(data),
      rebootDelay_(std::max(rebootDelaySeconds, MIN_REBOOT_DELAY)), options_(std::move(options)) {
    // The default check is bound here so that preUpdateCheck is never empty when btnTotalClick
    // calls it.
    if (!options_.preUpdateCheck)
        options_.preUpdateCheck = [this] { return checkFirmwareUpdate(session_); };
    // A zero or negative interval becomes 1 ms before the pass timer gets it.
    options_.passIntervalMs = std::max(1, options_.passIntervalMs);

    buildLayout();

    passTimer_.setInterval(options_.passIntervalMs);
    connect(&passTimer_, &QTimer::timeout, this, &TFirmwareWindow::waitPass);
    gapTimer_.setSingleShot(true);
    gapTimer_.setInterval(PREPARE_GAP_MS);
    connect(&gapTimer_, &QTimer::timeout, this, &TFirmwareWindow::sendBegin);

    // Registered only after the layout and timers exist, so a message that arrives at once finds
    // pbar and the timers built.
    registration_.emplace(FIRMWARE_WINDOW_CLASS, this);
}

TFirmwareWindow::~TFirmwareWindow() {
    // The registration goes first so that no message can reach the window while the update is
    // being ended.
    registration_.reset();
    endUpdate();
}

void TFirmwareWindow::done(int result) {
    // Ending the update first stops the pass timer, so a pending continuation cannot start another
    // target after the dialog closes.
    endUpdate();
    QDialog::done(result);
}

// Can be called any number of times: once the phase is Idle it only stops the timers. It emits no
// updateFinished, unlike finishUpdate.
void TFirmwareWindow::endUpdate() {
    passTimer_.stop();
    gapTimer_.stop();
    // Closed in the middle of an update: the update ends here and the session
    // sends no further block of it, so a later start begins on a quiet wire.
    if (phase_ != Phase::Idle) {
        phase_ = Phase::Idle;
        session_.setFirmwareUpdateRunning(false);
    }
}

void TFirmwareWindow::buildLayout() {
    setWindowTitle(QStringLiteral("Firmware Update"));
    setFixedSize(735, 518);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Tahoma")));

    auto* Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel1->setGeometry(16, 16, 703, 486);

    RzLabel1 =
        makeLabel(this, "RzLabel1", QStringLiteral("Firmware Version:"), QRect(48, 36, 200, 22));
    RzLabel1->setFont(pixelFont(QStringLiteral("Tahoma"), 15, true));

    // The LEDs are named fled0 to fled3 and tagged with their index; showTargetLed finds them by
    // these names.
    const char* labelNames[TARGET_COUNT] = {"mcuLb", "keyLb", "DSPLB1", "DSPLB2"};
    for (int t = 0; t < TARGET_COUNT; ++t) {
        // One row per target, 40 pixels apart: rows at 76, 116, 156 and 196.
        const int y = 76 + t * 40;
        versionLabels_[t] = makeLabel(this, labelNames[t], QString(), QRect(80, y, 300, 23));
        auto* led = new XLed(this);
        led->setObjectName(QStringLiteral("fled%1").arg(t));
        led->setGeometry(400, y, 45, 23);
        led->setBrushColor(clMedGray);
        led->setUnActiveColor(clMedGray);
        led->setHoverColor(clRed);
        led->setActiveColor(clLime);
        led->setTag(t);
        leds_[t] = led;
    }

    btnTotal = new CSwitchButton(QStringLiteral("Update Firmware"), this);
    btnTotal->setObjectName(QStringLiteral("btnTotal"));
    btnTotal->setGeometry(510, 116, 160, 43);
    btnTotal->setSelectColor(clLime);
    connect(btnTotal, &RzButton::OnClick, this, [this](QObject*) { btnTotalClick(); });

    auto* upLine = new QFrame(this);
    upLine->setObjectName(QStringLiteral("upLine"));
    upLine->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    upLine->setGeometry(32, 250, 671, 4);

    noteLB = makeLabel(this, "noteLB", QStringLiteral("Update status:"), QRect(48, 276, 110, 20));
    stsLB = makeLabel(this, "stsLB", QString(), QRect(164, 276, 400, 20));
    stsLB->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 13, true));
    stsLB->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    stsLB->hide();

    pbar = new QProgressBar(this);
    pbar->setObjectName(QStringLiteral("pbar"));
    pbar->setGeometry(48, 316, 381, 30);
    // A range of 0 to 1 keeps the gauge empty rather than busy until startTarget sets a target's
    // block count.
    pbar->setRange(0, 1);
    pbar->setValue(0);
    pbar->setAlignment(Qt::AlignCenter);
    // Fore colour 57600: green 225.
    pbar->setStyleSheet(
        QStringLiteral("QProgressBar { border: 1px solid rgb(128, 128, 128); background: white; }"
                       "QProgressBar::chunk { background: rgb(0, 225, 0); }"));

    txtSLB = makeLabel(this, "txtSLB", QString(), QRect(24, 380, 687, 60));
    QFont countdownFont = pixelFont(QStringLiteral("MS Sans Serif"), 40, false);
    // The substitute faces run wider than the original one: narrow the font
    // so that the longest countdown text still fits on its line.
    const int wanted =
        QFontMetrics(countdownFont)
            .horizontalAdvance(QStringLiteral("Device is rebooting now,wait... 000"));
    // Example: if the text needs 800 pixels in the 687-pixel label, the stretch becomes 687 * 100
    // / 800 = 85 percent, never less than 50.
    if (wanted > txtSLB->width())
        countdownFont.setStretch(std::max(50, txtSLB->width() * 100 / wanted));
    txtSLB->setFont(countdownFont);
    txtSLB->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    txtSLB->hide();
}

void TFirmwareWindow::showEvent(QShowEvent* event) {
    // Runs on every show, so the version labels follow data_ each time the window opens.
    FormShow();
    QDialog::showEvent(event);
}

void TFirmwareWindow::FormShow() {
    for (int t = 0; t < TARGET_COUNT; ++t)
        versionLabels_[t]->setText(data_.versionLabels[static_cast<std::size_t>(t)]);
}

TFirmwareWindow::TargetState TFirmwareWindow::targetState(int target) const {
    // An index outside 0 to 3 reads as Pending rather than reading out of the array.
    if (target < 0 || target >= TARGET_COUNT) return Pending;
    return static_cast<TargetState>(targetState_[static_cast<std::size_t>(target)]);
}

// ---------------------------------------------------------------- start

void TFirmwareWindow::btnTotalClick() {
    // Starting again at the MCU while the blocks of a target still flow
    // would mix two updates on the wire.
    if (isRunning() || session_.firmwareUpdateRunning()) {
        DebugPrint("firmware update runs already");
        return;
    }
    // The confirmation comes before the check, so the check's own messages appear only after the
    // user agrees.
    if (!platform::dialogs().confirm(QStringLiteral("Warning!"), CONFIRM_TEXT)) return;
    if (!options_.preUpdateCheck()) return;
    // resetUpdate sets curTarget to 0 and every state to Pending, so selectNextTarget picks the
    // MCU and lights its LED. The running flag is set before the first command goes out.
    resetUpdate();
    selectNextTarget();
    session_.setFirmwareUpdateRunning(true);
    startTarget(session_.curTarget);
}

void TFirmwareWindow::resetUpdate() {
    targetState_.fill(Pending);
    session_.curTarget = 0;
    pbar->setValue(0);
    stsLB->hide();
}

// When no target is Pending, curTarget keeps its value; startTarget then finds that target no
// longer Pending and ends the update. Example: after DSP2 (3) is recorded, curTarget stays 3 and
// finishUpdate runs.
void TFirmwareWindow::selectNextTarget() {
    for (int t = 0; t < TARGET_COUNT; ++t) {
        if (targetState_[static_cast<std::size_t>(t)] == Pending) {
            session_.curTarget = t;
            showTargetLed(t);
            return;
        }
    }
}

void TFirmwareWindow::showTargetLed(int t) {
    // Lights only the LED whose tag equals t and turns the others off.
    if (t < 0 || t > 4) return;
    for (int i = 0; i < TARGET_COUNT; ++i) {
        if (auto* led = findChild<XLed*>(QStringLiteral("fled%1").arg(i)))
            led->setActive(led->tag() == t);
    }
}

void TFirmwareWindow::startTarget(int t) {
    // The framer is emptied before every target and also before the update ends.
    session_.framer().clear();
    if (t < 0 || t >= TARGET_COUNT || targetState_[static_cast<std::size_t>(t)] != Pending) {
        finishUpdate(); // no target left
        return;
    }
    if (!session_.isLinkConnected()) {
        // The link went away: nothing more can reach the mixer, so every
        // target not yet programmed has failed.
        for (auto& s : targetState_) {
            // Only Pending targets become Failed; targets already Done keep their state for
            // allTargetsDone.
            if (s == Pending) s = Failed;
        }
        showStatus(STATUS_FAILED);
        finishUpdate();
        return;
    }
    showTargetLed(t);
    const int blocks = session_.firmwareImages().blocks(t);
    // A gauge without range would show "busy" instead of empty.
    pbar->setRange(0, std::max(1, blocks));
    pbar->setValue(0);
    // Only the MCU, target 0, gets the prepare command and the gap. Phase Starting lets progress
    // and results count while the gap runs.
    if (session_.curTarget == 0) {
        session_.sendPrepareUpdate();
        phase_ = Phase::Starting;
        gapTimer_.start();
        return;
    }
    sendBegin();
}

void TFirmwareWindow::sendBegin() {
    // Reached from the gap timer for the MCU, or directly from startTarget for the other targets.
    phase_ = Phase::Awaiting;
    session_.sendUpdateBegin(session_.curTarget);
}

// ---------------------------------------------------------------- results

void TFirmwareWindow::windowMessage(unsigned msg, quintptr wParam, qintptr lParam) {
    // Progress and results count only while a target is being started or awaited; in Waiting and
    // Idle they are dropped.
    const bool current = phase_ == Phase::Starting || phase_ == Phase::Awaiting;
    if (msg == WM_MIXER_NOTIFY) {
        if (current) {
            const int block = static_cast<int>(signedWParam(wParam));
            // The block number is clamped to the gauge: block 120 on a range of 0 to 100 shows
            // 100, and a negative value shows 0.
            pbar->setValue(std::clamp(block, pbar->minimum(), pbar->maximum()));
        }
        return;
    }
    if (msg != WM_FIRMWARE_RESULT) return;
    // The target index comes in wParam and its result code in lParam.
    const int t = static_cast<int>(signedWParam(wParam));
    // Only the first result of the target being updated counts; anything
    // else is a leftover of an earlier run or a duplicate.
    if (!current || t != session_.curTarget || targetState(t) != Pending) return;
    onFirmwareResult(t, static_cast<int>(lParam));
}

void TFirmwareWindow::onFirmwareResult(int t, int r) {
    switch (r) {
    case FW_RESULT_FAILED:
        onTargetFailed(t);
        break;
    case FW_RESULT_DONE:
        onTargetDone(t);
        break;
    case FW_RESULT_NOT_READY:
        showStatus(STATUS_NOT_READY);
        onTargetFailed(t); // replaces the text
        break;
    // An unknown result code changes nothing: the phase stays and the target stays Pending until
    // another result arrives.
    default:
        break;
    }
}

void TFirmwareWindow::onTargetFailed(int t) {
    // Stopping the gap timer keeps a begin command from following a result that arrives during the
    // prepare gap.
    gapTimer_.stop();
    // The phase leaves Awaiting, so further messages for this target are dropped during the wait.
    phase_ = Phase::Waiting;
    showStatus(STATUS_FAILED);
    // A failed target gets the short pause without receive clearing or countdown, and is recorded
    // as Failed only after it.
    runWait(TARGET_PAUSE_SECONDS, false, [this, t] { afterWait(t, Failed); });
}

void TFirmwareWindow::onTargetDone(int t) {
    gapTimer_.stop();
    phase_ = Phase::Waiting;
    pbar->setValue(pbar->maximum());
    // Target 3 is the last one. Example: with KEY failed, no completion text appears, and
    // updateFinished later reports false.
    if (t == TARGET_COUNT - 1) {
        bool earlierDone = true;
        for (int i = 0; i < t; ++i)
            earlierDone = earlierDone && targetState_[static_cast<std::size_t>(i)] == Done;
        // Only a wholly successful update is reported as complete.
        if (earlierDone) showStatus(STATUS_COMPLETE);
    }
    // Every finished target waits with receive clearing; only the MCU waits the reboot delay and
    // shows the countdown, the others pause 3 seconds.
    runWait(t == 0 ? rebootDelay_ : TARGET_PAUSE_SECONDS, true, [this, t] { afterWait(t, Done); });
}

void TFirmwareWindow::afterWait(int t, TargetState state) {
    session_.framer().clear();
    // The state is recorded only after the wait, so the target counts as Pending until then.
    targetState_[static_cast<std::size_t>(t)] = state;
    selectNextTarget();
    startTarget(session_.curTarget);
}

void TFirmwareWindow::finishUpdate() {
    passTimer_.stop();
    gapTimer_.stop();
    phase_ = Phase::Idle;
    session_.setFirmwareUpdateRunning(false);
    // targetState_ is left as it is, so targetState() still reports each target's outcome after
    // the signal.
    emit updateFinished(allTargetsDone());
}

bool TFirmwareWindow::allTargetsDone() const {
    return std::all_of(targetState_.begin(), targetState_.end(),
                       [](std::uint8_t s) { return s == Done; });
}

// ---------------------------------------------------------------- waits

void TFirmwareWindow::runWait(int seconds, bool rebootWait, std::function<void()> then) {
    // The wait is measured on the millisecond clock from here, not by counting timer ticks.
    waitStart_ = platform::tickMs();
    waitSeconds_ = seconds;
    waitClears_ = rebootWait;
    afterWait_ = std::move(then);
    // The countdown is shown only while the MCU restarts.
    txtSLB->setVisible(rebootWait && session_.curTarget == 0);
    passTimer_.start();
    // The first pass runs at once so the countdown shows its full seconds before the first timer
    // tick.
    waitPass(); // the first text at once
}

void TFirmwareWindow::waitPass() {
    const std::int64_t elapsed = platform::tickMs() - waitStart_;
    // A wait of 0 seconds ends on this first pass, so then runs inside runWait itself.
    if (elapsed >= std::int64_t(waitSeconds_) * 1000) {
        passTimer_.stop();
        txtSLB->hide();
        // The continuation is taken out and the member emptied before the call, so a wait started
        // from within it keeps its own continuation.
        auto then = std::move(afterWait_);
        afterWait_ = nullptr;
        if (then) then();
        return;
    }
    if (waitClears_) {
        // Whatever the mixer sends while it restarts is no answer to us.
        session_.clearReceive();
        // Example: 3400 ms into a 25-second wait gives 25 - 3 = 22 seconds left.
        showRebootCountdown(waitSeconds_ - static_cast<int>(elapsed / 1000));
    }
}

void TFirmwareWindow::showRebootCountdown(int secondsLeft) {
    // Only the MCU's restart gets countdown text.
    if (session_.curTarget != 0) return;
    txtSLB->setText(QStringLiteral("Device is rebooting now,wait... ") +
                    QString::number(secondsLeft));
}

void TFirmwareWindow::showStatus(int code) {
    switch (code) {
    case STATUS_FAILED:
        stsLB->setText(QStringLiteral("Fail to Program!"));
        break;
    case STATUS_COMPLETE:
        stsLB->setText(QStringLiteral("Firmware update complete."));
        break;
    case STATUS_NOT_READY:
        stsLB->setText(QStringLiteral("Device Not Ready!"));
        break;
    default:
        break;
    }
    // The label is shown for every code, including one that set no new text.
    stsLB->setVisible(true);
}
