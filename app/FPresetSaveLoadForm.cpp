/*
 * Builds the fixed layout of the preset dialog, then runs FormCreate and starts listening for the
 * mixer's notifications. A non-spontaneous show reloads the preset names from the data module for
 * the checked type. Each button reads the checked radio and selectedIndex. It maps the radio's tag
 * (0..4) to a form type index (0..3), and then through formTypeToProto to a protocol type. It sets
 * data_.statusMode to choose the status text a later answer shows, sends the command through the
 * session, and marks the dialog busy. onPresetNotify handles the answers: it refreshes the list,
 * moves the gauge, writes the status text and clears the busy state.
 */
#include "app/FPresetSaveLoadForm.h"
#include "app/FormLabels.h"

#include "app/BusyIndicator.h"
#include "app/FSavePresetnameForm.h"
#include "app/ProgressGauge.h"
#include "controls/SwitcherButton.h"
#include "core/MixerSession.h"
#include "platform/Dialogs.h"
#include "platform/Waits.h"
#include "presets/BackupImage.h"
#include "presets/XCoreData.h"
#include "protocol/Notifications.h"
#include "protocol/Updatedefine.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>
#include <QShowEvent>

namespace {

// Indexed by the form type index 0..3; the leading space separates the name from the colon in the
// status text.
const char* const presetTypeLabel[] = {" Scene", " DSP Channel", " DFX", " GEQ"};

constexpr TColor gaugeColor = 57600; // RGB(0, 225, 0)

QFrame* makeFrame(QWidget* parent, const char* name, const QRect& geometry, int style) {
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameStyle(style);
    f->setGeometry(geometry);
    return f;
}

} // namespace

// The layout must exist before FormCreate, which writes to the status edit. Notifications are
// listened for only once both are done.
TPrsetSaveLoadForm::TPrsetSaveLoadForm(MixerSession& session, TData& data, QWidget* parent)
    : PresetTransferDialog(session, data, parent) {
    buildLayout();
    FormCreate();
    listenForNotifications();
}

TPrsetSaveLoadForm::~TPrsetSaveLoadForm() = default;

