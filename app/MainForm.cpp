#include "app/MainForm.h"

#include "app/About.h"
#include "app/FPresetSaveLoadForm.h"
#include "app/FirmwareUpdateForm.h"
#include "app/FormLabels.h"
#include "app/SourceExport.h"
#include "controls/TColor.h"
#include "controls/XShapeLed.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <mutex>

namespace {
const char* const kNote[] = {
    "Note:",
    "- To update Tovark24 firmware,power on the mixer while holding down the <System>button",
    "before using this utility. Updating the mixer firmware will overwrite all presets and reset",
    "all active settings.",
    "- To save or load presets,connect to mixer first.",
    "  Only one mixer at a time can be on the network when using this utility.",
};
constexpr int kClientWidth = 921;
constexpr int kClientHeight = 444;
constexpr int kShownOuterWidth = 692;
constexpr int kMemoLineLimit = 100;

QPushButton* speedButton(const QString& caption, QWidget* parent, int x, int y, int w, int h) {
    auto* b = new QPushButton(caption, parent);
    b->setGeometry(x, y, w, h);
    b->setFocusPolicy(Qt::NoFocus); // speed buttons never take the focus
    return b;
}

// A label of the layout at a font size in pixels (0: the window's) and a
// width (-1: its text's).
QLabel* label(const char* name, const QString& text, QWidget* parent, int x, int y, int w = -1,
              int pixelSize = 0) {
    QLabel* l = makeLabel(parent, name, text, x, y);
    if (pixelSize > 0) {
        QFont f = l->font();
        f.setPixelSize(pixelSize);
        l->setFont(f);
        l->adjustSize();
    }
    if (w > 0) l->resize(w, l->height());
    return l;
}
} // namespace

TMainForm::TMainForm(TData& data, QWidget* parent) : TMainForm(data, Options{}, parent) {}

TMainForm::TMainForm(TData& data, Options options, QWidget* parent)
    : QMainWindow(parent), data_(data), options_(std::move(options)),
      session_(data, options_.session) {
    if (options_.libDir.isEmpty()) options_.libDir = defaultLibDir();
    if (options_.programDir.isEmpty()) options_.programDir = QCoreApplication::applicationDirPath();
    session_.setProgramFolder(options_.programDir);
    if (options_.converter) options_.discovery.anyReplyConfirms = true;
    discovery_ = std::make_unique<DeviceDiscovery>(options_.discovery);
    if (options_.portLister) discovery_->setPortLister(options_.portLister);
    if (options_.converter)
        buildConverterLayout();
    else
        buildLayout();

    connect(&session_, &MixerSession::linkUp, this, &TMainForm::onLinkUp);
    connect(&session_, &MixerSession::linkDown, this, &TMainForm::onLinkDown);
    if (ProgressBar6) {
        connect(&session_, &MixerSession::dspProgress, ProgressBar6, &QProgressBar::setValue);
        connect(&session_, &MixerSession::dspProgressStep, this,
                [this] { ProgressBar6->setValue(ProgressBar6->value() + 1); });
    }
    connect(&session_, &MixerSession::lcdImageDone, this,
            [this] { connectButton->setEnabled(true); });
    // An error on the link socket also ends a search connection in progress.
    connect(&session_.socket(), &platform::ClientSocket::onError, discovery_.get(),
            [this](int) { discovery_->closeSearchSocket(); });
    connect(discovery_.get(), &DeviceDiscovery::ipLabelChanged, ipLabel, &QLabel::setText);
    connect(discovery_.get(), &DeviceDiscovery::deviceDiscovered, this,
            [this](const QString&, int) { setRefreshEnabled(true); });

    interTimer = new QTimer(this);
    interTimer->setInterval(options_.interTimerMs);
    connect(interTimer, &QTimer::timeout, this, &TMainForm::interTimerTimer);
    interTimer->start();

    FormCreate();
}

TMainForm::~TMainForm() {
    if (!closed_) {
        discovery_->stop();
        session_.closeAllPorts();
    }
}

void TMainForm::buildWindowFrame(const QString& caption) {
    setWindowTitle(caption);
    setFont(programFace());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    QMenu* about = menuBar()->addMenu(QStringLiteral("About"));
    QAction* version = about->addAction(QStringLiteral("Version"));
    connect(version, &QAction::triggered, this, &TMainForm::Version1Click);
}

