// The conversion tool's main window: its layout and start, and the road from
// finding the mixer over UDP + TCP to a backup through the conversion dialog.
#include "app/MainForm.h"
#include "controls/SwitcherButton.h"
#include "controls/XShapeLed.h"
#include "conversion/ConversionDialog.h"
#include "conversion/ConversionProgram.h"
#include "platform/Dialogs.h"
#include "support/HangGuard.h"
#include "support/SessionFixture.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

class TestConversionWindow : public QObject {
    Q_OBJECT

    platform::ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<TData> data;
    QTemporaryDir lib;

    TMainForm::Options options() {
        TMainForm::Options o;
        o.libDir = lib.path();
        o.programDir = lib.path();
        o.interTimerMs = 100;
        o.discovery.udpLocalPort = 8001;
        o.discovery.broadcastPeriodMs = 200;
        o.discovery.ipSearchPeriodMs = 200;
        o.discovery.searchOpenWaitMs = 200;
        o.discovery.sweepPauseMs = 300;
        o.discovery.emptyListPauseMs = 300;
        o.portLister = [] { return QStringList{}; };
        return conversion::mainFormOptions(o);
    }

private slots:
    void init() {
        dialogs = &platform::installScriptedDialogs();
        data = std::make_unique<TData>();
    }
    void cleanup() { platform::setDialogs(nullptr); }