void TPrsetSaveLoadForm::buildLayout() {
    setObjectName(QStringLiteral("PrsetSaveLoadForm"));
    setWindowTitle(QStringLiteral("Save/Load Presets "));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(804, 589);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    setFont(tahoma);

    // The preset list.
    RzLabel1 = makeLabel(this, "RzLabel1", QStringLiteral("Preset  list"), 16, 10);
    {
        QFont f = RzLabel1->font();
        f.setBold(true);
        f.setPixelSize(13);
        RzLabel1->setFont(f);
        RzLabel1->adjustSize();
    }
    auto* panel =
        makeFrame(this, "RzPanel1", QRect(16, 30, 360, 486), QFrame::Panel | QFrame::Sunken);
    preList = new QListWidget(panel);
    preList->setObjectName(QStringLiteral("preList"));
    preList->setGeometry(2, 2, 356, 482);
    {
        QFont f(QStringLiteral("Tahoma"));
        f.setPixelSize(13);
        preList->setFont(f);
        QPalette pal = preList->palette();
        pal.setColor(QPalette::Base, Qt::white);
        pal.setColor(QPalette::Text, Qt::black);
        preList->setPalette(pal);
        preList->setUniformItemSizes(true);
        // Uniform 16-pixel rows.
        preList->setStyleSheet(QStringLiteral("QListWidget::item { height: 16px; }"));
    }
    // Only a highlighted row counts as selected: a click, or a keyboard move
    // that highlights. The row Qt makes current when the list takes the focus
    // is not highlighted and must not become the target of Delete or Save.
    preList->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(preList, &QListWidget::itemSelectionChanged, this, &TPrsetSaveLoadForm::preListClick);
    // A click that does not change the selection still reruns preListClick, so selectedIndex
    // follows the row that was clicked.
    connect(preList, &QListWidget::itemClicked, this, &TPrsetSaveLoadForm::preListClick);
    // A double click goes straight to renaming the preset.
    connect(preList, &QListWidget::itemDoubleClicked, this, &TPrsetSaveLoadForm::preListDblClick);

    makeFrame(this, "Shape1", QRect(392, 30, 1, 486), QFrame::VLine | QFrame::Plain)
        ->setStyleSheet(QStringLiteral("color: black"));

    // The preset types.
    rdgbx = new QGroupBox(QStringLiteral("Preset Type"), this);
    rdgbx->setObjectName(QStringLiteral("rdgbx"));
    rdgbx->setGeometry(408, 24, 380, 168);
    // Another type may not be chosen while the whole memory travels.
    lockDuringTransfers(rdgbx);
    // Five radios for four types: DFX1 and DFX2 share a type, and the Tag values 0..4 tell them
    // apart.
    const char* const radioCaptions[] = {"Scene", "DSP Channel", "DFX1", "DFX2", "GEQ"};
    QRadioButton** radios[] = {&radioType1, &radioType2, &radioType3, &radioType4, &radioType5};
    for (int i = 0; i < 5; ++i) {
        auto* r = new QRadioButton(QString::fromLatin1(radioCaptions[i]), rdgbx);
        r->setObjectName(QStringLiteral("radioType%1").arg(i + 1));
        r->setProperty("Tag", i);
        r->setGeometry(20, 24 + i * 27, 120, 20);
        // All five radios share one handler, which reads the checked tag again rather than the
        // sender.
        connect(r, &QRadioButton::clicked, this, &TPrsetSaveLoadForm::radioType1Click);
        *radios[i] = r;
    }
    // Scene is checked at the start, which matches the type that FormCreate shows.
    radioType1->setChecked(true);

    chBx = new QComboBox(rdgbx);
    chBx->setObjectName(QStringLiteral("chBx"));
    chBx->setEditable(false);
    chBx->setGeometry(160, 49, 120, 21);
    QStringList channels;
    for (int i = 1; i <= 20; ++i)
        channels << QStringLiteral("CH%1").arg(i, 2, 10, QLatin1Char('0'));
    channels << "Tape"
             << "USB"
             << "FX1"
             << "FX2"
             << "Aux1"
             << "Aux2"
             << "Aux3"
             << "Aux4"
             << "Sub1"
             << "Sub2"
             << "Sub3"
             << "Sub4"
             << "Main";
    chBx->addItems(channels);

    auxCbx = new QComboBox(rdgbx);
    auxCbx->setObjectName(QStringLiteral("auxCbx"));
    auxCbx->setEditable(false);
    auxCbx->setGeometry(160, 130, 120, 21);
    auxCbx->addItems(
        {"Main", "Sub1", "Sub2", "Sub3", "Sub4", "Aux1", "Aux2", "Aux3", "Aux4", "Fx1", "FX2"});

    // The single-preset buttons.
    makeFrame(this, "Bevel1", QRect(408, 204, 380, 150), QFrame::Box | QFrame::Sunken);
    // "Save Preset" sends the upload request, which copies a preset from the mixer to the
    // computer. "Load Preset" goes the other way.
    importBtn =
        makeButton(this, "importBtn", QStringLiteral("Save Preset"), QRect(414, 216, 160, 40));
    importBtn->setToolTip(
        QStringLiteral("This will save the selected preset from \nthe mixer to the computer."));
    makeLabel(this, "importLabel",
              QStringLiteral("Save selected preset from mixer\n to computer file"), 414, 262);
    exportPreset =
        makeButton(this, "exportPreset", QStringLiteral("Load Preset"), QRect(601, 216, 160, 40));
    exportPreset->setToolTip(QStringLiteral("This will load the selected preset file from the "
                                            "computer \nto the active mixer settings."));
    makeLabel(this, "exportLabel",
              QStringLiteral("Load preset from computer file to\nmixer active settings."), 601,
              262);
    deletPreset =
        makeButton(this, "deletPreset", QStringLiteral("Delete Preset"), QRect(414, 296, 160, 40));
    deletPreset->setToolTip(QStringLiteral("Select a preset to delete from mixer memory"));
    makeLabel(this, "deleteLabel", QStringLiteral("Delete selected preset "), 601, 312);
    connect(importBtn, &QPushButton::clicked, this, &TPrsetSaveLoadForm::importBtnClick);
    connect(exportPreset, &QPushButton::clicked, this, &TPrsetSaveLoadForm::exportPresetClick);
    connect(deletPreset, &QPushButton::clicked, this, &TPrsetSaveLoadForm::deleteBtnClick);

    // The whole-memory buttons.
    makeFrame(this, "Bevel2", QRect(408, 366, 380, 150), QFrame::Box | QFrame::Sunken);
    // "Backup All Presets" is bound to memImptBtnClick and "Restore All Presets" to
    // memExptBtnClick.
    memImptBtn = makeButton(this, "memImptBtn", QStringLiteral("Backup All Presets"),
                            QRect(414, 378, 160, 40));
    memImptBtn->setSelectColor(clLime);
    Label1 = makeLabel(this, "Label1",
                       QStringLiteral("Back up all mixer presets to\n computer file"), 414, 424);
    memExptBtn = makeButton(this, "memExptBtn", QStringLiteral("Restore All Presets"),
                            QRect(601, 378, 160, 40));
    memExptBtn->setTag(1);
    memExptBtn->setSelectColor(clLime);
    Label2 =
        makeLabel(this, "Label2",
                  QStringLiteral("Restore all presets from \ncomputer file to mixer"), 601, 424);
    connect(memImptBtn, &QPushButton::clicked, this, &TPrsetSaveLoadForm::memImptBtnClick);
    connect(memExptBtn, &QPushButton::clicked, this, &TPrsetSaveLoadForm::memExptBtnClick);

    cirBar = new BusyIndicator(this);
    cirBar->setObjectName(QStringLiteral("cirBar"));
    cirBar->setGeometry(712, 84, 60, 60);
    cirBar->setInterval(100);

    // The status line and the gauge.
    makeFrame(this, "Bevel3", QRect(8, 524, 788, 34), QFrame::Box | QFrame::Sunken);
    RzLabel2 = makeLabel(this, "RzLabel2", QStringLiteral("Status:"), 16, 534);
    stsEd = new QLineEdit(this);
    stsEd->setObjectName(QStringLiteral("stsEd"));
    stsEd->setGeometry(64, 530, 724, 22);
    {
        QPalette pal = stsEd->palette();
        pal.setColor(QPalette::Base, Qt::white);
        stsEd->setPalette(pal);
    }
    pbar = new ProgressGauge(this);
    pbar->setObjectName(QStringLiteral("pbar"));
    // The gauge spans the whole bottom edge; height() is already 589 here because of setFixedSize,
    // so y = 565.
    pbar->setGeometry(0, height() - 24, width(), 24);
    pbar->setForeColor(gaugeColor);
    // Hidden until a backup or restore starts, and hidden again when one ends.
    pbar->hide();
}