void TMainForm::buildLayout() {
    buildWindowFrame(QStringLiteral("Tovark Utility"));

    PageControl1 = new QTabWidget(this);
    setCentralWidget(PageControl1);
    TabSheet1 = new QWidget;
    TabSheet2 = new QWidget;
    PageControl1->addTab(TabSheet1, QStringLiteral("Backup/Update"));
    PageControl1->addTab(TabSheet2, QStringLiteral("GetFirWare From Remote"));

    // The user's page.
    QStringList note;
    for (const char* line : kNote)
        note << QString::fromLatin1(line);
    // 13 px in the original face; one pixel less keeps the substitute above the line.
    QLabel* rzLabel1 = label("RzLabel1", note.join(u'\n'), TabSheet1, 90, 10, 531, 12);
    // Never cut the note: a wider face than the original's gets the room it needs.
    rzLabel1->setGeometry(90, 10, std::max(531, rzLabel1->sizeHint().width()), 96);
    rzLabel1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    rzLabel1->setWordWrap(false);
    for (int y : {95, 260}) {
        auto* line = new QFrame(TabSheet1);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setGeometry(89, y, 460, 2);
    }
    connectButton = speedButton(QStringLiteral("Connect"), TabSheet1, 361, 128, 81, 50);
    label("Label3", QStringLiteral("Status:"), TabSheet1, 120, 171, -1, 13);
    xled = new XLed(TabSheet1);
    xled->setGeometry(166, 164, 45, 23);
    xled->setBrushColor(clMedGray);
    xled->setUnActiveColor(clMedGray);
    xled->setHoverColor(clRed);
    xled->setActiveColor(clLime);
    refleshBtn = speedButton(QStringLiteral("Refresh"), TabSheet1, 361, 204, 81, 50);
    label("Label8", QStringLiteral("SerialPort/IP:"), TabSheet1, 90, 226, 70);
    ipLabel = label("ipLabel", QStringLiteral("127.0.0.1"), TabSheet1, 166, 226, 134);
    saveloadBtn = speedButton(QStringLiteral("Save/Load Presets"), TabSheet1, 120, 307, 132, 71);
    upateFirmwareBtn = speedButton(QStringLiteral("Update Firmware"), TabSheet1, 361, 307, 132, 71);
    lineM = new QPlainTextEdit(TabSheet1);
    lineM->setGeometry(675, 3, 401, 284);
    lineM->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lineM->viewport()->installEventFilter(this);
    connect(lineM, &QPlainTextEdit::textChanged, this, [this] { moChange(lineM); });

    connect(connectButton, &QPushButton::clicked, this, &TMainForm::connectButtonClick);
    connect(refleshBtn, &QPushButton::clicked, this, &TMainForm::refleshBtnClick);
    connect(saveloadBtn, &QPushButton::clicked, this, &TMainForm::saveloadBtnClick);
    connect(upateFirmwareBtn, &QPushButton::clicked, this, &TMainForm::upateFirmwareBtnClick);

    // The developer page.
    auto* mcuType = new QGroupBox(QStringLiteral("DSP Select"), TabSheet2);
    mcuType->setGeometry(20, 16, 185, 70);
    auto* radios = new QVBoxLayout(mcuType);
    dsp1Radio = new QRadioButton(QStringLiteral("DSP1"), mcuType);
    dsp2Radio = new QRadioButton(QStringLiteral("DSP2"), mcuType);
    dsp1Radio->setChecked(true);
    radios->addWidget(dsp1Radio);
    radios->addWidget(dsp2Radio);
    auto* dspBtn1 = new QPushButton(QStringLiteral("DownLoad"), TabSheet2);
    dspBtn1->setGeometry(230, 30, 90, 30);
    connect(dspBtn1, &QPushButton::clicked, this, &TMainForm::DSPbtn1Click);
    label("progressLabel", QStringLiteral("Progress:"), TabSheet2, 20, 104);
    ProgressBar6 = new QProgressBar(TabSheet2);
    ProgressBar6->setGeometry(90, 100, 400, 20);
    ProgressBar6->setRange(0, 100);
    ProgressBar6->setValue(0);
    label("receiveLabel", QStringLiteral("Receive Below:"), TabSheet2, 20, 134);
    recever = new QPlainTextEdit(TabSheet2);
    recever->setGeometry(20, 154, 470, 200);
    connect(recever, &QPlainTextEdit::textChanged, this, [this] { moChange(recever); });
    auto* btnClear = new QPushButton(QStringLiteral("Clear"), TabSheet2);
    btnClear->setGeometry(400, 364, 90, 28); // its click does nothing
    auto* button4 = new QPushButton(QStringLiteral("Browser"), TabSheet2);
    button4->setGeometry(520, 30, 90, 30);
    button4->setVisible(false);
    connect(button4, &QPushButton::clicked, this, &TMainForm::dspSendClick);
    auto* label1 = label("Label1", QStringLiteral("Input"), TabSheet2, 520, 70);
    label1->setVisible(false);
    edInput = new QPlainTextEdit(TabSheet2);
    edInput->setGeometry(520, 90, 300, 100);
    edInput->setVisible(false);

    // The client area, centred on the screen.
    const int menuHeight = menuBar()->sizeHint().height();
    resize(kClientWidth, kClientHeight + menuHeight);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        move(r.center() - rect().center());
    }
}

