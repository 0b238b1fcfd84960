#pragma once
// The utility's main window: finding the mixer, the link, and the doors to
// the firmware, preset and About dialogs. The work with the mixer itself is
// the session's; the search is the discovery's. This window holds the
// layout, the timers and the handlers that tie them together.
#include "app/VerIni.h"
#include "core/MixerSession.h"
#include "protocol/Discovery.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <thread>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QProgressBar;
class QRadioButton;
class QTabWidget;
class QTimer;
class XLed;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    struct Options {
        // Folder with the firmware files and Ver.ini; default: lib beside the program.
        QString libDir;
        // Folder of the developer page's output files; default: the program's.
        QString programDir;
        DiscoveryConfig discovery;
        // Lists the serial ports to scan; empty: the system's (and the extra ones).
        std::function<QStringList()> portLister;
        int interTimerMs = 4000;
        // Loads the firmware files (in a thread of its own); empty: the
        // program's loader.
        std::function<std::unique_ptr<FirmwareImages>(const QString&)> firmwareLoader;
        // Whether to look for the mixer at all (tests of the layout do not).
        bool startDiscovery = true;
        // Run when the window has closed everything; the program ends itself
        // there. Empty: nothing.
        std::function<void()> shutdown;

        // The conversion tool's window: its own layout and caption, no
        // firmware or developer page, Connect and Refresh allowed at once,
        // its subset of the version file and its About box.
        bool converter = false;
        // What the session does differently (old scenes, the file kind, the
        // version query on a TCP link).
        SessionVariant session;
        // Opens the program's preset dialog; empty: the utility's.
        std::function<void(TMainForm&)> presetDialog;
    };

    explicit TMainForm(TData& data, Options options, QWidget* parent = nullptr);
    explicit TMainForm(TData& data, QWidget* parent = nullptr);
    ~TMainForm() override;

    MixerSession& session() { return session_; }
    DeviceDiscovery& discovery() { return *discovery_; }
    TData& data() { return data_; }
    const VersionInfo& versionInfo() const { return versionInfo_; }

    // Handlers, under the names the rest of the program knows them by.
    void connectButtonClick();
    void refleshBtnClick();
    void interTimerTimer();
    void saveloadBtnClick();
    void upateFirmwareBtnClick();
    void Version1Click();
    void DSPbtn1Click();
    void dspSendClick();
    void lineMDblClick();
    void setLinkLed(bool on);
    void setRefreshEnabled(bool on);
    bool isLinkConnected() const { return session_.isLinkConnected(); }
    // Appends a line to the log memo (cleared beyond 100 lines).
    void addLogLine(const QString& line);

    // Widgets tests and dialogs look at.
    QPushButton* connectButton = nullptr;
    QPushButton* refleshBtn = nullptr;
    QPushButton* saveloadBtn = nullptr;
    QPushButton* upateFirmwareBtn = nullptr;
    QLabel* ipLabel = nullptr;
    XLed* xled = nullptr;
    QPlainTextEdit* lineM = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QProgressBar* ProgressBar6 = nullptr;
    QPlainTextEdit* edInput = nullptr;
    std::uint8_t refreshAllowed = 0;

    // Whether the firmware files have been looked at (the check runs in
    // the background after the window is first shown).
    bool firmwareChecked() const { return firmwareChecked_; }

signals:
    void firmwareCheckDone();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Caption, face, frame and the About menu that both programs' windows share.
    void buildWindowFrame(const QString& caption);
    void buildLayout();
    void buildConverterLayout();
    void FormCreate();
    void FormShow();
    void FormClose();
    void startFirmwareCheck();
    // Reads (or creates) the version file and applies it; the title follows.
    void applyVerIni(VerIniKind kind);
    void onLinkUp();
    void onLinkDown();
    // Refresh without its guard: the search starts afresh, resumed or kept
    // paused; Refresh and Connect are allowed again.
    void restartDiscovery(bool resume);
    void moChange(QPlainTextEdit* memo);

    TData& data_;
    Options options_;
    MixerSession session_;
    std::unique_ptr<DeviceDiscovery> discovery_;
    VersionInfo versionInfo_;
    QTimer* interTimer = nullptr;
    QRadioButton* dsp1Radio = nullptr;
    QRadioButton* dsp2Radio = nullptr;
    QPlainTextEdit* recever = nullptr;
    // Connect was clicked and the link is not up yet (the scan is letting
    // go of its port, or the TCP connection is being made): the button
    // reads "Cancel". Each click starts a new attempt; older ones are void.
    bool connecting_ = false;
    int connectAttempt_ = 0;
    bool shown_ = false;
    bool closed_ = false;
    bool firmwareChecked_ = false;
    std::jthread firmwareLoader_;
};