// ---------------------------------------------------------------- form events

void TPrsetSaveLoadForm::FormCreate() {
    stsEd->setReadOnly(true);
    // false leaves the radios alone; Scene is already checked.
    showSelectedType(DPT_SCENE, false);
    QPalette pal = stsEd->palette();
    pal.setColor(QPalette::Text, toQColor(clGreen, pal));
    stsEd->setPalette(pal);
    setBusy(false);
}

void TPrsetSaveLoadForm::FormShow() {
    refreshList();
    enableButtons(true);
    setBusy(false);
    // Each show resets both combos to their first entry and re-derives which of them is enabled.
    chBx->setCurrentIndex(0);
    auxCbx->setCurrentIndex(0);
    updateComboEnable();
}

void TPrsetSaveLoadForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows, such as restoring from a minimized state, keep the list, selection and
    // combos as they were.
    if (!event->spontaneous()) FormShow();
}

// ---------------------------------------------------------------- helpers

int TPrsetSaveLoadForm::selectedRadioTag() const {
    // Radios are found by object name. With none checked, the tag is 0, which means Scene.
    for (int i = 1; i <= 5; ++i) {
        const auto* r = findChild<QRadioButton*>(QStringLiteral("radioType%1").arg(i));
        if (r && r->isChecked()) return r->property("Tag").toInt();
    }
    return 0;
}