void TMainForm::FormCreate() {
    session_.dspReady = 1;
    CheckWinsock();
    discovery_->setLinkSocket(&session_.socket());
    if (options_.startDiscovery) discovery_->startDiscovery();
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TMainForm::FormShow() {
    if (options_.converter) {
        // No developer page and no firmware: the log goes, the search starts,
        // and Connect and Refresh need not wait for the first timer tick.
        lineM->hide();
        const int frame = frameGeometry().width() - width();
        resize(kShownOuterWidth - frame, height());
        session_.setLinkType(MixerSession::LINK_SERIAL);
        if (options_.startDiscovery) discovery_->setIpSearchEnabled(true);
        setRefreshEnabled(true);
        applyVerIni(VerIniKind::Converter);
        refreshAllowed = 1;
        return;
    }
    if (DeviceDiscovery::hasMultipleNetCards())
        addLogLine(QStringLiteral("Local PC has multi-netcard detected."));
    // The developer page and the log stay out of the user's way.
    PageControl1->removeTab(PageControl1->indexOf(TabSheet2));
    TabSheet2->hide();
    lineM->hide();
    const int frame = frameGeometry().width() - width();
    resize(kShownOuterWidth - frame, height());
    session_.setLinkType(MixerSession::LINK_SERIAL);
    if (options_.startDiscovery) discovery_->setIpSearchEnabled(true);
    setRefreshEnabled(true);
    // Connect and Refresh stay locked until the first tick of interTimer,
    // counted from the window's creation: the link and the search settle
    // first.
    startFirmwareCheck();
    applyVerIni(VerIniKind::Utility);
}

void TMainForm::applyVerIni(VerIniKind kind) {
    const VerIniResult ver = readVerIni(options_.libDir, kind);
    versionInfo_ = ver.info;
    if (ver.info.labelsRead) data_.versionLabels = ver.info.versionLabels;
    if (!ver.ok())
        platform::dialogs().message(ver.error);
    else
        platform::setApplicationTitle(windowTitle());
}

namespace {
std::mutex& firmwareHandOverLock() {
    static std::mutex lock;
    return lock;
}
} // namespace

void TMainForm::startFirmwareCheck() {
    // The images are loaded off the GUI thread and handed over whole: the
    // GUI thread never sees a half-loaded set.
    QPointer<TMainForm> self(this);
    const QString libDir = options_.libDir;
    std::function<std::unique_ptr<FirmwareImages>(const QString&)> loader = options_.firmwareLoader;
    if (!loader) loader = loadFirmwareImages;
    firmwareLoader_ = std::jthread([self, libDir, loader] {
        auto loaded = std::make_shared<std::unique_ptr<FirmwareImages>>();
        try {
            *loaded = loader(libDir);
        } catch (...) {
            // Nothing may escape a thread (it would end the program): the
            // images count as not loaded, which the warning below reports.
            loaded->reset();
        }
        // The hand-over is posted with this lock held and the posted call
        // takes it first: the queue's own ordering lives in Qt, which the
        // thread sanitizer does not see, so the lock makes it visible.
        std::lock_guard handOver(firmwareHandOverLock());
        QMetaObject::invokeMethod(
            qApp,
            [self, loaded] {
                { std::lock_guard received(firmwareHandOverLock()); }
                if (!self) return;
                const bool complete = *loaded && (*loaded)->allPresent();
                self->session_.setFirmwareImages(std::move(*loaded));
                self->firmwareChecked_ = true;
                if (!complete)
                    platform::dialogs().notice(
                        QStringLiteral("Firmware Detected waring!"),
                        QStringLiteral("One of the firmware has been lost!"));
                emit self->firmwareCheckDone();
            },
            Qt::QueuedConnection);
    });
}

void TMainForm::closeEvent(QCloseEvent* event) {
    FormClose();
    QMainWindow::closeEvent(event);
}

void TMainForm::FormClose() {
    if (closed_) return;
    closed_ = true;
    try {
        discovery_->setIpSearchEnabled(false);
        discovery_->stop();
        session_.closeAllPorts();
    } catch (...) {
        // Closing goes on whatever fails here.
    }
    if (options_.shutdown) options_.shutdown();
}

// ---------------------------------------------------------------- link

void TMainForm::connectButtonClick() {
    if (connecting_ || (session_.client() && !session_.isLinkConnected())) {
        // A second click while the connection is still being made gives it
        // up; the device stays listed, so Connect can simply be tried again.
        ++connectAttempt_;
        connecting_ = false;
        session_.closeLink();
        connectButton->setText(QStringLiteral("Connect"));
        refreshAllowed = 0;
        return;
    }
    const QStringList devices = discovery_->deviceList();
    if (devices.isEmpty() && !session_.client()) {
        platform::dialogs().message(QStringLiteral("Device not avaliable"));
        return;
    }
    if (refreshAllowed == 0) {
        platform::dialogs().message(QStringLiteral("Please do not refresh again within 3 sec."));
        return;
    }
    if (!session_.client()) {
        // The scan must be off the serial ports before the link takes one;
        // the window goes on meanwhile and opens the link once it has.
        connecting_ = true;
        connectButton->setText(QStringLiteral("Cancel"));
        const int attempt = ++connectAttempt_;
        discovery_->releaseForConnectLater([this, attempt, devices] {
            if (attempt != connectAttempt_ || !connecting_) return; // cancelled
            connecting_ = false;
            session_.closeLink();
            const int linkType = discovery_->linkType();
            discovery_->setDiscoveryPaused(true);
            const QString address =
                linkType == MixerSession::LINK_SERIAL
                    ? devices.first()
                    : devices.first() + QStringLiteral(":%1").arg(MixerSession::MIXER_TCP_PORT);
            QString error;
            if (!session_.openLink(linkType, address, &error)) {
                connectButton->setText(QStringLiteral("Connect"));
                platform::dialogs().message(error);
            }
        });
    } else {
        // Disconnect; also gives up a connection that is still being made.
        // The search starts afresh but stays paused until the user presses
        // Refresh: the next Connect finds no device.
        try {
            session_.closeLink();
            restartDiscovery(false);
            setRefreshEnabled(true);
        } catch (...) {
        }
    }
    refreshAllowed = 0;
}

void TMainForm::refleshBtnClick() {
    if (refreshAllowed == 0) {
        platform::dialogs().message(QStringLiteral("Please do not refresh again within 3 sec."));
        return;
    }
    restartDiscovery(true);
}

void TMainForm::restartDiscovery(bool resume) {
    try {
        discovery_->refresh(resume);
        session_.framer().clear();
        // Whatever answers next may be another mixer.
        session_.resetFirmwareVersion();
    } catch (...) {
    }
    refreshAllowed = 1;
    if (!options_.converter && DeviceDiscovery::hasMultipleNetCards())
        addLogLine(QStringLiteral("Local PC has multi-netcard detected."));
}

void TMainForm::interTimerTimer() {
    refreshAllowed = 1;
}

void TMainForm::onLinkUp() {
    setLinkLed(true);
    setRefreshEnabled(false);
    connectButton->setText(QStringLiteral("Disconnect"));
}

void TMainForm::onLinkDown() {
    connecting_ = false;
    setLinkLed(false);
    connectButton->setText(QStringLiteral("Connect"));
    // A lost link can be looked for again at once.
    setRefreshEnabled(true);
}

void TMainForm::setLinkLed(bool on) {
    xled->setActive(on);
}

void TMainForm::setRefreshEnabled(bool on) {
    refleshBtn->setEnabled(on);
}

// ---------------------------------------------------------------- dialogs

void TMainForm::Version1Click() {
    TfmAbout about(versionInfo_, this,
                   options_.converter ? TfmAbout::Variant::Converter : TfmAbout::Variant::Utility);
    about.exec();
}

void TMainForm::saveloadBtnClick() {
    if (options_.presetDialog) {
        options_.presetDialog(*this);
        return;
    }
    TPrsetSaveLoadForm dialog(session_, data_, this);
    dialog.exec();
}

void TMainForm::upateFirmwareBtnClick() {
    if (options_.converter) return; // the conversion tool updates no firmware
    TFirmwareWindow window(session_, data_, versionInfo_.rebootDelay, this);
    window.exec();
}

// ---------------------------------------------------------------- developer page

void TMainForm::DSPbtn1Click() {
    if (!dsp1Radio) return; // no developer page
    session_.DSPbtn1Click(dsp1Radio->isChecked() ? 0 : (dsp2Radio->isChecked() ? 1 : -1));
}

void TMainForm::dspSendClick() {
    if (!dsp1Radio) return;
    const int selected = dsp1Radio->isChecked() ? 0 : (dsp2Radio->isChecked() ? 1 : -1);
    QStringList lines = edInput->toPlainText().split(u'\n', Qt::SkipEmptyParts);
    ::dspSendClick(selected, options_.programDir, lines);
    edInput->setPlainText(lines.join(u'\n'));
}

void TMainForm::lineMDblClick() {
    lineM->clear();
}

void TMainForm::addLogLine(const QString& line) {
    lineM->appendPlainText(line);
}

void TMainForm::moChange(QPlainTextEdit* memo) {
    if (memo->document()->blockCount() > kMemoLineLimit) memo->clear();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineM->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        lineMDblClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