    // Discovery stays off, so no emulator is needed. The refresh timer is set to a minute, so
    // anything Refresh does must happen inside the direct refleshBtnClick call rather than on a
    // timer tick.
    void layoutAndFirstShow() {
        TMainForm::Options o = options();
        o.startDiscovery = false;
        o.interTimerMs = 60000; // Refresh must not need the timer
        TMainForm w(*data, o);
        QCOMPARE(w.windowTitle(), QString("Tovark Preset Conversion"));
        QCOMPARE(w.connectButton->geometry(), QRect(390, 154, 81, 36));
        QCOMPARE(w.refleshBtn->geometry(), QRect(390, 200, 81, 36));
        QCOMPARE(w.saveloadBtn->text(), QString("Preset Conversion"));
        QCOMPARE(w.saveloadBtn->geometry(), QRect(252, 275, 146, 45));
        QCOMPARE(w.xled->geometry(), QRect(195, 167, 45, 23));
        // The firmware update button, the page control and the progress bar are all null pointers,
        // because this window does not create them.
        QVERIFY(!w.upateFirmwareBtn && !w.PageControl1 && !w.ProgressBar6);
        auto* text = w.findChild<QLabel*>("RzLabel2");
        QVERIFY(text);
        QVERIFY(text->text().startsWith("This program will copy and convert presets from your "
                                        "mixer running older firmware version (v3.6) to a mixer "
                                        "\nusing newer firmware (v4.1 or higher). \n - First,"));
        QVERIFY(text->text().endsWith("\nstored as a computer file back onto the updated mixer."));
        // Five line breaks give six lines of text, which must all fit inside the box checked
        // below.
        QCOMPARE(text->text().count('\n'), 5);
        // The text keeps to its box, stays clear of the top line that
        // crosses the box's lower end, and is not cut.
        const QRect box(21, 12, 498, 78);
        auto* upLine = w.findChild<QFrame*>("upLine");
        QVERIFY(upLine);
        QCOMPARE(upLine->y(), 85);
        QVERIFY2(box.contains(text->geometry()), qPrintable(QString("label at %1,%2 %3 x %4")
                                                                .arg(text->x())
                                                                .arg(text->y())
                                                                .arg(text->width())
                                                                .arg(text->height())));
        // QRect::bottom() is y + height - 1, so this holds only if the label's last pixel row lies
        // above the line's first row.
        QVERIFY(text->geometry().bottom() < upLine->y());
        QVERIFY(text->font().pixelSize() <= 10);
        // If the label needs more room than its geometry gives, Qt clips the text, so the hint
        // must fit in both dimensions.
        const QSize needed = text->sizeHint();
        QVERIFY2(
            needed.width() <= text->width() && needed.height() <= text->height(),
            qPrintable(QString("text needs %1 x %2").arg(needed.width()).arg(needed.height())));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, kHangGuardMs));
        QVERIFY(!w.lineM->isVisible());
        // frameGeometry() includes the window frame, while the central widget's height excludes
        // any decoration, so each pins a different part of the size.
        QCOMPARE(w.frameGeometry().width(), 692);
        QCOMPARE(w.centralWidget()->height(), 347);
        // Both are compared as int, so a bool or a counter that reads 1 passes alike.
        QCOMPARE(int(w.refreshAllowed), 1);
        w.refleshBtnClick();
        QVERIFY(dialogs->log().isEmpty()); // no "Please do not refresh..." and no firmware check
        // Its own version file: the four program keys only.
        QCOMPARE(readFile(lib.filePath("Ver.ini")),
                 QByteArray("[App-config]\nVer=V1.0.1\nName=DigitalMixer Firmware UpdateTool\n"
                            "Url=http://www.tovark.com\nCompName=Tovark Audio\n"));
        // The application title (caption of plain message boxes) is the window's.
        QCOMPARE(platform::applicationTitle(), QString("Tovark Preset Conversion"));
        w.close();
    }

    // Found over UDP and the search connection, connected over TCP: the
    // version is asked at once and again when the dialog opens; a backup
    // through the dialog writes the file.
    void findConnectAndBackUp() {
        MixerEmulator emu;
        // The emulator reports firmware version 0x24, which is read back below as mcuVer() to
        // prove the version query was answered.
        QVERIFY(emu.start({"--seed", "window", "--firmware-version", "0x24"}));
        TMainForm w(*data, options());
        w.show();
        // Waits until the UDP and search discovery lists exactly one device, which the label below
        // shows as loopback.
        QTRY_COMPARE_WITH_TIMEOUT(w.discovery().deviceList().size(), 1, kHangGuardMs);
        QCOMPARE(w.ipLabel->text(), QString("127.0.0.1"));
        w.connectButtonClick();
        QTRY_VERIFY_WITH_TIMEOUT(w.xled->dp_active(), kHangGuardMs);
        QCOMPARE(w.connectButton->text(), QString("Disconnect"));
        QTRY_COMPARE_WITH_TIMEOUT(int(w.session().mcuVer()), 0x24, kHangGuardMs);
        // Keeps the TCP frames whose code is not 0xF9, the search's probes, so only the frames
        // sent once the link is up remain.
        const QList<QByteArray> linkFrames = [&] {
            QList<QByteArray> out;
            for (const QByteArray& f : emu.frames("tcp"))
                if (frameCode(f) != 0xF9) out << f; // not the search's probes
            return out;
        }();
        // Exactly one link frame is expected at this point: the version query sent at connect.
        QCOMPARE(linkFrames, QList<QByteArray>{QByteArray::fromHex("0120030A000100012C40")});
        const QString shots = qEnvironmentVariable("TOVARK_SCREENSHOT_DIR");
        if (!shots.isEmpty()) w.grab().save(shots + "/conversion-main-window.png");

        const QString path = lib.filePath("window-backup");
        bool done = false;
        // The zero-delay lambda runs from the event loop that saveloadBtnClick spins while the
        // dialog is open, and closing the dialog lets that call return. A failing check inside
        // only leaves the lambda, so done stays false and fails the check after the call.
        QTimer::singleShot(0, this, [&] {
            auto* dlg = w.findChild<conversion::TPrsetSaveLoadForm*>();
            QVERIFY(dlg && dlg->isVisible());
            QCOMPARE(dlg->windowTitle(), QString("Preset Converter"));
            // Two 0x2C frames are expected: the one sent at connect and the one sent when the
            // dialog opens.
            QTRY_COMPARE_WITH_TIMEOUT(withCode(emu.frames("tcp"), 0x2C).size(), 2, kHangGuardMs);
            // The answers are queued in call order: yes to the confirmation, then the file name
            // for the backup.
            dialogs->queueConfirm(true);
            dialogs->queueFile(path);
            QTest::mouseClick(dlg->memImptBtn, Qt::LeftButton);
            // The restore button is disabled while the backup runs, so its being enabled again
            // marks the end of the transfer.
            QTRY_VERIFY_WITH_TIMEOUT(dlg->memImptBtn->isEnabled(), kHangGuardMs);
            QCOMPARE(dlg->statusLb->text(), QString("Backup of all Presets saved to computer!"));
            if (!shots.isEmpty()) dlg->grab().save(shots + "/conversion-dialog.png");
            done = true;
            dlg->close();
        });
        w.saveloadBtnClick();
        QVERIFY(done);
        // The dialog appends .oldPts to the chosen name. 128976 bytes is a full 30-block backup,
        // the same size the session test checks.
        QCOMPARE(readFile(path + ".oldPts").size(), 128976);
        QCOMPARE(dialogs->messages(), QStringList{});
        // Disconnect and Refresh forget the version.
        QTRY_COMPARE_WITH_TIMEOUT(int(w.refreshAllowed), 1, kHangGuardMs);
        w.connectButtonClick();
        QCOMPARE(w.session().mcuVer(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(int(w.refreshAllowed), 1, kHangGuardMs);
        // After a Disconnect the search does not resume by itself, so the device reappears only
        // because of this Refresh.
        w.refleshBtnClick(); // the search stays paused after a Disconnect
        QTRY_COMPARE_WITH_TIMEOUT(w.discovery().deviceList().size(), 1, kHangGuardMs);
        QTRY_COMPARE_WITH_TIMEOUT(int(w.refreshAllowed), 1, kHangGuardMs);
        w.connectButtonClick();
        QTRY_VERIFY_WITH_TIMEOUT(w.session().mcuVer() != 0, kHangGuardMs);
        QTRY_COMPARE_WITH_TIMEOUT(int(w.refreshAllowed), 1, kHangGuardMs);
        // Refresh while connected also clears the version, just as Disconnect did.
        w.refleshBtnClick();
        QCOMPARE(w.session().mcuVer(), 0);
        w.close();
    }
};

// QTEST_MAIN creates a full QApplication, which the window and the dialog need.
QTEST_MAIN(TestConversionWindow)
#include "tst_conversionwindow_net.moc"