int TPrsetSaveLoadForm::selectedTypeIndex() const {
    // DFX1 and DFX2 are both DFX.
    const int tag = selectedRadioTag();
    // Tags 0, 1 and 2 stay as they are; DFX2 (tag 3) becomes 2 like DFX1, and GEQ (tag 4) becomes
    // 3.
    return tag <= 2 ? tag : tag - 1;
}

void TPrsetSaveLoadForm::showSelectedType(int type, bool check) {
    // The range check keeps presetTypeLabel from being indexed outside its four entries.
    if (type < 0 || type > 3) return;
    if (check) checkTypeRadio(type);
    stsEd->setText(QStringLiteral("Selected Preset Type:") + QLatin1String(presetTypeLabel[type]));
}

void TPrsetSaveLoadForm::checkTypeRadio(int i) {
    if (i < 0 || i > 4) return;
    if (auto* r = findChild<QRadioButton*>(QStringLiteral("radioType%1").arg(i + 1)))
        r->setChecked(true);
}

void TPrsetSaveLoadForm::fillPresetList(int presetType) {
    preList->clear();
    // The list is cleared first, so an unknown type leaves it empty.
    if (!isPresetType(presetType)) return;
    QStringList lines;
    for (int i = 0; i < presetSlotCount[presetType]; ++i)
        lines << data_.getPresetItemText(i, presetType);
    preList->addItems(lines);
}

void TPrsetSaveLoadForm::refreshList() {
    fillPresetList(formTypeToProto[selectedTypeIndex()]);
    // The rows were rebuilt, so no earlier selection may still point at a preset.
    selectedIndex = -1;
}

void TPrsetSaveLoadForm::updateComboEnable() {
    const int type = selectedTypeIndex();
    // The channel combo is enabled only for DSP channel presets, and the aux combo only for GEQ.
    chBx->setEnabled(type == DPT_DSP_CHANNEL);
    auxCbx->setEnabled(type == DPT_GEQ);
}

void TPrsetSaveLoadForm::setGaugePosition(int n) {
    pbar->setProgress(n);
}

void TPrsetSaveLoadForm::setButtonMode(int mode) {
    // Mode 0 marks the backup button as selected; any other mode marks the restore button.
    memImptBtn->setSelected(mode == 0);
    memExptBtn->setSelected(mode != 0);
    const bool connected = session_.isLinkConnected();
    // Both memory buttons are disabled whenever the link is connected at this call.
    memImptBtn->setEnabled(!connected);
    memExptBtn->setEnabled(!connected);
}

void TPrsetSaveLoadForm::clearStatus() {
    stsEd->clear();
}

void TPrsetSaveLoadForm::showStatusText() {
    stsEd->setText(data_.getStatusText());
}

bool TPrsetSaveLoadForm::selectionMissing() {
    if (selectedIndex >= 0) return false;
    stsEd->setText(QStringLiteral("No item selected or selected item is empty"));
    return true;
}

// Tag 1 (DSP channel) sends the channel combo's index and tag 4 (GEQ) the aux combo's. Every other
// tag sends 0.
int TPrsetSaveLoadForm::comboTarget() const {
    switch (selectedRadioTag()) {
    case 1:
        return chBx->currentIndex();
    case 4:
        return auxCbx->currentIndex();
    default:
        return 0;
    }
}

bool TPrsetSaveLoadForm::chooseBackupFile() {
    // The global chooser is named with :: so that this member does not call itself.
    const BackupChoice choice = ::chooseBackupFile();
    if (choice.outcome != BackupChooseOutcome::Chosen) return false;
    // The path and status mode are stored only when a file was actually chosen.
    data_.statusMode = 6;
    data_.backupPath = choice.path;
    return true;
}

