// The conversion tool's layout of the main window: one panel with the
// instruction text, the link controls and the "Preset Conversion" button.
// Everything else about the window is the utility's.
#include "app/FormLabels.h"
#include "app/MainForm.h"
#include "controls/TColor.h"
#include "controls/XShapeLed.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace {
// Six pieces, each ending where the text has a carriage return. The first is
// one piece over two source lines: the parentheses say so.
const char* const kInstructions[] = {
    ("This program will copy and convert presets from your mixer running older firmware "
     "version (v3.6) to a mixer "),
    "using newer firmware (v4.1 or higher). ",
    " - First, use this program to backup all presets from the mixer running firmware v3.6.",
    " - Next,use <Tovark Utility> to update your mixer firmware to v4.1 or higher. ",
    " - Finally, use this program again to restore all of the converted presets ",
    "stored as a computer file back onto the updated mixer.",
};
constexpr int kClientWidth = 735;
constexpr int kClientHeight = 347;
// The instruction text's box, and the top line that crosses its lower end.
constexpr QRect kInstructionBox(21, 12, 498, 78);
constexpr int kUpLineY = 85;
constexpr int kInstructionPixels = 10;

QPushButton* speedButton(const QString& caption, QWidget* parent, int x, int y, int w, int h) {
    auto* b = new QPushButton(caption, parent);
    b->setGeometry(x, y, w, h);
    b->setFocusPolicy(Qt::NoFocus); // speed buttons never take the focus
    return b;
}
} // namespace

void TMainForm::buildConverterLayout() {
    buildWindowFrame(QStringLiteral("Tovark Preset Conversion"));

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("RzPanel1"));
    setCentralWidget(panel);

    QStringList text;
    for (const char* piece : kInstructions)
        text << QString::fromLatin1(piece);
    // The box down to the top line, which the text must not run over.
    QRect box = kInstructionBox;
    box.setBottom(std::min(box.bottom(), kUpLineY - 1));
    QLabel* rzLabel2 = makeLabel(panel, "RzLabel2", text.join(u'\n'), box);
    rzLabel2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // One line per piece.
    rzLabel2->setWordWrap(false);
    // The layout's face is narrower than most: a wider one must not push the
    // text over the top line nor lose its ends.
    fitFace(rzLabel2, kInstructionPixels);
    // Light text style.
    QPalette pal = rzLabel2->palette();
    pal.setColor(QPalette::WindowText, pal.color(QPalette::Dark));
    rzLabel2->setPalette(pal);
    makeLabel(panel, "RzLabel1", QString(), 50, 17);
    const struct {
        const char* name;
        int x, y;
    } lines[] = {{"upLine", 49, kUpLineY}, {"bottomLine", 90, 250}};
    for (const auto& l : lines) {
        auto* line = new QFrame(panel);
        line->setObjectName(QString::fromLatin1(l.name));
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setGeometry(l.x, l.y, 460, 2);
    }
    connectButton = speedButton(QStringLiteral("Connect"), panel, 390, 154, 81, 36);
    makeLabel(panel, "Label3", QStringLiteral("Status:"), 149, 174);
    xled = new XLed(panel);
    xled->setGeometry(195, 167, 45, 23);
    xled->setBrushColor(clMedGray);
    xled->setUnActiveColor(clMedGray);
    xled->setHoverColor(clRed);
    xled->setActiveColor(clLime);
    refleshBtn = speedButton(QStringLiteral("Refresh"), panel, 390, 200, 81, 36);
    QLabel* label8 = makeLabel(panel, "Label8", QStringLiteral("SerialPort/IP:"), 131, 223);
    label8->resize(std::max(70, label8->width()), label8->height());
    ipLabel = makeLabel(panel, "ipLabel", QStringLiteral("127.0.0.1"), 207, 223);
    ipLabel->resize(134, ipLabel->height());
    saveloadBtn = speedButton(QStringLiteral("Preset Conversion"), panel, 252, 275, 146, 45);
    // The log lies outside the client area and is hidden when shown.
    lineM = new QPlainTextEdit(panel);
    lineM->setGeometry(830, 9, 137, 299);
    lineM->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lineM->viewport()->installEventFilter(this);
    connect(lineM, &QPlainTextEdit::textChanged, this, [this] { moChange(lineM); });

    connect(connectButton, &QPushButton::clicked, this, &TMainForm::connectButtonClick);
    connect(refleshBtn, &QPushButton::clicked, this, &TMainForm::refleshBtnClick);
    connect(saveloadBtn, &QPushButton::clicked, this, &TMainForm::saveloadBtnClick);

    const int menuHeight = menuBar()->sizeHint().height();
    resize(kClientWidth, kClientHeight + menuHeight);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        move(r.center() - rect().center());
    }
}
