// The preset-name dialog: which names it accepts, what it stores, and that a
// refused or cancelled name leaves the data module alone.
#include "app/FSavePresetnameForm.h"
#include "controls/SwitcherButton.h"
#include "platform/Dialogs.h"
#include "presets/XCoreData.h"
#include "protocol/Updatedefine.h"
#include "support/HangGuard.h"

#include <QLineEdit>
#include <QtTest>

namespace {
// Types each character as its own key press, whatever script it is in.
void typeText(QWidget* w, const QString& text) {
    // Each character goes in as the text of a Qt::Key_unknown click, so characters with no key
    // code still reach the line edit through the typing path. Its input filter, not the keyboard
    // layout, then decides what is kept.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}
} // namespace

// init gives every test function a freshly installed ScriptedDialogs and cleanup clears it, so
// messages recorded in one test never appear in the next.
class TestPresetName : public QObject {
    Q_OBJECT

    platform::ScriptedDialogs* dialogs = nullptr;

private slots:
    // init runs before each test function; the pointer is kept so refusal messages can be read
    // back through messages().
    void init() { dialogs = &platform::installScriptedDialogs(); }
    // Setting the dialogs back to nullptr after each test stops this test's scripted dialogs from
    // leaking into later ones.
    void cleanup() { platform::setDialogs(nullptr); }

    // A freshly built dialog has a fixed 263x172 size, type and index both 0, and an empty name
    // field until a caller sets them.
    void layout() {
        TData data;
        TFPresetNameSave dlg(data);
        QCOMPARE(dlg.windowTitle(), QString("FPresetNameSave"));
        QCOMPARE(dlg.size(), QSize(263, 172));
        QCOMPARE(dlg.presetType, 0);
        QCOMPARE(dlg.presetIndex, 0);
        QCOMPARE(dlg.edPstname->text(), QString());
        QCOMPARE(dlg.prestSaveBtn->text(), QString("OK"));
        QCOMPARE(dlg.CSwitchButton2->text(), QString("Cancel"));
    }

    // Stored names are padded with spaces to 16 bytes. For example, "  Hall 2  " is trimmed to 6
    // characters and then padded with 10 spaces. Refused rows expect the slot to keep its
    // "------empty-----" filler.
    void okStoresOnlyNamesOfTwoOrMoreCharacters_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QByteArray>("stored");
        const QByteArray untouched("------empty-----");
        QTest::newRow("empty") << "" << false << untouched;
        QTest::newRow("one letter between blanks") << " a " << false << untouched;
        QTest::newRow("blanks only") << "    " << false << untouched;
        QTest::newRow("two letters") << "ab" << true << QByteArray("ab              ");
        QTest::newRow("trimmed") << "  Hall 2  " << true << QByteArray("Hall 2          ");
        QTest::newRow("sixteen") << "ABCDEFGHIJKLMNOP" << true << QByteArray("ABCDEFGHIJKLMNOP");
        // The accented letters stay one byte each, so the 8 characters are padded with 8 spaces.
        QTest::newRow("Latin-1") << QString::fromLatin1("Caf\xe9 Ol\xe9") << true
                                 << QByteArray("Caf\xe9 Ol\xe9        ");
    }
    void okStoresOnlyNamesOfTwoOrMoreCharacters() {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QByteArray, stored);
        TData data;
        TFPresetNameSave dlg(data);
        // The slot is set explicitly; the neighbouring slot 102 and scene slot 103 % 24 = 7
        // checked below catch a write to the wrong index or type.
        dlg.presetType = PT_DFX;
        dlg.presetIndex = 103;
        dlg.show();
        // The name is set directly rather than typed, so only the trimming and length rule applied
        // on OK is exercised here.
        dlg.edPstname->setText(typed);
        QTest::mouseClick(dlg.prestSaveBtn, Qt::LeftButton);
        QCOMPARE(data.presetName(PT_DFX, 103).toByteArray(), stored);
        // Nothing else changes.
        QCOMPARE(data.presetName(PT_DFX, 102).toByteArray(), QByteArray("------empty-----"));
        // The same index reduced modulo 24 under another type must also stay untouched.
        QCOMPARE(data.presetName(PT_SCENE, 103 % 24).toByteArray(), QByteArray("------empty-----"));
        // An accepted name closes the dialog with Accepted, sets statusMode to 1 and shows no
        // message.
        if (accepted) {
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QVERIFY(!dlg.isVisible());
            QCOMPARE(data.statusMode, 1);
            QVERIFY(dialogs->messages().isEmpty());
        } else {
            // Refused: the message, and the dialog stays open for another try.
            QCOMPARE(dialogs->messages(), QStringList({"cannot empty......"}));
            QVERIFY(dlg.isVisible());
            QCOMPARE(data.statusMode, 0);
        }
    }

    void typingKeepsSixteenSingleByteCharacters() {
        TData data;
        TFPresetNameSave dlg(data);
        dlg.show();
        // Waiting for the window to be exposed, bounded by kHangGuardMs, makes sure the key events
        // go to a shown widget.
        QVERIFY(QTest::qWaitForWindowExposed(&dlg, kHangGuardMs));
        // Characters that are not one byte each are not taken.
        typeText(dlg.edPstname, QString::fromUtf8("A\u03a9B\u20acC\u00e9"));
        // Tracing "AΩB€Cé": Ω and € are dropped while é is kept, leaving "ABCé".
        QCOMPARE(dlg.edPstname->text(), QString::fromUtf8("ABC\u00e9"));
        typeText(dlg.edPstname, QString("0123456789abcdefghij"));
        // Four characters are already present, so only 12 of the 20 typed fit: "0123456789ab".
        QCOMPARE(dlg.edPstname->text(), QString::fromUtf8("ABC\u00e9") + "0123456789ab");
        QCOMPARE(dlg.edPstname->text().size(), 16);
        // A pasted text is held to the same rule.
        dlg.edPstname->clear();
        // insert follows the same filter, so three letters outside the single-byte range leave the
        // field empty.
        dlg.edPstname->insert(QString::fromUtf8("\u041f\u0440\u0438"));
        QCOMPARE(dlg.edPstname->text(), QString());
        dlg.edPstname->insert(QString::fromUtf8("Mix\u00fcr"));
        // Type and index stay at their default 0, which this check reads as PT_DSP_CHANNEL slot 0.
        // The 5 characters, with ü as one byte, are padded with 11 spaces.
        QTest::mouseClick(dlg.prestSaveBtn, Qt::LeftButton);
        QCOMPARE(data.presetName(PT_DSP_CHANNEL, 0).toByteArray(),
                 QByteArray("Mix\xfcr           "));
    }

    void cancelStoresNothing() {
        TData data;
        // statusMode starts at 3, so any write of 1 or 0 by the dialog would show.
        data.statusMode = 3;
        TFPresetNameSave dlg(data);
        dlg.presetType = PT_SCENE;
        dlg.presetIndex = 5;
        dlg.show();
        dlg.edPstname->setText("New scene");
        QTest::mouseClick(dlg.CSwitchButton2, Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(!dlg.isVisible());
        QCOMPARE(data.presetName(PT_SCENE, 5).toByteArray(), QByteArray("------empty-----"));
        QCOMPARE(data.statusMode, 3);
    }
};

// QTEST_MAIN provides the application object that the widget-based dialog needs.
QTEST_MAIN(TestPresetName)
#include "tst_presetname.moc"
