// The preset dialog end to end: the real dialog, shown offscreen, over a TCP
// link to the mixer emulator; user dialogs are scripted and the long waits
// are recorded instead of slept.
#include "app/BusyIndicator.h"
#include "app/FPresetSaveLoadForm.h"
#include "app/FSavePresetnameForm.h"
#include "app/ProgressGauge.h"
#include "controls/SwitcherButton.h"
#include "core/MixerSession.h"
#include "platform/Dialogs.h"
#include "platform/Waits.h"
#include "platform/WindowMessages.h"
#include "protocol/Notifications.h"
#include "support/HangGuard.h"
#include "support/SessionFixture.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Status text the dialog shows once the mixer's lists have arrived. connectTo waits for it, and
// several tests compare against it to show that no other text has replaced it.
const QString LISTS_LOADED = "Mixer preset list loaded.";

} // namespace

// Qt Test runs init before each private slot and cleanup after it, so every test gets a new TData,
// session and shown dialog. The emulator is created only in connectTo, so a test that never calls
// it, such as backupWithoutLink, runs with no link.
class TestPresetDialog : public QObject {
    Q_OBJECT

    platform::ScriptedDialogs* dialogs = nullptr;
    // Replaced on each connectTo call. cleanup destroys it after the session that was linked to
    // it.
    std::unique_ptr<MixerEmulator> emu;
    // The session and the dialog are built on *data, so it must outlive both. cleanup does not
    // reset it; the next init replaces it after dlg and session are already gone.
    std::unique_ptr<TData> data;
    std::unique_ptr<MixerSession> session;
    // Built on *session and *data. It is destroyed first in cleanup because it holds both.
    std::unique_ptr<TPrsetSaveLoadForm> dlg;
    // Filled by the wait hook set in init and by answerNameDialog. init clears it, so each test
    // compares only its own entries.
    QStringList events; // waits and name dialogs, in order
    // One temporary directory for the whole run. File names carry the data tag or the extension,
    // so rows of one test do not overwrite each other.
    QTemporaryDir work;

    // Starts the emulator, links the session to it and waits until the
    // dialog has shown the four lists.
    bool connectTo(const QStringList& extra) {
        // A fresh emulator for this test, which also gives a fresh frame record for sent().
        emu = std::make_unique<MixerEmulator>();
        // The link name "tcp" is the same key sent() uses to read back the emulator's frames.
        // extra is passed on to the emulator, for example "--seed presets".
        if (!openEmulatorLink(*session, *emu, "tcp", extra)) return false;
        // Returns false after kHangGuardMs, so a lost link fails the QVERIFY in the caller instead
        // of hanging the run.
        return QTest::qWaitFor([&] { return dlg->stsEd->text() == LISTS_LOADED; }, kHangGuardMs);
    }

    // Object names are 1-based: tag 0 finds "radioType1" and tag 4 finds "radioType5". A missing
    // button gives null.
    QRadioButton* radio(int tag) const {
        return dlg->findChild<QRadioButton*>(QStringLiteral("radioType%1").arg(tag + 1));
    }

    void clickRadio(int tag) {
        QRadioButton* r = radio(tag);
        // A real press and release inside the button, 8 pixels from its left edge at half height,
        // so the dialog reacts through its own click handling.
        QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(8, r->height() / 2));
    }

    void selectRow(int row) {
        // Scrolling first is needed because visualItemRect of a row outside the viewport lies
        // outside it, and the click would miss. An example is row 103 of the 104-line DFX list.
        QListWidgetItem* item = dlg->preList->item(row);
        dlg->preList->scrollToItem(item);
        QTest::mouseClick(dlg->preList->viewport(), Qt::LeftButton, {},
                          dlg->preList->visualItemRect(item).center());
    }

    // Only the frames with code c, in the order the emulator received them on the tcp link.
    QList<QByteArray> sent(int c) const { return withCode(emu->frames("tcp"), c); }

    // Answers the name dialog as soon as it is open.
    void answerNameDialog(const QString& name) {
        // Parented to the dialog, so it goes away with it if the name dialog never shows. It
        // checks every 10 ms from the event loop.
        auto* poll = new QTimer(dlg.get());
        connect(poll, &QTimer::timeout, this, [this, poll, name] {
            auto* nd = dlg->findChild<TFPresetNameSave*>();
            // Keeps polling until a TFPresetNameSave child exists and is visible.
            if (!nd || !nd->isVisible()) return;
            // deleteLater rather than delete, because this lambda is running inside the timer's
            // own timeout signal.
            poll->deleteLater();
            // Recorded before typing, so renameSendsTheNewName can check the type and 0-based
            // index the name dialog was opened for, and that it came after the wait.
            events << QStringLiteral("name dialog %1 %2").arg(nd->presetType).arg(nd->presetIndex);
            // The rename rows expect "ab" in the list, so the leading and trailing spaces typed
            // here do not show in the result.
            nd->edPstname->setText(name);
            QTest::mouseClick(nd->prestSaveBtn, Qt::LeftButton);
        });
        poll->start(10);
    }