// ---------------------------------------------------------------- handlers

void TPrsetSaveLoadForm::preListClick() {
    const QModelIndexList rows = preList->selectionModel()->selectedRows();
    // Single selection allows at most one row, so the first selected row is the only one.
    selectedIndex = rows.isEmpty() ? -1 : rows.first().row();
}

void TPrsetSaveLoadForm::preListDblClick() {
    saveBtnClick();
}

void TPrsetSaveLoadForm::radioType1Click() {
    showSelectedType(selectedTypeIndex(), false);
    refreshList();
    updateComboEnable();
}

void TPrsetSaveLoadForm::importBtnClick() {
    // The wait comes before the selection check, so even a click with no selection waits.
    platform::wait(COMMAND_WAIT_MS);
    if (selectionMissing()) return;
    const int type = formTypeToProto[selectedTypeIndex()];
    // Without a link nothing is asked for, so no "saved" text may follow later.
    if (session_.isLinkConnected()) data_.statusMode = 2;
    session_.sendUploadPreset(type, selectedIndex);
    setBusy(true);
}

void TPrsetSaveLoadForm::deleteBtnClick() {
    // Delete checks the selection before it waits, so a click with no selection returns at once.
    if (selectionMissing()) return;
    platform::wait(COMMAND_WAIT_MS);
    const int type = formTypeToProto[selectedTypeIndex()];
    // The link state is read before sending, and statusMode 3 is set only if the request could go
    // out.
    const bool sent = session_.isLinkConnected();
    session_.sendDeletePreset(type, selectedIndex);
    if (sent) data_.statusMode = 3;
    setBusy(true);
}

void TPrsetSaveLoadForm::saveBtnClick() {
    if (selectionMissing()) return;
    platform::wait(COMMAND_WAIT_MS);
    const int type = formTypeToProto[selectedTypeIndex()];
    const int tag = selectedRadioTag();
    const int index = selectedIndex;
    // The name dialog sets statusMode to 1 when OK is pressed, so the earlier mode is kept in case
    // it must be put back.
    const int modeBefore = data_.statusMode;

    QPointer<TPrsetSaveLoadForm> self(this);
    QPointer<TFPresetNameSave> nameDialog = new TFPresetNameSave(data_, this);
    nameDialog->presetType = type;
    nameDialog->presetIndex = index;
    const int result = nameDialog->exec();
    // exec runs a nested event loop; QPointer notices if this dialog is destroyed meanwhile, and
    // its child name dialog is destroyed with it.
    if (!self) return; // the dialog went away (and the name dialog with it) meanwhile
    delete nameDialog.data();
    if (result != QDialog::Accepted) return;

    int target = 0;
    // DFX1 (tag 2) sends target 0 and DFX2 (tag 3) sends target 1.
    if (tag == 2 || tag == 3)
        target = tag - 2;
    else
        target = comboTarget();
    if (!session_.isLinkConnected())
        data_.statusMode = modeBefore; // nothing goes out: no "name saved" text
    session_.sendSavePresetName(type, index, target);
    setBusy(true);
}

void TPrsetSaveLoadForm::exportPresetClick() {
    platform::wait(COMMAND_WAIT_MS);
    const int tag = selectedRadioTag();
    const int target = comboTarget();
    const int type = formTypeToProto[selectedTypeIndex()];
    const int modeBefore = data_.statusMode;
    // On failure the status mode, status text and busy state stay as they were.
    if (!session_.loadPresetFile(type))
        return; // a file of the wrong size has been reported already
    clearStatus();
    // Without a link the preset does not go out: no "loaded" text later.
    data_.statusMode = session_.isLinkConnected() ? 4 : modeBefore;
    if (tag == 2 || tag == 3)
        session_.sendLoadPreset(type, tag - 2);
    else
        session_.sendLoadPreset(type, target);
    setBusy(true);
}

