/*
 * Builds and runs the preset conversion dialog: one button backs up every preset of an
 * old-firmware mixer to a file, the other restores such a file onto a new-firmware mixer. Each
 * click checks the session's link and firmware version, then hands the transfer to the session,
 * and setButtonMode locks out the other button. The session's notifications then reach
 * onPresetNotify, which drives the gauge, the percentage label and the final status text through
 * showProgress.
 */
#include "conversion/ConversionDialog.h"

#include "app/BusyIndicator.h"
#include "app/FormLabels.h"
#include "app/ProgressGauge.h"
#include "controls/SwitcherButton.h"
#include "controls/TColor.h"
#include "core/MixerSession.h"
#include "platform/Dialogs.h"
#include "presets/BackupImage.h"
#include "protocol/Notifications.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QShowEvent>
#include <cmath>

namespace conversion {
namespace {
// Both the gauge maximum and the progress value at which onPresetNotify hides the bar;
// showProgress treats any n at or above the gauge maximum as finished.
constexpr int GAUGE_MAX = 30;
constexpr TColor gaugeColor = 57600; // RGB(0, 225, 0)

// The dialog's buttons show their selected state in lime.
CSwitchButton* makeLimeButton(QWidget* parent, const char* name, const QString& caption,
                              const QRect& geometry) {
    CSwitchButton* b = makeButton(parent, name, caption, geometry);
    b->setSelectColor(clLime);
    return b;
}

void makeRed(QLabel* label) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(pal);
}
} // namespace

TPrsetSaveLoadForm::TPrsetSaveLoadForm(MixerSession& session, TData& data, QWidget* parent)
    : PresetTransferDialog(session, data, parent) {
    buildLayout();
    FormCreate();
    listenForNotifications();
}

TPrsetSaveLoadForm::~TPrsetSaveLoadForm() = default;