private slots:
    void init() {
        // Scripted replacements for the user dialogs. Tests queue the answers with queueConfirm
        // and queueFile, and read what was shown through messages() and log().
        dialogs = &platform::installScriptedDialogs();
        // Set before the dialog is built, so every platform wait is recorded as "wait N" instead
        // of slept. Tests then assert, for example, the single "wait 1000" before a save.
        platform::setWaitHook([this](int ms) { events << QStringLiteral("wait %1").arg(ms); });
        events.clear();
        data = std::make_unique<TData>();
        session = std::make_unique<MixerSession>(*data);
        dlg = std::make_unique<TPrsetSaveLoadForm>(*session, *data);
        // Shown offscreen so that isVisible checks mean something and clicks reach real widgets.
        dlg->show();
    }

    void cleanup() {
        // Order matters: the dialog goes first because it uses the session and data, and the
        // session is released before the emulator it is linked to.
        dlg.reset();
        session.reset();
        emu.reset();
        // Unhooked, so nothing from a later stage records into this object's event list.
        platform::setWaitHook(nullptr);
        platform::setDialogs(nullptr);
    }

    // Activated as a window manager does: the list takes the focus, and Qt
    // makes its first row current without highlighting it.
    void activate() {
        // Being a private slot, this also runs once as a test of its own, as well as from
        // shownState and deleteWithNothingHighlighted.
        dlg->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dlg.get(), kHangGuardMs));
        // The focus reason is the one a window manager's activation gives.
        dlg->preList->setFocus(Qt::ActiveWindowFocusReason);
        QVERIFY(dlg->preList->hasFocus());
        // Lets the pending focus events run, so Qt has made the first row current before the
        // caller checks the selection.
        QTest::qWait(20);
    }

    void shownState() {
        // Activated first, so the checks below also show that focus on the list selects nothing.
        activate();
        // The title keeps its trailing space.
        QCOMPARE(dlg->windowTitle(), QString("Save/Load Presets "));
        QCOMPARE(dlg->size(), QSize(804, 589));
        QVERIFY(radio(0)->isChecked());
        // With no link the Scene list already has its 24 numbered empty rows, the same count the
        // Scene data row expects after the lists load.
        QCOMPARE(dlg->preList->count(), 24);
        QCOMPARE(dlg->preList->item(0)->text(), QString("001.------empty-----"));
        // Still -1 even though the focused list has a current row.
        QCOMPARE(dlg->selectedIndex, -1);
        QCOMPARE(dlg->stsEd->text(), QString("Selected Preset Type: Scene"));
        QVERIFY(dlg->stsEd->isReadOnly());
        QCOMPARE(dlg->stsEd->palette().color(QPalette::Text), QColor(0, 128, 0));
        QVERIFY(!dlg->cirBar->isVisible());
        QVERIFY(!dlg->pbar->isVisible());
        QCOMPARE(dlg->pbar->foreColor(), TColor(57600));
        QVERIFY(dlg->memImptBtn->isEnabled() && dlg->memExptBtn->isEnabled());
        QVERIFY(dlg->rdgbx->isEnabled());
        QCOMPARE(dlg->memImptBtn->text(), QString("Backup All Presets"));
        QCOMPARE(dlg->memExptBtn->text(), QString("Restore All Presets"));
        QCOMPARE(dlg->memExptBtn->tag(), 1);
        // 33 channel entries; index 32, "Main", is the combo index the "DSP Channel Main" load row
        // uses.
        QCOMPARE(dlg->chBx->count(), 33);
        QCOMPARE(dlg->chBx->itemText(20), QString("Tape"));
        QCOMPARE(dlg->chBx->itemText(32), QString("Main"));
        // Index 10 of these 11 entries is the one the "GEQ FX2" load row uses.
        QCOMPARE(dlg->auxCbx->count(), 11);
        QCOMPARE(dlg->auxCbx->itemText(9), QString("Fx1"));
        QCOMPARE(dlg->importBtn->toolTip(),
                 QString("This will save the selected preset from \nthe mixer to the computer."));
    }

    // One row per radio tag. DFX1 and DFX2 share the 104-line list and the status text. The
    // channel combo is enabled only for DSP Channel and the aux combo only for GEQ.
    void typeListsShowTheMixersNames_data() {
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("chBxOn");
        QTest::addColumn<bool>("auxCbxOn");
        // Each line is the 1-based slot in three digits, a dot and the name padded to 16
        // characters. For example, slot 2 gives "003." followed by "Opening Night" and three
        // spaces.
        QTest::newRow("Scene") << 0 << 24 << 2 << "003.Opening Night   "
                               << "Selected Preset Type: Scene" << false << false;
        QTest::newRow("DSP Channel") << 1 << 48 << 0 << "001.Kick In         "
                                     << "Selected Preset Type: DSP Channel" << true << false;
        QTest::newRow("DFX1") << 2 << 104 << 99 << "100.Plate Long      "
                              << "Selected Preset Type: DFX" << false << false;
        QTest::newRow("DFX2") << 3 << 104 << 99 << "100.Plate Long      "
                              << "Selected Preset Type: DFX" << false << false;
        QTest::newRow("GEQ") << 4 << 48 << 7 << "008.Main EQ         "
                             << "Selected Preset Type: GEQ" << false << true;
    }
    void typeListsShowTheMixersNames() {
        QFETCH(int, tag);
        QFETCH(int, lines);
        QFETCH(int, slot);
        QFETCH(QString, line);
        QFETCH(QString, status);
        QFETCH(bool, chBxOn);
        QFETCH(bool, auxCbxOn);
        // The "--name-at" pairs line up with the rows: the first number matches the wireType used
        // for that preset type in the save rows (4 Scene, 1 DSP, 3 DFX, 2 GEQ), and the second is
        // the 0-based slot that shows the name.
        QVERIFY(connectTo({"--seed", "lists", "--name-at", "4:2", "Opening Night", "--name-at",
                           "1:0", "Kick In", "--name-at", "3:99", "Plate Long", "--name-at", "2:7",
                           "Main EQ"}));
        // A selection made before the type click shows that changing type resets selectedIndex to
        // -1.
        selectRow(1);
        QCOMPARE(dlg->selectedIndex, 1);
        clickRadio(tag);
        QCOMPARE(dlg->selectedIndex, -1);
        QCOMPARE(dlg->stsEd->text(), status);
        QCOMPARE(dlg->preList->count(), lines);
        QCOMPARE(dlg->preList->item(slot)->text(), line);
        // Every line carries its own 1-based number, and the last line of each list is empty.
        for (int i = 0; i < lines; ++i)
            QVERIFY(dlg->preList->item(i)->text().startsWith(QString::asprintf("%03d.", i + 1)));
        QCOMPARE(dlg->preList->item(lines - 1)->text(),
                 QString::asprintf("%03d.------empty-----", lines));
        QCOMPARE(dlg->chBx->isEnabled(), chBxOn);
        QCOMPARE(dlg->auxCbx->isEnabled(), auxCbxOn);
    }

    // wireType is the type number the emulator uses, not the radio tag. ext is added by the dialog
    // to the path chosen in the file dialog, and fileSize is the expected length of the written
    // file.
    void savePresetWritesTheFile_data() {
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("wireType");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<int>("fileSize");
        // The request: type + 1, slot + 1.
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("Scene") << 0 << 23 << 4 << ".sScen" << 4585
                               << QByteArray::fromHex("0120030C000100013204"
                                                      "18"
                                                      "40");
        QTest::newRow("DSP Channel") << 1 << 5 << 1 << ".sDsp" << 86
                                     << QByteArray::fromHex("0120030C000100013201"
                                                            "06"
                                                            "40");
        QTest::newRow("DFX2") << 3 << 103 << 3 << ".sDFX" << 41
                              << QByteArray::fromHex("0120030C000100013203"
                                                     "68"
                                                     "40");
        QTest::newRow("GEQ") << 4 << 0 << 2 << ".sGEQ" << 60
                             << QByteArray::fromHex("0120030C000100013202"
                                                    "01"
                                                    "40");
    }
    void savePresetWritesTheFile() {
        QFETCH(int, tag);
        QFETCH(int, slot);
        QFETCH(int, wireType);
        QFETCH(QString, ext);
        QFETCH(int, fileSize);
        QFETCH(QByteArray, request);
        // A separate emulator run writes the reference file for this wireType and 1-based slot.
        // The dialog's file must match it byte for byte.
        const QString expected = work.filePath("expected" + ext);
        QVERIFY(
            MixerEmulator::run({"--seed", "presets", "--expect-preset", QString::number(wireType),
                                QString::number(slot + 1), expected}));
        QVERIFY(connectTo({"--seed", "presets"}));
        clickRadio(tag);
        selectRow(slot);
        // The data tag keeps each row's saved file apart inside the shared directory.
        const QString chosen = work.filePath("saved-" + QString(QTest::currentDataTag()));
        // One yes for the confirmation and one path for the file dialog, both used by this save.
        dialogs->queueConfirm(true);
        dialogs->queueFile(chosen);
        QTest::mouseClick(dlg->importBtn, Qt::LeftButton);
        // Exactly one wait, of 1000 ms, has been recorded by the time the click returns. The busy
        // indicator is already visible and running.
        QCOMPARE(events, QStringList({"wait 1000"}));
        QVERIFY(dlg->cirBar->isVisible());
        QVERIFY(dlg->cirBar->isRunning());
        // Polls until the text appears or kHangGuardMs passes.
        QTRY_COMPARE_WITH_TIMEOUT(dlg->stsEd->text(), QString("Preset saved to computer."),
                                  kHangGuardMs);
        QVERIFY(!dlg->cirBar->isVisible());
        // Exactly one 0x32 request went out, equal to the row's bytes.
        QCOMPARE(sent(0x32), QList<QByteArray>({request}));
        // The dialog writes to the chosen path with the type's extension added.
        const QByteArray written = readFile(chosen + ext);
        QCOMPARE(written.size(), fileSize);
        QCOMPARE(written, readFile(expected));
    }

    // Declining still ends with the busy indicator hidden and an empty status. One 0x32 request
    // has still been sent.
    void declinedSaveShowsNoSavedText() {
        QVERIFY(connectTo({"--seed", "presets"}));
        selectRow(3);
        dialogs->queueConfirm(false);
        QTest::mouseClick(dlg->importBtn, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!dlg->cirBar->isVisible(), kHangGuardMs);
        QCOMPARE(dlg->stsEd->text(), QString());
        QCOMPARE(sent(0x32).size(), 1);
        // The next list shows the plain text, not a late "saved".
        platform::sendWindowMessage(PRESET_DIALOG_CLASS, WM_MIXER_NOTIFY, 0, NOTIFY_LIST_LOADED);
        // The list-loaded notice shows LISTS_LOADED, so the declined save left no "saved" text
        // pending.
        QCOMPARE(dlg->stsEd->text(), LISTS_LOADED);
    }

    void loadPresetSendsTheFrameWithItsTarget_data() {
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("comboIndex");
        QTest::addColumn<int>("wireType");
        QTest::addColumn<int>("targetByte"); // byte 10 as sent; -1: as stored
        // For the combo rows, the target byte is one more than the combo index: 32 gives 0x21 (33)
        // and 10 gives 0x0B (11). DFX1 and DFX2 take 0x01 and 0x02 from the radio alone.
        QTest::newRow("Scene") << 0 << 0 << 4 << -1;
        QTest::newRow("DSP Channel Main") << 1 << 32 << 1 << 0x21;
        QTest::newRow("DFX1") << 2 << 0 << 3 << 0x01;
        QTest::newRow("DFX2") << 3 << 0 << 3 << 0x02;
        QTest::newRow("GEQ FX2") << 4 << 10 << 2 << 0x0B;
    }
    void loadPresetSendsTheFrameWithItsTarget() {
        QFETCH(int, tag);
        QFETCH(int, comboIndex);
        QFETCH(int, wireType);
        QFETCH(int, targetByte);
        const QString file = work.filePath("load-" + QString(QTest::currentDataTag()));
        // The file holds the wireType preset from 1-based slot 2, as the emulator writes it.
        QVERIFY(MixerEmulator::run(
            {"--seed", "presets", "--expect-preset", QString::number(wireType), "2", file}));
        QVERIFY(connectTo({"--seed", "presets"}));
        clickRadio(tag);
        // Only DSP Channel and GEQ use a combo; the other types keep their default targets.
        if (tag == 1) dlg->chBx->setCurrentIndex(comboIndex);
        if (tag == 4) dlg->auxCbx->setCurrentIndex(comboIndex);
        dialogs->queueConfirm(true);
        dialogs->queueFile(file);
        QTest::mouseClick(dlg->exportPreset, Qt::LeftButton);
        QCOMPARE(events, QStringList({"wait 1000"}));
        QTRY_COMPARE_WITH_TIMEOUT(dlg->stsEd->text(), QString("Preset loaded successfully."),
                                  kHangGuardMs);
        QVERIFY(!dlg->cirBar->isVisible());
        // The expected frame is the file without its first 16 bytes. Byte 8 is set to the code
        // that sent() filters by, and byte 10 to the target unless the row says -1.
        QByteArray frame = readFile(file).mid(16);
        frame[8] = char(0x23);
        if (targetByte >= 0) frame[10] = char(targetByte);
        QCOMPARE(sent(0x23), QList<QByteArray>({frame}));
    }

    // A DSP preset file (wireType 1) loaded while Scene is the selected type.
    void loadOfAFileOfAnotherType() {
        QVERIFY(connectTo({"--seed", "presets"}));
        const QString dsp = work.filePath("dsp.sDsp");
        QVERIFY(MixerEmulator::run({"--seed", "presets", "--expect-preset", "1", "1", dsp}));
        dialogs->queueConfirm(true);
        dialogs->queueFile(dsp);
        QTest::mouseClick(dlg->exportPreset, Qt::LeftButton); // Scene is selected
        // Checked right after the click: the mismatch is reported at once, without showing the
        // busy indicator.
        QCOMPARE(dlg->stsEd->text(),
                 QString("The preset mismatch current mode type or file is invalided"));
        QVERIFY(!dlg->cirBar->isVisible());
        // Gives any late frame 200 ms to reach the emulator before checking that none was sent.
        QTest::qWait(200);
        QVERIFY(sent(0x23).isEmpty());
    }

    // Each row gives the tag, the aux combo index, the 0-based slot, the expected frame and the
    // list line after the rename.
    void renameSendsTheNewName_data() {
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("comboIndex");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("line");
        // 29 bytes: type + 1, target + 1, the 0-based slot, 16 name bytes.
        QTest::newRow("Scene") << 0 << 0 << 0
                               << QByteArray::fromHex("0120031D0001000116"
                                                      "04"
                                                      "01"
                                                      "00"
                                                      "6162202020202020202020202020202040")
                               << "001.ab              ";
        QTest::newRow("DFX2") << 3 << 0 << 10
                              << QByteArray::fromHex("0120031D0001000116"
                                                     "03"
                                                     "02"
                                                     "0A"
                                                     "6162202020202020202020202020202040")
                              << "011.ab              ";
        QTest::newRow("GEQ Sub3") << 4 << 3 << 47
                                  << QByteArray::fromHex("0120031D0001000116"
                                                         "02"
                                                         "04"
                                                         "2F"
                                                         "6162202020202020202020202020202040")
                                  << "048.ab              ";
    }
    void renameSendsTheNewName() {
        QFETCH(int, tag);
        QFETCH(int, comboIndex);
        QFETCH(int, slot);
        QFETCH(QByteArray, frame);
        QFETCH(QString, line);
        // The mixer sends its lists after the change, which shows the result.
        QVERIFY(connectTo({"--seed", "rename", "--lists-after-change"}));
        clickRadio(tag);
        // Set for every row, including types whose aux combo is disabled.
        dlg->auxCbx->setCurrentIndex(comboIndex);
        // Armed before the double click, because the name dialog opens while the click is being
        // handled.
        answerNameDialog(" ab ");
        // A double click: the first press and release, then the second press.
        selectRow(slot);
        // The second press arrives as a double-click event, which opens the name dialog.
        QTest::mouseDClick(dlg->preList->viewport(), Qt::LeftButton, {},
                           dlg->preList->visualItemRect(dlg->preList->item(slot)).center());
        // Tags 0 to 2 index the table directly, and tags 3 and 4 shift down by one. So DFX1 (2)
        // and DFX2 (3) both use index 2, and GEQ (4) uses index 3.
        const int type = formTypeToProto[tag <= 2 ? tag : tag - 1];
        // The 1000 ms wait comes before the name dialog opens.
        QCOMPARE(events,
                 QStringList({"wait 1000", QString("name dialog %1 %2").arg(type).arg(slot)}));
        QVERIFY(dlg->cirBar->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(dlg->stsEd->text(), QString("Preset name saved."), kHangGuardMs);
        QCOMPARE(sent(0x16), QList<QByteArray>({frame}));
        // "--lists-after-change" makes the emulator send its lists again, which puts the new name
        // into the list.
        QCOMPARE(dlg->preList->item(slot)->text(), line);
        QVERIFY(!dlg->cirBar->isVisible());
        // The name dialog has been destroyed, not only hidden.
        QVERIFY(!dlg->findChild<TFPresetNameSave*>());
    }

    void cancelledRenameSendsNothing() {
        QVERIFY(connectTo({"--seed", "rename"}));
        selectRow(0);
        auto* poll = new QTimer(dlg.get());
        connect(poll, &QTimer::timeout, this, [this, poll] {
            if (auto* nd = dlg->findChild<TFPresetNameSave*>(); nd && nd->isVisible()) {
                poll->deleteLater();
                nd->edPstname->setText("never sent");
                // Clicking CSwitchButton2 closes the name dialog without sending the name.
                QTest::mouseClick(nd->CSwitchButton2, Qt::LeftButton);
            }
        });
        poll->start(10);
        // Calls the double-click handler directly, without any mouse events.
        dlg->preListDblClick();
        QTest::qWait(200);
        QVERIFY(sent(0x16).isEmpty());
        // statusMode stays 0, so no pending operation was started.
        QCOMPARE(data->statusMode, 0);
        QVERIFY(!dlg->cirBar->isVisible());
    }

    void deleteSendsTheSlot() {
        QVERIFY(
            connectTo({"--seed", "delete", "--name-at", "1:6", "Bass DI", "--lists-after-change"}));
        clickRadio(1);
        QCOMPARE(dlg->preList->item(6)->text(), QString("007.Bass DI         "));
        selectRow(6);
        // The delete sends one 0x17 frame with no confirmation asked for, and records one wait.
        QTest::mouseClick(dlg->deletPreset, Qt::LeftButton);
        QCOMPARE(events, QStringList({"wait 1000"}));
        QTRY_COMPARE_WITH_TIMEOUT(dlg->stsEd->text(), QString("Preset deleted successfully."),
                                  kHangGuardMs);
        QCOMPARE(sent(0x17), QList<QByteArray>({QByteArray::fromHex("0120030C000100011701"
                                                                    "06"
                                                                    "40")}));
        // The row is empty again after the reload from the mixer.
        QCOMPARE(dlg->preList->item(6)->text(), QString("007.------empty-----"));
    }

    // Focus alone selects nothing, also after the dialog has been left and
    // activated again; a keyboard move that highlights a row does select it.
    void deleteWithNothingHighlighted() {
        QVERIFY(connectTo({"--seed", "none"}));
        activate();
        // Activation gave the list a current row but no highlighted selection.
        QVERIFY(dlg->preList->selectedItems().isEmpty());
        QTest::mouseClick(dlg->deletPreset, Qt::LeftButton);
        QCOMPARE(dlg->stsEd->text(), QString("No item selected or selected item is empty"));
        QCOMPARE(dlg->selectedIndex, -1);
        // Taking the focus away and activating again stands for leaving the window and coming
        // back.
        dlg->preList->clearFocus();
        activate();
        QTest::mouseClick(dlg->importBtn, Qt::LeftButton);
        QCOMPARE(dlg->stsEd->text(), QString("No item selected or selected item is empty"));
        QTest::qWait(200);
        // 200 ms later, no rename, delete or save frame has been sent.
        for (int c : {0x16, 0x17, 0x32})
            QVERIFY(sent(c).isEmpty());
        dlg->preList->setFocus();
        // A keyboard move highlights a row, and selectedIndex follows that row.
        QTest::keyClick(dlg->preList, Qt::Key_Down);
        QCOMPARE(dlg->preList->selectedItems().size(), 1);
        QCOMPARE(dlg->selectedIndex, dlg->preList->row(dlg->preList->selectedItems().first()));
    }

    void nothingSelected() {
        QVERIFY(connectTo({"--seed", "none"}));
        selectRow(2);
        // A type click clears the selection.
        clickRadio(3);
        QTest::mouseClick(dlg->deletPreset, Qt::LeftButton);
        QCOMPARE(dlg->stsEd->text(), QString("No item selected or selected item is empty"));
        // Delete finds nothing selected before any wait.
        QCOMPARE(events, QStringList());
        // Save waits first, then finds nothing selected.
        QTest::mouseClick(dlg->importBtn, Qt::LeftButton);
        QCOMPARE(events, QStringList({"wait 1000"}));
        dlg->preListDblClick();
        // The double-click handler adds no wait of its own when nothing is selected.
        QCOMPARE(events, QStringList({"wait 1000"}));
        QCOMPARE(dlg->stsEd->text(), QString("No item selected or selected item is empty"));
        QVERIFY(!dlg->cirBar->isVisible());
        QTest::qWait(200);
        for (int c : {0x16, 0x17, 0x32})
            QVERIFY(sent(c).isEmpty());
    }

    void backupAllWritesTheFile() {
        const QString expected = work.filePath("expected.ept");
        // A separate emulator run writes the reference backup file.
        QVERIFY(MixerEmulator::run({"--seed", "backup", "--expect-backup", expected}));
        QVERIFY(connectTo({"--seed", "backup"}));
        dialogs->queueConfirm(true);
        dialogs->queueFile(work.filePath("mem1"));
        QTest::mouseClick(dlg->memImptBtn, Qt::LeftButton);
        QVERIFY(dlg->pbar->isVisible());
        // 30 steps, the same count as the 30 0x31 blocks a restore sends.
        QCOMPARE(dlg->pbar->maxValue(), 30);
        QCOMPARE(dlg->stsEd->text(),
                 QString("Backing up all mixer presets to file, please wait..."));
        // The pressed button is shown selected, and both buttons and the type group stay disabled
        // until the backup ends.
        QVERIFY(dlg->memImptBtn->dp_isSelected() && !dlg->memExptBtn->dp_isSelected());
        QVERIFY(!dlg->memImptBtn->isEnabled() && !dlg->memExptBtn->isEnabled());
        QVERIFY(!dlg->rdgbx->isEnabled());
        // ".ept" is added to the chosen name "mem1".
        QCOMPARE(data->backupPath, work.filePath("mem1.ept"));
        // The backup button being enabled again marks the end of the backup.
        QTRY_VERIFY_WITH_TIMEOUT(dlg->memImptBtn->isEnabled(), kHangGuardMs);
        QVERIFY(dlg->memExptBtn->isEnabled() && dlg->rdgbx->isEnabled());
        QCOMPARE(dlg->pbar->progress(), 30);
        QVERIFY(!dlg->pbar->isVisible());
        QCOMPARE(dlg->stsEd->text(),
                 QString("All mixer presets successfully saved to computer file."));
        QCOMPARE(sent(0x2F), QList<QByteArray>({QByteArray::fromHex("0120030B000100012F0040")}));
        QCOMPARE(readFile(work.filePath("mem1.ept")), readFile(expected));
        // Backup files are 128976 bytes long.
        QCOMPARE(readFile(work.filePath("mem1.ept")).size(), 128976);
    }

    void incompleteBackupShowsNoSuccess() {
        // The emulator drops one backup packet, so the backup cannot complete.
        QVERIFY(connectTo({"--seed", "backup", "--drop-backup-packet", "12"}));
        dialogs->queueConfirm(true);
        dialogs->queueFile(work.filePath("broken.ept"));
        QTest::mouseClick(dlg->memImptBtn, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(dlg->memImptBtn->isEnabled(), kHangGuardMs);
        QVERIFY(!dlg->pbar->isVisible());
        QCOMPARE(dlg->stsEd->text(), QString());
        // No file is left behind, and exactly one message is shown.
        QVERIFY(!QFile::exists(work.filePath("broken.ept")));
        QCOMPARE(dialogs->messages().size(), 1);
    }

    void declinedBackupLeavesTheButtonsUsable() {
        QVERIFY(connectTo({"--seed", "backup"}));
        dialogs->queueConfirm(false);
        QTest::mouseClick(dlg->memImptBtn, Qt::LeftButton);
        // Checked right after the click: declining changes nothing and sends no 0x2F request.
        QVERIFY(dlg->memImptBtn->isEnabled() && dlg->memExptBtn->isEnabled());
        QVERIFY(!dlg->pbar->isVisible());
        QCOMPARE(dlg->stsEd->text(), LISTS_LOADED);
        QTest::qWait(200);
        QVERIFY(sent(0x2F).isEmpty());
    }

    void backupWithoutLink() {
        // No connectTo call, so the session has no link.
        QTest::mouseClick(dlg->memImptBtn, Qt::LeftButton);
        QCOMPARE(dialogs->messages(), QStringList({"Not connected to device."}));
        // Only the message: no confirmation, no file choice.
        QCOMPARE(dialogs->log(), QStringList({"message:Not connected to device."}));
        QVERIFY(dlg->memImptBtn->isEnabled() && dlg->memExptBtn->isEnabled());
        QVERIFY(!dlg->pbar->isVisible());
    }

    void restoreAllSendsTheBlocksThenAsksForTheLists() {
        const QString file = work.filePath("restore.ept");
        // The restore file comes from an emulator run seeded "other", while the linked emulator
        // uses seed "restore".
        QVERIFY(MixerEmulator::run({"--seed", "other", "--expect-backup", file}));
        QVERIFY(connectTo({"--seed", "restore"}));
        // Records every status text, so their order can be checked after the restore ends.
        QSignalSpy texts(dlg->stsEd, &QLineEdit::textChanged);
        dialogs->queueConfirm(true);
        dialogs->queueFile(file);
        QTest::mouseClick(dlg->memExptBtn, Qt::LeftButton);
        QVERIFY(dlg->pbar->isVisible());
        QCOMPARE(dlg->stsEd->text(), QString("Restoring all presets to mixer memory,this may take "
                                             "several minutes. please wait..."));
        QCOMPARE(data->statusMode, 6);
        QVERIFY(!dlg->memImptBtn->dp_isSelected() && dlg->memExptBtn->dp_isSelected());
        QVERIFY(!dlg->memImptBtn->isEnabled() && !dlg->memExptBtn->isEnabled());
        // All 30 blocks reach the emulator.
        QTRY_COMPARE_WITH_TIMEOUT(sent(0x31).size(), 30, kHangGuardMs);
        QTRY_COMPARE_WITH_TIMEOUT(dlg->stsEd->text(), LISTS_LOADED, kHangGuardMs);
        QVERIFY(dlg->memImptBtn->isEnabled() && dlg->memExptBtn->isEnabled());
        QCOMPARE(dlg->pbar->progress(), 30);
        QVERIFY(!dlg->pbar->isVisible());
        QVERIFY(!dlg->cirBar->isVisible());
        // The restore text first, then the lists' text.
        QStringList shown;
        for (const auto& args : texts)
            shown << args.at(0).toString();
        // Only the last two texts are checked: the restore success, then the lists' text.
        QCOMPARE(shown.mid(shown.size() - 2),
                 QStringList({"Successfully restored all presets to mixer memory.", LISTS_LOADED}));
        // The lists are asked for again after the last block.
        const QList<QByteArray> frames = emu->frames("tcp");
        // Index of the last 0x31 block among all frames, or -1 if there is none.
        int lastBlock = -1;
        for (int i = 0; i < frames.size(); ++i) {
            if (frameCode(frames[i]) == 0x31) lastBlock = i;
        }
        QCOMPARE(frames.mid(lastBlock + 1, 4),
                 QList<QByteArray>({QByteArray::fromHex("0120030B00010001180140"),
                                    QByteArray::fromHex("0120030B00010001180240"),
                                    QByteArray::fromHex("0120030B00010001180340"),
                                    QByteArray::fromHex("0120030B00010001180440")}));
        // The first block is the 4612 bytes that follow the file's first 16 bytes, with the code
        // at byte 8 set to 0x31.
        QByteArray first = readFile(file).mid(16, 4612);
        first[8] = char(0x31);
        QCOMPARE(sent(0x31).first(), first);
    }

    void restoreThatDidNotStartShowsNoRestoreText_data() {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("fileSize");
        // The second row's file is 128975 bytes, one less than the 128976 that a full backup
        // writes.
        QTest::newRow("declined") << false << 0;
        QTest::newRow("one byte short") << true << 128975;
    }
    void restoreThatDidNotStartShowsNoRestoreText() {
        QFETCH(bool, confirm);
        QFETCH(int, fileSize);
        QVERIFY(connectTo({"--seed", "restore"}));
        const QString file = work.filePath("short.ept");
        {
            // The scope closes the file before the dialog reads it.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(fileSize, 'x'));
        }
        dialogs->queueConfirm(confirm);
        dialogs->queueFile(file);
        QTest::mouseClick(dlg->memExptBtn, Qt::LeftButton);
        // Checked right after the click: no restore text, no progress bar and no message.
        QCOMPARE(dlg->stsEd->text(), LISTS_LOADED);
        QVERIFY(!dlg->pbar->isVisible());
        QVERIFY(dlg->memImptBtn->isEnabled() && dlg->memExptBtn->isEnabled());
        QVERIFY(dialogs->messages().isEmpty());
        // The next status text is no restore success either.
        platform::sendWindowMessage(PRESET_DIALOG_CLASS, WM_MIXER_NOTIFY, 0, NOTIFY_LIST_LOADED);
        QCOMPARE(dlg->stsEd->text(), LISTS_LOADED);
        QTest::qWait(200);
        QVERIFY(sent(0x31).isEmpty());
    }

    void notificationsOutsideTheirRange() {
        QVERIFY(connectTo({"--seed", "notify"}));
        // Busy state and statusMode 4 are set by hand to give the notifications something to
        // change.
        dlg->setBusy(true);
        QVERIFY(dlg->cirBar->isVisible());
        data->statusMode = 4;
        // A preset-load answer of no known type changes nothing.
        for (int value : {4, -1}) {
            // quintptr(-1) wraps to the largest value, so it is also outside the known types.
            platform::sendWindowMessage(PRESET_DIALOG_CLASS, WM_MIXER_NOTIFY, quintptr(value),
                                        NOTIFY_PRESET_LOADED);
            QCOMPARE(dlg->stsEd->text(), LISTS_LOADED);
            QVERIFY(dlg->cirBar->isVisible());
        }
        // Firmware progress and unknown codes are not the dialog's.
        for (int c : {int(NOTIFY_FIRMWARE_PROGRESS), 404, 414})
            platform::sendWindowMessage(PRESET_DIALOG_CLASS, WM_MIXER_NOTIFY, 1, c);
        QCOMPARE(dlg->stsEd->text(), LISTS_LOADED);
        // None of these codes changed statusMode.
        QCOMPARE(data->statusMode, 4);
        // Value 3 is a known type, so the success text shows and the busy indicator is hidden.
        platform::sendWindowMessage(PRESET_DIALOG_CLASS, WM_MIXER_NOTIFY, 3, NOTIFY_PRESET_LOADED);
        QCOMPARE(dlg->stsEd->text(), QString("Preset loaded successfully."));
        QVERIFY(!dlg->cirBar->isVisible());
    }

    // Not a check: writes the picture of the dialog for the documentation
    // when TOVARK_SCREENSHOT names a file.
    void screenshot() {
        const QString out = qEnvironmentVariable("TOVARK_SCREENSHOT");
        // Without the variable this shows as skipped, not failed.
        if (out.isEmpty()) QSKIP("TOVARK_SCREENSHOT not set");
        QVERIFY(connectTo({"--seed", "screenshot", "--name-at", "4:0", "Opening Night", "--name-at",
                           "4:1", "Band Soundcheck", "--name-at", "4:3", "Acoustic Set",
                           "--name-at", "4:4", "Speech Podium"}));
        selectRow(1);
        dlg->setBusy(true);
        // Lets the event loop run for 350 ms with the dialog busy before the grab.
        QTest::qWait(350);
        QVERIFY(dlg->grab().save(out));
    }
};

// Creates the application object and runs every private slot. The .moc include is needed because
// this Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestPresetDialog)
#include "tst_presetdialog_net.moc"