void TPrsetSaveLoadForm::memImptBtnClick() {
    // "Backup All Presets": the session's backup start.
    setButtonMode(0);
    if (!session_.isLinkConnected()) {
        platform::dialogs().message(QStringLiteral("Not connected to device."));
        return;
    }
    // The gauge range is set before the file is chosen, so a started backup counts up to
    // BACKUP_PACKET_COUNT.
    setGaugeMax(BACKUP_PACKET_COUNT);
    if (!chooseBackupFile()) {
        // Nothing started, so the memory buttons must be usable again.
        memImptBtn->setEnabled(true);
        memExptBtn->setEnabled(true);
        return;
    }
    // The form's backup start calls the session method named memExptBtnClick, and the form's
    // restore calls memImptBtnClick.
    session_.memExptBtnClick();
    // Gauge and text appear only if the link is still connected after the start call.
    if (session_.isLinkConnected()) {
        pbar->show();
        stsEd->setText(QStringLiteral("Backing up all mixer presets to file, please wait..."));
    }
}

void TPrsetSaveLoadForm::memExptBtnClick() {
    // "Restore All Presets": the session's restore start.
    setButtonMode(1);
    setGaugeMax(BACKUP_PACKET_COUNT);
    const bool started = session_.memImptBtnClick();
    // A restore that did not start shows no restore progress nor its text.
    if (started && session_.isLinkConnected()) {
        data_.statusMode = 6;
        pbar->show();
        stsEd->setText(QStringLiteral(
            "Restoring all presets to mixer memory,this may take several minutes. please wait..."));
    }
}

void TPrsetSaveLoadForm::recallBtnClick() {
    platform::wait(COMMAND_WAIT_MS);
    setBusy(true);
    // The list request is for DSP channel presets, whichever type is checked.
    session_.sendListRequest(PT_DSP_CHANNEL);
}

void TPrsetSaveLoadForm::dspBtnClick() {}
void TPrsetSaveLoadForm::devTypeRadioClick() {}
void TPrsetSaveLoadForm::deletPresetClick() {}

// ---------------------------------------------------------------- notifications

void TPrsetSaveLoadForm::onPresetNotify(int code, int value) {
    switch (code) {
    // Both list codes rebuild the rows from the data module and end the busy state.
    case NOTIFY_LIST_LOADED:
    case NOTIFY_REFRESH_LIST:
        refreshList();
        setBusy(false);
        showStatusText();
        break;
    case NOTIFY_BACKUP_PROGRESS:
        setGaugePosition(value);
        // Reaching BACKUP_PACKET_COUNT means the backup is complete: the final status shows and
        // the gauge hides.
        if (value == BACKUP_PACKET_COUNT) {
            showStatusText();
            pbar->hide();
        }
        break;
    case NOTIFY_TRANSFER_STATE:
        // A value of 1 enables the buttons; any other value disables them.
        enableButtons(value == 1);
        pbar->hide();
        // A transfer that ended in failure leaves no "please wait" behind.
        if (value == 1 && data_.statusMode == -1) showStatusText();
        break;
    case NOTIFY_PRESET_LOADED:
        // Values outside 0..3 change nothing.
        if (value >= 0 && value <= 3) {
            showStatusText();
            setBusy(false);
        }
        break;
    case NOTIFY_PRESET_RECEIVED:
        setBusy(false);
        showStatusText();
        break;
    case NOTIFY_PRESET_MISMATCH:
        stsEd->setText(
            QStringLiteral("The preset mismatch current mode type or file is invalided"));
        setBusy(false);
        break;
    case NOTIFY_RESTORE_PROGRESS:
        setGaugePosition(value);
        // When the restore is complete, the list is asked for again; the dialog stays busy until
        // NOTIFY_LIST_LOADED clears it.
        if (value == BACKUP_PACKET_COUNT) {
            pbar->hide();
            showStatusText();
            setBusy(true);
            session_.sendListRequest(PT_DSP_CHANNEL);
        }
        break;
    default:
        break; // firmware progress and unknown codes are not ours
    }
}