void TPrsetSaveLoadForm::buildLayout() {
    setWindowTitle(QStringLiteral("Preset Converter"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(700, 200);

    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    bevel->setGeometry(8, 8, 632, 127);

    memImptBtn = makeLimeButton(this, "memImptBtn", QStringLiteral("Export All Old Presets"),
                                QRect(69, 43, 160, 43));
    memExptBtn = makeLimeButton(this, "memExptBtn", QStringLiteral("Restore All New Presets"),
                                QRect(384, 43, 160, 43));
    memExptBtn->setTag(1);
    setTabOrder(memExptBtn, memImptBtn);
    connect(memImptBtn, &QPushButton::clicked, this, &TPrsetSaveLoadForm::memImptBtnClick);
    connect(memExptBtn, &QPushButton::clicked, this, &TPrsetSaveLoadForm::memExptBtnClick);
    Label1 = makeLabel(this, "Label1",
                       QStringLiteral("Back up all old mixer presets to\n computer file"), 69, 92);
    Label2 =
        makeLabel(this, "Label2",
                  QStringLiteral("Restore all new presets from \ncomputer file to mixer"), 384, 92);

    cirBar = new BusyIndicator(this);
    cirBar->setObjectName(QStringLiteral("cirBar"));
    cirBar->setGeometry(275, 88, 30, 30);
    cirBar->setInterval(100);

    RzGroupBox1 = new QGroupBox(QStringLiteral("Status"), this);
    RzGroupBox1->setObjectName(QStringLiteral("RzGroupBox1"));
    RzGroupBox1->setGeometry(17, 157, 623, 35);
    pbar = new ProgressGauge(RzGroupBox1);
    pbar->setObjectName(QStringLiteral("pbar"));
    pbar->setGeometry(24, 16, 504, 15);
    pbar->setMaxValue(GAUGE_MAX);
    pbar->setForeColor(gaugeColor);
    // The percentage is precentLb's, above the bar.
    pbar->setShowText(false);
    pbar->hide();
    statusLb = new QLabel(RzGroupBox1);
    statusLb->setObjectName(QStringLiteral("statusLb"));
    // statusLb covers the group box's contents, the same area as the gauge; showProgress shows
    // them by turns.
    statusLb->setGeometry(RzGroupBox1->contentsRect());
    statusLb->setAlignment(Qt::AlignCenter);
    makeRed(statusLb);
    statusLb->hide();
    precentLb = makeLabel(this, "precentLb", QStringLiteral("Complete:"), 256, 141);
    makeRed(precentLb);
    precentLb->hide();
}

void TPrsetSaveLoadForm::FormCreate() {
    selectDefaultType();
    setBusy(false);
}

void TPrsetSaveLoadForm::FormShow() {
    enableButtons(true);
    setBusy(false);
}

void TPrsetSaveLoadForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only show events that the program itself causes re-enable the buttons; a spontaneous one
    // from the window system leaves the current mode alone.
    if (!event->spontaneous()) FormShow();
}

void TPrsetSaveLoadForm::selectDefaultType() {
    showSelectedType(0, false);
}

void TPrsetSaveLoadForm::showSelectedType(int type, bool) {
    // The dialog has no type radios; only the diagnostic line remains.
    if (type < 0 || type > 3) return;
    DebugPrintInt("choose diff value is  ", type);
}

// ---------------------------------------------------------------- buttons

void TPrsetSaveLoadForm::memImptBtnClick() {
    platform::Dialogs& ui = platform::dialogs();
    // The order of the checks decides which message the user sees: link first, then a known
    // version, then old firmware, and only then the file dialog.
    if (!session_.isLinkConnected()) {
        ui.message(QStringLiteral("Not connected to device"));
        return;
    }
    setGaugeMax(GAUGE_MAX);
    // A version of 0 means no version reply has arrived since the link came up; the query is sent
    // again and the user must click again.
    if (session_.mcuVer() == 0) {
        ui.message(QStringLiteral("Device is busy!"));
        session_.sendVersionQuery();
        return;
    }
    if (!session_.isOldFirmware()) {
        ui.message(QStringLiteral("No need to convert presets"));
        return;
    }
    // Cancelling the file dialog returns before setButtonMode, so both buttons stay as they were.
    if (!chooseBackupFile()) return;
    setButtonMode(0);
    // The session's memExptBtnClick starts the backup and sends the request; its packets come back
    // as backup progress notifications.
    session_.memExptBtnClick();
    if (session_.isLinkConnected()) {
        pbar->show();
        statusLb->hide();
        precentLb->hide();
    }
}

bool TPrsetSaveLoadForm::chooseBackupFile() {
    // The save dialog names the file kind its own way.
    BackupFileFormat format = oldPresetsFormat();
    format.filter = QStringLiteral("MemoryExportFile(*.oldPts)");
    const BackupChoice choice = ::chooseBackupFile(
        format, QStringLiteral("Are you sure you want to back up all presets to a computer file?"));
    // Any outcome other than Chosen leaves backupPath untouched.
    if (choice.outcome != BackupChooseOutcome::Chosen) return false;
    // The session's writeBackupFile writes to this path once the last packet has arrived.
    data_.backupPath = choice.path;
    return true;
}

void TPrsetSaveLoadForm::memExptBtnClick() {
    platform::Dialogs& ui = platform::dialogs();
    if (session_.mcuVer() == 0) {
        ui.message(QStringLiteral("Device is busy!"));
        session_.sendVersionQuery();
        return;
    }
    // Restore needs the new firmware, which is the reverse of the backup check.
    if (session_.isOldFirmware()) {
        ui.message(QStringLiteral("Please update the firmware first!"));
        return;
    }
    setGaugeMax(GAUGE_MAX);
    setButtonMode(1);
    // Cleared first so that only a restore that really started shows the gauge: the session's
    // memImptBtnClick sets it true only after it sends scene 0, and every failure path leaves it
    // false.
    data_.startAllowed = false;
    session_.memImptBtnClick();
    if (data_.startAllowed && session_.isLinkConnected()) {
        pbar->show();
        setBusy(true);
    }
}

void TPrsetSaveLoadForm::setButtonMode(int mode) {
    // In each mode the chosen button stays selected and enabled while the other is deselected and
    // disabled; the selected button later picks showProgress's final text.
    if (mode == 0) {
        memImptBtn->setSelected(true);
        memImptBtn->setEnabled(true);
        memExptBtn->setSelected(false);
        memExptBtn->setEnabled(false);
    } else if (mode == 1) {
        memExptBtn->setEnabled(true);
        memImptBtn->setSelected(false);
        memImptBtn->setEnabled(false);
        memExptBtn->setSelected(true);
    }
}

QString TPrsetSaveLoadForm::progressText(int n, int max) {
    // Two decimals, halves to even, then as a percentage in the shortest
    // general form: 2 of 30 is 0.07, shown as "7".
    const double fraction = std::nearbyint((double(n) / max) / 0.01) * 0.01;
    return QStringLiteral("Complete: ") + QString::asprintf("%.15g", fraction * 100) +
           QStringLiteral("%...");
}

void TPrsetSaveLoadForm::showProgress(int n) {
    pbar->setProgress(n);
    // Below the maximum only the percentage shows; the final text replaces it once n reaches the
    // maximum.
    if (n < pbar->maxValue()) {
        precentLb->setText(progressText(n, pbar->maxValue()));
        precentLb->adjustSize();
        precentLb->show();
        pbar->show();
        statusLb->hide();
    } else {
        // memExptBtn is selected only in restore mode (setButtonMode(1)), so the text follows the
        // direction of the run.
        statusLb->setText(memExptBtn->dp_isSelected()
                              ? QStringLiteral("Preset Conversion Complete")
                              : QStringLiteral("Backup of all Presets saved to computer!"));
        statusLb->show();
        precentLb->hide();
    }
}

// ---------------------------------------------------------------- notifications

void TPrsetSaveLoadForm::onPresetNotify(int code, int value) {
    switch (code) {
    case NOTIFY_LIST_LOADED:
    case NOTIFY_PRESET_RECEIVED:
    case NOTIFY_PRESET_MISMATCH:
    case NOTIFY_REFRESH_LIST:
        // These preset-list and preset-file notifications only end the busy indicator.
        setBusy(false);
        break;
    case NOTIFY_BACKUP_PROGRESS:
        showProgress(value);
        // The session sends the last backup packet's progress only once the file is written, so
        // the bar hides with the success text already in place.
        if (value == GAUGE_MAX) pbar->hide();
        break;
    case NOTIFY_TRANSFER_STATE:
        // The session sends 0 when a transfer starts and 1 when it ends or fails; the buttons come
        // back only on 1, and the bar hides either way.
        enableButtons(value == 1);
        pbar->hide();
        break;
    case NOTIFY_PRESET_LOADED:
        if (value >= 0 && value <= 3) setBusy(false);
        break;
    case NOTIFY_RESTORE_PROGRESS:
        showProgress(value);
        // Also ends the busy indicator that memExptBtnClick turned on for the restore.
        setBusy(false);
        if (value == GAUGE_MAX) pbar->hide();
        break;
    default:
        break;
    }
}

} // namespace conversion
