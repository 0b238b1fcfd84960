/*
 * Implements the device module panel. Its title, name and ID labels and a hidden line selector are
 * built once, while layoutSmallLedDev rebuilds the port lamps, captions and family label from
 * kLampLayout for the family mdevType gives. Wires live in portLinks, one record per port, and on
 * a head panel also in headTable, one entry per selector line, copied there by checkAsHeadMod; a
 * lamp is lit when portLit finds a joined record. Both tables turn into '-' and '@' separated text
 * and back. Lamp and label mouse handlers emit signals so the canvas can start a wire, move the
 * panel or remove a wire.
 */
#include "wiring/DevePanel.h"

#include "controls/RzLabel.h"
#include "controls/XShapeLed.h"
#include "platform/DebugOutput.h"
#include "platform/StrConvert.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>

namespace {

// Captions beside the lamps: small transparent ones name a special port, the
// numbered ones count the channel ports of a column in the label colours.
enum class CaptionStyle { None, Small, Numbered };

// One run of port lamps of a family. Lamps of a run stand topStep pixels below
// one another; a lamp "at the right edge" stands 13 pixels from the right,
// centred in height (its place follows the panel's size).
struct LampRun {
    // Compared with mdevType(); only runs of the panel's family are laid out.
    int family;
    // firstPort..lastPort is inclusive; each port gets one lamp whose tag is the port number.
    int firstPort;
    int lastPort;
    // left and top are ignored when atRightEdge is set.
    int left;
    int top;
    int topStep;
    bool atRightEdge;
    int width;
    int height;
    int portType; // 0: not set
    // The colour the lamp shows once it is set active.
    TColor activeColor;
    CaptionStyle captionStyle;
    const char* caption; // for Numbered: the lamp's place in its run, from "1"
    int captionDx;       // caption left = lamp left + captionDx; tops are equal
};

// TColor values handed unchanged to each lamp's setActiveColor.
constexpr TColor kLime = 0x00FF00;
constexpr TColor kYellow = 0x00FFFF;
constexpr TColor kBlue = 0xFF0000;
constexpr TColor kPurple = 0x800080;

// The port lamps of every family. Family 5 has none; families 3 and 4 have a
// single lamp, of index 1.
constexpr LampRun kLampLayout[] = {
    {0, 0, 0, 2, 35, 0, false, 10, 12, 10, kLime, CaptionStyle::Small, "In(Fenlink/LAN)", 13},
    {0, 1, 1, 2, 204, 0, false, 12, 10, 11, kLime, CaptionStyle::Small, "Out(Fenlink)", 15},
    {0, 2, 2, 103, 180, 0, false, 12, 10, 21, kYellow, CaptionStyle::Small, "Vl9", -27},
    {0, 3, 3, 103, 191, 0, false, 12, 10, 21, kYellow, CaptionStyle::Small, "Vl10", -27},
    // Numbers right of the left column: lamp width + 2.
    {0, 4, 11, 2, 69, 13, false, 12, 10, 0, kBlue, CaptionStyle::Numbered, nullptr, 12 + 2},
    {0, 12, 19, 103, 69, 13, false, 12, 10, 0, kBlue, CaptionStyle::Numbered, nullptr, -8},
    {1, 0, 0, 2, 35, 0, false, 10, 12, 10, kLime, CaptionStyle::None, nullptr, 0},
    {1, 1, 1, 2, 202, 0, false, 10, 12, 11, kLime, CaptionStyle::None, nullptr, 0},
    {1, 2, 2, 2, 73, 0, false, 12, 10, 21, kYellow, CaptionStyle::None, nullptr, 0},
    {1, 3, 3, 106, 191, 0, false, 12, 10, 21, kYellow, CaptionStyle::None, nullptr, 0},
    {1, 4, 4, 106, 143, 0, false, 12, 10, 21, kPurple, CaptionStyle::None, nullptr, 0},
    {1, 5, 5, 106, 159, 0, false, 12, 10, 21, kPurple, CaptionStyle::None, nullptr, 0},
    {2, 0, 0, 3, 35, 0, false, 12, 10, 20, kYellow, CaptionStyle::Small, "In(Vl)", 15},
    {3, 1, 1, 0, 0, 0, true, 12, 10, 11, kLime, CaptionStyle::None, nullptr, 0},
    {4, 1, 1, 0, 0, 0, true, 12, 10, 11, kLime, CaptionStyle::None, nullptr, 0},
};

// Lines as the class library's string list splits a text: at CR, LF or CR LF;
// a final line break gives no empty last line.
QStringList splitLines(const QString& text) {
    // Example: "a\r\n\nb\n" gives "a", "" and "b": an empty line between two breaks is kept.
    QStringList out;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            out << current;
            current.clear();
            // CR followed by LF is one break, so the LF is skipped here.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else {
            current += c;
        }
    }
    // An unterminated last line is kept; after a final break current is empty and adds nothing.
    if (!current.isEmpty()) out << current;
    return out;
}

QStringList splitAt(QString text, QChar separator) {
    // Each separator becomes a line break, so "x@y@" splits into "x" and "y". CR or LF already in
    // the text also splits it.
    text.replace(separator, QStringLiteral("\r\n"));
    return splitLines(text);
}

// Numbers of the fields at the given indexes, trimmed; nothing when one is
// missing or not a number.
template <size_t N>
std::optional<std::array<int, N>> numbersOf(const QStringList& fields,
                                            const std::array<int, N>& indexes) {
    // Filled in index order; the first missing or non-numeric field stops the whole read.
    std::array<int, N> out{};
    for (size_t k = 0; k < N; ++k) {
        // Example: fields {"id", " 3 "} with indexes {1} gives {3}; indexes {2} gives nothing.
        if (indexes[k] >= fields.size()) return std::nullopt;
        const auto v = platform::TryStrToInt(fields[indexes[k]].trimmed());
        if (!v) return std::nullopt;
        out[k] = *v;
    }
    return out;
}

QString intToHex(int value, int digits) {
    // Through quint32, so negatives show their 32-bit pattern: 26 with 4 digits gives "001A", -1
    // gives "FFFFFFFF". Padding never cuts a longer number.
    return QString::number(quint32(value), 16).toUpper().rightJustified(digits, u'0');
}

CDeveModule::InputQuery& inputQuery() {
    // One query for all panels in the process. While it is empty, inputID falls back to the
    // standard dialog.
    static CDeveModule::InputQuery query;
    return query;
}

std::optional<QString> standardInputQuery(QWidget* parent, const QString& caption,
                                          const QString& prompt, const QString& value) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, value, &ok);
    // Cancel or close gives nothing, so inputID stops without changing the ID.
    if (!ok) return std::nullopt;
    return text;
}

} // namespace

const QStringList& CDeveModule::lineNames() {
    // The selector's items in this order; the item index chosen becomes m_lineIndex and selects
    // the headTable entry.
    static const QStringList names{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                   QStringLiteral("D")};
    return names;
}

CDeveModule::CDeveModule(QWidget* parent) : TPNGPanel(parent) {
    // The captions are laid out for an 8-point font.
    QFont f = font();
    f.setPointSize(8);
    setFont(f);

    // Fixed at 168 pixels wide until Loaded stretches it to the panel's width.
    m_titleLabel = makeLabel(QString());
    m_titleLabel->setAutoSize(false);
    m_titleLabel->setGeometry(1, 1, 168, 12);
    m_titleLabel->setTransparent(true);

    m_nameLabel = makeLabel(QStringLiteral("DeviceID:"));
    // Only its left is fixed; applyLabelState moves both labels to m_devIDLB_Top on each Paint.
    m_nameLabel->move(10, m_devIDLB_Top);
    m_nameLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_nameLabel->setColor(m_ledBKLablColor);

    m_idLabel = makeLabel(QStringLiteral("1001"));
    m_idLabel->move(61, 35);
    m_idLabel->setFontSize(7);
    m_idLabel->setColor(m_ledBKLablColor);

    // Dragging any of these labels drags the whole panel (see RzLabelMouseMove).
    for (RzLabel* l : {m_titleLabel.data(), m_nameLabel.data(), m_idLabel.data()})
        connectLabelDrag(l);

    m_lineCombo = new QComboBox(this);
    m_lineCombo->setGeometry(20, 25, 70, 22);
    m_lineCombo->setEditable(false);
    // Stays hidden until addItems or setPortHidden(false).
    m_lineCombo->hide();
    // No keyboard input reaches the selector, closed or with its list open:
    // lines change by the mouse only.
    m_lineCombo->installEventFilter(this);
    m_lineCombo->view()->installEventFilter(this);
    // activated fires only on a user's choice, not on setCurrentIndex, so only the mouse updates
    // m_lineIndex.
    connect(m_lineCombo, &QComboBox::activated, this, &CDeveModule::ecbxSelect);
}

CDeveModule::~CDeveModule() = default;

RzLabel* CDeveModule::makeLabel(const QString& caption) {
    // Parented to the panel, so the children() scans in setLedBK_LBColor and refleshLabColor reach
    // it.
    auto* label = new RzLabel(this);
    label->setCaption(caption);
    label->show();
    return label;
}

void CDeveModule::connectLabelDrag(RzLabel* label) {
    connect(label, &RzLabel::OnMouseDown, this, &CDeveModule::RzLabelMouseDown);
    connect(label, &RzLabel::OnMouseMove, this, &CDeveModule::RzLabelMouseMove);
    connect(label, &RzLabel::OnMouseUp, this, &CDeveModule::RzLabelMouseUp);
}

QList<XLed*> CDeveModule::portLamps() const {
    QList<XLed*> out;
    // Direct children only, so lamps made with another parent in addTosmallDev are not found;
    // lamps detached by clearLayout are not found either.
    for (QObject* c : children())
        if (auto* led = qobject_cast<XLed*>(c)) out << led;
    return out;
}

// ---- Properties ------------------------------------------------------------

void CDeveModule::setDevName(const QString& name) {
    m_devName = name;
    m_nameLabel->setCaption(name);
}

void CDeveModule::setDevID(int id) {
    // Shown as at least 4 hex digits: 4097 reads "1001", 26 reads "001A".
    m_idLabel->setCaption(intToHex(id, 4));
    deviceID = id;
}

void CDeveModule::setLedBK_LBColor(TColor c) {
    m_ledBKLablColor = c;
    // Reaches every direct label child: name, ID, title, lamp captions and the family label.
    for (QObject* child : children())
        if (auto* l = qobject_cast<RzLabel*>(child)) l->setColor(c);
}

void CDeveModule::setLedLabelColor(TColor c) {
    // Only stored; lamp captions and labels take it at the next layoutSmallLedDev or
    // refleshLabColor.
    m_ledLablColor = c;
}

void CDeveModule::setDevID_LBTop(int top) {
    m_devIDLB_Top = top;
    // The labels move to the new top in applyLabelState, which Paint calls.
    repaint();
}

void CDeveModule::setLedLB_Top(int top) {
    m_ledLB_Top = top;
}

void CDeveModule::setLedLB_offset(int offset) {
    m_ledLB_xoffset = offset;
}

void CDeveModule::setIdLbHiden(bool hidden) {
    m_idLbHiden = hidden;
    // applyLabelState re-applies the flag on every Paint, so changing the labels' visibility
    // elsewhere does not last.
    m_nameLabel->setVisible(!hidden);
    m_idLabel->setVisible(!hidden);
}

void CDeveModule::setLedLbHiden(bool hidden) {
    m_ledLbHiden = hidden;
}

void CDeveModule::setBackColor(TColor c) {
    m_rgpbkColor = c;
    QPalette pal = m_lineCombo->palette();
    const QColor q = toQColor(c, pal);
    // Base and Button both get the colour, so the box's field and its button face match the panel.
    pal.setColor(QPalette::Base, q);
    pal.setColor(QPalette::Button, q);
    m_lineCombo->setPalette(pal);
}

void CDeveModule::setLineNum(quint8 line) {
    // Ignored while the selector is hidden, so after Loaded it only takes effect once addItems or
    // setPortHidden(false) shows it.
    if (!m_lineCombo || m_lineCombo->isHidden()) return;
    m_lineIndex = line;
    // A line beyond the items clears the selection, but m_lineIndex still keeps the value given.
    m_lineCombo->setCurrentIndex(line < m_lineCombo->count() ? int(line) : -1);
}

void CDeveModule::Loaded() {
    // Leaves the selector hidden and refilled with "A".."D", "A" selected; addItems is what shows
    // it again.
    m_lineCombo->hide();
    m_lineCombo->clear();
    m_lineCombo->addItems(lineNames());
    m_lineCombo->setCurrentIndex(0);
    m_titleLabel->resize(width(), m_titleLabel->height());
}

void CDeveModule::Paint(QPainter& p) {
    // The base panel paints first, then the labels get their places, colour and visibility.
    TPNGPanel::Paint(p);
    applyLabelState();
}

void CDeveModule::applyLabelState() {
    m_nameLabel->move(m_nameLabel->x(), m_devIDLB_Top);
    m_idLabel->move(m_idLabel->x(), m_devIDLB_Top);
    m_idLabel->setFontColor(idLabelColor);
    m_nameLabel->setVisible(!m_idLbHiden);
    m_idLabel->setVisible(!m_idLbHiden);
}

// ---- Family and ports ------------------------------------------------------

int CDeveModule::modeTypeFromApID(int id) {
    // Example: 12 falls in 8..15 and gives family 2; any ID not listed gives family 0.
    if (id == 16) return 1;
    if (id >= 8 && id <= 15) return 2;
    if (id == 4) return 3;
    if (id == 20) return 4;
    if (id == 19) return 5;
    return 0;
}

int CDeveModule::portNumOfFamily(int family) {
    switch (family) {
    case 0:
        // Family 0 has 20 records in use; isModhasLined, unLightedModDev and the list box read at
        // most this many, capped by kPortRecords.
        return 20;
    case 1:
        return 6;
    case 2:
        return 1;
    case 3:
    case 4:
        // Two ports, though the layout gives these families a lamp only for port 1.
        return 2;
    default:
        return 1;
    }
}

int CDeveModule::portNum() const {
    return portNumOfFamily(mdevType());
}

QString CDeveModule::familyCaption(int family) {
    switch (family) {
    case 0:
        return QStringLiteral("Alvera Series");
    case 1:
        return QStringLiteral("Pirot Series");
    case 2:
        return QStringLiteral("Vosk30");
    case 3:
        return QStringLiteral("Nol-6");
    case 4:
        return QStringLiteral("Router");
    default:
        return QString();
    }
}

int CDeveModule::PortType_withSmallDevIndex(int index) const {
    switch (mdevType()) {
    case 0:
        // Ports 0 and 1 are network in and out, 2 and 3 bus, the rest numbered.
        if (index == 0) return kPortNetIn;
        if (index == 1) return kPortNetOut;
        if (index == 2 || index == 3) return kPortBus;
        return kPortNumbered;
    case 1:
        if (index == 0) return kPortNetIn;
        if (index == 1) return kPortNetOut;
        if (index >= 2 && index <= 5) return kPortBus;
        return kPortNumbered;
    case 2:
        // Every port of family 2 counts as a bus input.
        return kPortBusIn;
    case 3:
    case 4:
        return kPortNetOut;
    default:
        return kPortNumbered;
    }
}

int CDeveModule::PortColor_withSmallDevTag(int index) const {
    switch (mdevType()) {
    case 0:
        // Colour tags: 1 for ports 0 and 1, 2 for ports 2 and 3, 3 for family 1's ports 4 and 5, 0
        // otherwise.
        if (index == 0 || index == 1) return 1;
        if (index == 2 || index == 3) return 2;
        return 0;
    case 1:
        if (index == 0 || index == 1) return 1;
        if (index == 2 || index == 3) return 2;
        if (index == 4 || index == 5) return 3;
        return 0;
    case 2:
    case 3:
    case 4:
        return (index == 0 || index == 1) ? 2 : 0;
    default:
        // Families outside 0..4 give tag 1 for any index.
        return 1;
    }
}

XLed* CDeveModule::addTosmallDev(QWidget* parent) {
    // A null parent puts the lamp on this panel; each lamp starts unlit and routes its mouse
    // signals to the small-lamp handlers.
    auto* led = new XLed(parent ? parent : this);
    connect(led, &XShape::OnMouseDown, this, &CDeveModule::smallLedMouseDown);
    connect(led, &XShape::OnMouseMove, this, &CDeveModule::smallLedMouseMove);
    connect(led, &XShape::OnMouseUp, this, &CDeveModule::smallLedMouseUp);
    led->setActive(false);
    return led;
}

void CDeveModule::clearLayout() {
    for (const QPointer<QWidget>& w : std::as_const(m_layoutChildren)) {
        // QPointer is null for anything already destroyed, so it is skipped.
        if (!w) continue;
        // Out of the child list at once, so lookups no longer find it; the
        // object itself goes when control is back in the event loop.
        w->hide();
        w->setParent(nullptr);
        w->deleteLater();
    }
    m_layoutChildren.clear();
    // The lamp and caption pointers are dropped, so setIsOrvVIII and setDevTypeName do nothing
    // until the next layout.
    m_familyLabel = nullptr;
    m_port2Label = nullptr;
    m_port3Label = nullptr;
}

void CDeveModule::layoutSmallLedDev() {
    // Rebuilt from nothing on each call; call it once the size and family are set, since
    // right-edge lamps and the family label follow width() and height().
    clearLayout();
    const int family = mdevType();
    for (const LampRun& run : kLampLayout) {
        if (run.family != family) continue;
        for (int port = run.firstPort; port <= run.lastPort; ++port) {
            XLed* led = addTosmallDev(this);
            // Example: a right-edge lamp on a 170x60 panel stands at (157, 25). A family 0 port 7
            // lamp stands at (2, 69 + 13*3 = 108), captioned "4" at left 16.
            const int l = run.atRightEdge ? width() - 13 : run.left;
            const int t = run.atRightEdge ? (height() - 10) / 2
                                          : run.top + run.topStep * (port - run.firstPort);
            led->setGeometry(l, t, run.width, run.height);
            led->setTag(port);
            // Numbered runs pass 0, leaving the type unset on those lamps.
            led->setPortType(run.portType);
            led->setActiveColor(run.activeColor);
            // A run after the first finds the records as they are.
            if (portLit(port)) led->setActive(true);
            led->show();
            m_layoutChildren << led;
            if (run.captionStyle == CaptionStyle::None) continue;

            const QString text = run.captionStyle == CaptionStyle::Numbered
                                     ? QString::number(port - run.firstPort + 1)
                                     : QString::fromLatin1(run.caption);
            RzLabel* caption = makeLabel(text);
            caption->move(l + run.captionDx, t);
            if (run.captionStyle == CaptionStyle::Small) {
                caption->setTransparent(true);
                caption->setFontSize(7);
            } else {
                caption->setFontColor(m_ledLablColor);
                caption->setColor(m_ledBKLablColor);
            }
            // Family 0's port 2 and 3 captions are kept so setIsOrvVIII can hide them with their
            // lamps.
            if (family == 0 && port == 2) m_port2Label = caption;
            if (family == 0 && port == 3) m_port3Label = caption;
            m_layoutChildren << caption;
        }
    }
    // Family 5 gets no lamps, no family label and keeps the name and ID labels' colours.
    if (family == 5) return;

    m_nameLabel->setColor(m_ledBKLablColor);
    m_nameLabel->setFontColor(m_ledLablColor);
    m_idLabel->setColor(m_ledBKLablColor);

    m_familyLabel = makeLabel(familyCaption(family));
    connectLabelDrag(m_familyLabel);
    m_familyLabel->setFontColor(m_ledLablColor);
    m_familyLabel->setAutoSize(false);
    m_familyLabel->setColor(captionBkColor);
    m_familyLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // A strip 13 pixels high along the bottom, the panel's full width.
    m_familyLabel->setGeometry(0, height() - 13, width(), 13);
    m_layoutChildren << m_familyLabel.data();
}

void CDeveModule::setPortLedStatus(int index, bool on) {
    // Every lamp with that tag changes; the port records stay as they are.
    for (XLed* led : portLamps())
        if (led->tag() == index) led->setActive(on);
    update();
}

void CDeveModule::setIsOrvVIII(bool b) {
    for (XLed* led : portLamps())
        if (led->tag() == 2 || led->tag() == 3) led->setVisible(!b);
    update();
    if (m_port2Label && m_port3Label) {
        m_port2Label->setVisible(!b);
        m_port3Label->setVisible(!b);
    }
}

QPoint CDeveModule::getModevDevPort(int index) const {
    // The result is in the parent's coordinates (x() and y() are relative to it), a point just
    // outside the panel edge the lamp touches.
    const int L = x(), T = y(), W = width(), H = height();
    for (XLed* led : portLamps()) {
        if (led->tag() != index) continue;
        const int l = led->x(), t = led->y(), w = led->width(), h = led->height();
        // Edges are tried left, top, right, bottom, each with 4 pixels slack. Example: a panel at
        // (100, 50) with a 10x12 lamp at (2, 35) gives (98, 92).
        if (l <= 4) return {L - 2, T + t + h / 2 + 1};
        if (t <= 4) return {L + l + w / 2 + 1, T - 2};
        if (l >= W - w - 4) return {L + W, T + t + h / 2};
        if (t >= H - h - 4) return {L + l + w / 2 + 1, T + H};
    }
    // A tag with no lamp, or whose lamps touch no edge, gives (0, 0).
    return {0, 0};
}

// ---- Title and status ------------------------------------------------------

void CDeveModule::setConnectStatus(status_connects status) {
    switch (status) {
    // 0 makes the title transparent; 1 and 2 make it opaque with a fixed colour each; other values
    // change nothing.
    case 0:
        m_titleLabel->setTransparent(true);
        break;
    case 1:
        m_titleLabel->setTransparent(false);
        m_titleLabel->setColor(0x00FF00);
        break;
    case 2:
        m_titleLabel->setColor(0x0000FF);
        m_titleLabel->setTransparent(false);
        break;
    default:
        break;
    }
}

void CDeveModule::setConnectStatus(bool connected) {
    // Without any wire the title is left as it is; with one, it is opaque only while connected.
    if (!isModhasLined()) return;
    m_titleLabel->setColor(0x00FF00);
    m_titleLabel->setTransparent(!connected);
}

void CDeveModule::setIndicatorTitle(const QString& text) {
    // Without any wire the title keeps its old text.
    if (isModhasLined()) m_titleLabel->setCaption(text);
}

// ---- Line selector ---------------------------------------------------------

bool CDeveModule::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Only key events are judged; all others go to the base filter.
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return TPNGPanel::eventFilter(watched, event);
    // All three event types carry a QKeyEvent, so the cast holds.
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (m_lineCombo && watched == m_lineCombo) {
        // Tab and Backtab still move the focus on, or it would stay caught here.
        return key != Qt::Key_Tab && key != Qt::Key_Backtab;
    }
    if (m_lineCombo && watched == m_lineCombo->view()) {
        // The open list only closes by Escape; no key picks a line.
        return key != Qt::Key_Escape;
    }
    return TPNGPanel::eventFilter(watched, event);
}

void CDeveModule::ecbxSelect(int index) {
    // The user's choice; checkAsHeadMod uses it to pick the head entry that a new wire fills.
    m_lineIndex = quint8(index);
}

void CDeveModule::addItems() {
    if (!m_lineCombo) return;
    // The selector is shown and reset to "A"; setCurrentIndex does not emit activated, so
    // m_lineIndex keeps its previous value.
    m_lineCombo->show();
    m_lineCombo->clear();
    m_lineCombo->addItems(lineNames());
    m_lineCombo->setCurrentIndex(0);
}

int CDeveModule::portIndex() const {
    // -1 while nothing is selected.
    return m_lineCombo->currentIndex();
}

void CDeveModule::setPortInddex(int index) {
    // Indexes outside the head records are ignored; m_lineIndex is not updated here either.
    if (index >= 0 && index < kHeadRecords) m_lineCombo->setCurrentIndex(index);
}

void CDeveModule::setPortHidden(bool hidden) {
    m_lineCombo->setVisible(!hidden);
}

// ---- Texts and colours -----------------------------------------------------

void CDeveModule::setLabText(const QString& text) {
    const auto edits = findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    for (QLineEdit* e : edits) {
        e->setText(text);
        labelTxt = text;
    }
}

void CDeveModule::setDevTypeName(const QString& text) {
    // No effect before the first layout or on a family 5 panel, which has no family label.
    if (m_familyLabel) m_familyLabel->setCaption(text);
}

void CDeveModule::refleshLabColor() {
    for (QObject* child : children()) {
        if (auto* l = qobject_cast<RzLabel*>(child)) {
            // Small captions made transparent keep that state, but their colours are overwritten
            // here.
            l->setColor(m_ledBKLablColor);
            l->setFontColor(m_ledLablColor);
        }
    }
}

// ---- Device ID editing -----------------------------------------------------

CDeveModule::InputQuery CDeveModule::setInputQuery(InputQuery query) {
    // The previous query is handed back so a caller can restore it; installing an empty one brings
    // back the standard dialog.
    InputQuery previous = std::move(inputQuery());
    inputQuery() = std::move(query);
    return previous;
}

void CDeveModule::inputID(const QString& initial) {
    // Asks again after each rejected entry, each time offering the original initial text, until a
    // valid ID or a cancel.
    for (;;) {
        const InputQuery& ask = inputQuery();
        const auto entered =
            ask ? ask(this, QStringLiteral("Change a new ID"),
                      QStringLiteral("Input a new DeviceID"), initial)
                : standardInputQuery(this, QStringLiteral("Change a new ID"),
                                     QStringLiteral("Input a new DeviceID"), initial);
        if (!entered) return;
        // At least 4 characters as entered (blanks count); at most 8 digits,
        // the width of the 32-bit device ID.
        if (!isHexString(*entered) || entered->size() < 4 || entered->trimmed().size() > 8)
            continue;
        // Example: "  1A" passes, having 4 characters as entered, and sets ID 26; "FFFFFFFF"
        // becomes 4294967295, then -1 as int, shown as "FFFFFFFF".
        setDevID(int(quint32(dtoHex(entered->trimmed()))));
        return;
    }
}

bool CDeveModule::isHexString(const QString& text) {
    // Blanks around the text are ignored and lower case is accepted; a blank inside rejects it.
    const QString t = text.trimmed().toUpper();
    if (t.isEmpty()) return false;
    for (QChar c : t)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))) return false;
    return true;
}

qint64 CDeveModule::dtoHex(const QString& text) {
    // -1 marks text that is not hex; any valid input gives 0 or more.
    if (!isHexString(text)) return -1;
    quint64 value = 0;
    for (QChar c : text.trimmed().toUpper()) {
        const int d = c <= u'9' ? c.unicode() - u'0' : c.unicode() - u'A' + 10;
        value = value * 16 + quint64(d); // wraps past 16 digits, by design
    }
    // The top bit is masked off, so a wrapped value still comes out non-negative.
    return qint64(value & 0x7FFFFFFFFFFFFFFFULL);
}

// ---- Port links ------------------------------------------------------------

bool CDeveModule::addLineWithID(int port, const QString& lineID) {
    // Out-of-range ports change nothing and report failure.
    if (port < 0 || port >= kPortRecords) return false;
    DevModInfo& r = portLinks[size_t(port)];
    // On a head panel the joined flag is cleared first, so isPortHasJoined never refuses the port
    // there; earlier wires stay in headTable.
    if (isHeadModule()) r.joined = false;
    // A record joined under an identifier that is no wire's (a damaged stored
    // text) does not hold the port, as the canvas's hit test sees it: the new
    // wire replaces it, so both ends of the wire are recorded.
    const bool stored = !isPortHasJoined(port) && lineID.size() == kIdentifierLength;
    if (stored) {
        r.portNo = quint8(port);
        setPortLedStatus(port, true);
        r.joined = true;
        r.LineID = lineID;
        r.portType = quint8(PortType_withSmallDevIndex(port));
    }
    // The head port's record is then copied into the selected line's entry, whether or not the
    // wire went to that port.
    if (isHeadModule()) checkAsHeadMod();
    return stored;
}

void CDeveModule::checkAsHeadMod() {
    if (!isHeadModule()) return;
    const int k = m_lineIndex;
    // m_lineIndex comes from the selector or setLineNum and is not checked elsewhere.
    if (k >= kHeadRecords) return; // no record for that line
    const DevModInfo& port = portLinks[kHeadPort];
    HAccesHeadInfo& h = headTable[size_t(k)];
    h.lineNo = k;
    h.portType = port.portType;
    h.joined = port.joined;
    h.isOrigin = port.isOrigin;
    h.LineID = port.LineID;
}

void CDeveModule::deleteLine(const QString& lineID) {
    for (DevModInfo& r : portLinks) {
        if (r.LineID != lineID) continue;
        const int port = r.portNo;
        // Only the first record with that ID is reset to the default record.
        r = DevModInfo{};
        // The lamp stays lit if the port still has a joined record or, for the head port, another
        // line.
        setPortLedStatus(port, portLit(port));
        break;
    }
    clearHeadLines(lineID);
}

void CDeveModule::clearHeadLines(const QString& lineID) {
    // A head panel also keeps the wire on its line; left there, it would be
    // saved and light the lamp again when read back.
    if (lineID.isEmpty()) return;
    bool cleared = false;
    // Unlike deleteLine, every matching entry is cleared, since one wire can sit on several lines.
    for (HAccesHeadInfo& h : headTable) {
        if (h.LineID != lineID) continue;
        h = HAccesHeadInfo{};
        cleared = true;
    }
    if (cleared) setPortLedStatus(kHeadPort, portLit(kHeadPort));
}

bool CDeveModule::portLit(int port) const {
    if (port < 0 || port >= kPortRecords) return false;
    if (portLinks[size_t(port)].joined) return true;
    // The head port's lamp also stays lit while any line of the head table holds a wire.
    return isHeadModule() && port == kHeadPort &&
           std::any_of(headTable.begin(), headTable.end(),
                       [](const HAccesHeadInfo& h) { return h.joined; });
}

bool CDeveModule::isPortHasJoined(int port) const {
    if (port < 0 || port >= kPortRecords) return false;
    const DevModInfo& r = portLinks[size_t(port)];
    // The trimmed ID must have full identifier length; addLineWithID checks the untrimmed length.
    return r.joined && r.LineID.trimmed().size() == kIdentifierLength;
}

void CDeveModule::unLightedModDev() {
    // Only the family's ports lose their flag; headTable keeps its entries while every lamp goes
    // dark.
    const int n = std::min(portNum(), kPortRecords);
    for (int i = 0; i < n; ++i)
        portLinks[size_t(i)].joined = false;
    for (XLed* led : portLamps())
        led->setActive(false);
    update();
}

bool CDeveModule::isModhasLined() const {
    // A head panel counts only its head table, not its port records.
    if (isHeadModule())
        return std::any_of(headTable.begin(), headTable.end(),
                           [](const HAccesHeadInfo& h) { return h.joined; });
    const int n = std::min(portNum(), kPortRecords);
    for (int i = 0; i < n; ++i)
        if (portLinks[size_t(i)].joined) return true;
    return false;
}

int CDeveModule::contrlCenterindex(int InvPortIndex) const {
    if (InvPortIndex < 0 || InvPortIndex >= kPortRecords) return -1;
    const DevModInfo& r = portLinks[size_t(InvPortIndex)];
    // The tag of the other end: endTag when this port is the origin, originTag otherwise.
    return r.isOrigin ? r.endTag : r.originTag;
}

QString CDeveModule::getStrModinfo() const {
    QString out;
    const QChar dash = u'-';
    for (const DevModInfo& r : portLinks) {
        if (!r.joined) continue;
        // Each joined record becomes "<id>-origin-end-port-type-1-origin@", so the joined field is
        // always written as 1.
        out += r.LineID + dash + QString::number(r.originTag) + dash + QString::number(r.endTag) +
               dash + QString::number(r.portNo) + dash + QString::number(r.portType) + dash +
               QString::number(r.joined ? 1 : 0) + dash + QString::number(r.isOrigin ? 1 : 0) +
               u'@';
    }
    return out;
}

bool CDeveModule::parseModInfo(const QString& text) {
    // Text under 23 characters after trimming counts as nothing stored and succeeds.
    if (text.trimmed().size() < 23) return true;
    for (const QString& item : splitAt(text, u'@')) {
        const QStringList fields = splitAt(item, u'-');
        const auto port = numbersOf<1>(fields, {3});
        // Any malformed item stops the read with false; items read before it stay applied.
        if (!port) return false;
        platform::debugOutput("1 parseModInfo :   " + text.toUtf8());
        if (fields.size() < 7) return false;
        const auto n = numbersOf<5>(fields, {1, 2, 4, 5, 6});
        if (!n) return false;
        const int p = (*port)[0];
        // Items naming a port outside the records are skipped without failing the read.
        if (p < 0 || p >= kPortRecords) continue; // no record for it
        DevModInfo& r = portLinks[size_t(p)];
        r.portNo = quint8(p);
        r.LineID = fields[0];
        r.originTag = quint8((*n)[0]);
        r.endTag = quint8((*n)[1]);
        r.portType = quint8((*n)[2]);
        r.joined = (*n)[3] != 0;
        r.isOrigin = (*n)[4] != 0;
        // The lamp lights for every item read, whatever its joined field.
        setPortLedStatus(p, true);
    }
    return true;
}

QString CDeveModule::getStrHeadinfo() const {
    QString out;
    const QChar dash = u'-';
    for (const HAccesHeadInfo& h : headTable) {
        if (!h.joined) continue;
        // Each joined entry becomes "<id>-line-type-1-origin@".
        out += h.LineID + dash + QString::number(quint8(h.lineNo)) + dash +
               QString::number(h.portType) + dash + QString::number(h.joined ? 1 : 0) + dash +
               QString::number(h.isOrigin ? 1 : 0) + u'@';
    }
    return out;
}

bool CDeveModule::parseHeadInfo(const QString& text) {
    if (text.trimmed().size() < 23) return true;
    const QStringList items = splitAt(text, u'@');
    for (const QString& item : items) {
        const QStringList fields = splitAt(item, u'-');
        // Fields 1 to 4 must be numbers; field 0, the ID, is taken untrimmed.
        const auto n = numbersOf<4>(fields, {1, 2, 3, 4});
        if (!n) return false;
        const int k = (*n)[0];
        if (k < 0 || k >= kHeadRecords) continue; // no record for it
        HAccesHeadInfo& h = headTable[size_t(k)];
        h.LineID = fields[0];
        h.lineNo = k;
        h.portType = quint8((*n)[1]);
        h.joined = (*n)[2] != 0;
        h.isOrigin = (*n)[3] != 0;
    }
    // The head port's lamp is lit whenever any item was read.
    if (!items.isEmpty()) setPortLedStatus(kHeadPort, true);
    return true;
}

QString CDeveModule::getsigLineInfo(int port) const {
    if (port < 0 || port >= kPortRecords) return QString();
    const DevModInfo& r = portLinks[size_t(port)];
    // Untrimmed full identifier length; only then is the ID printed and the port reported
    // "Joined".
    const bool complete = r.LineID.size() == kIdentifierLength;
    // One fixed-width row: the port as 2 hex digits (10 gives "0A"), state, end role and ID.
    return intToHex(port, 2) + QStringLiteral("    ") + QStringLiteral("      ") +
           ((r.joined && complete) ? QStringLiteral("Joined") : QStringLiteral("unJoined")) +
           QString(9, u' ') + (r.isOrigin ? QStringLiteral("OrignDev") : QStringLiteral("EndDev")) +
           QString(8, u' ') +
           (complete ? QStringLiteral("ID:") + r.LineID : QStringLiteral("   NULL      "));
}

void CDeveModule::showDevInfo_toListbox(QListWidget* list) {
    if (!list) return;
    list->clear();
    // Row i describes port i, which deleteDevInfo_fromListbox relies on.
    const int n = std::min(portNum(), kPortRecords);
    for (int i = 0; i < n; ++i)
        list->addItem(getsigLineInfo(i));
}

void CDeveModule::deleteDevInfo_fromListbox(QListWidget* list) {
    if (!list) return;
    // The selected line, not the current one: a list that merely takes the
    // focus makes its first line current without selecting it.
    const QList<QListWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty()) return;
    const int i = list->row(selected.front());
    if (i < 0 || i >= std::min(portNum(), kPortRecords)) return;
    // A wire goes as a double-click on it removes it: at both ends, with its
    // lamps and its drawing. Whatever the canvas did not find is cleared here.
    DevModInfo& r = portLinks[size_t(i)];
    // Emitted first, while the record still holds the ID, so the canvas removes the wire at both
    // ends and its drawing.
    if (isPortHasJoined(i)) emit onLineDeleteRequest(this, r.LineID);
    if (r != DevModInfo{}) {
        // The ID is copied before the reset so the head lines holding it can still be found.
        const QString id = r.LineID;
        r = DevModInfo{};
        setPortLedStatus(i, portLit(i));
        clearHeadLines(id);
    }
    // The list is refilled so its rows show the records as they now stand.
    showDevInfo_toListbox(list);
}

// ---- Handlers --------------------------------------------------------------

void CDeveModule::smallLedMouseDown(QObject* sender, Qt::MouseButton, Qt::KeyboardModifiers, int,
                                    int) {
    auto* led = qobject_cast<XLed*>(sender);
    if (!led) return;
    // Saved so smallLedMouseUp can restore the lamp's cursor.
    savedPortCursor = led->cursor().shape();
    led->setCursor(Qt::CrossCursor);
    // The wire's anchor point, in the parent's coordinates, for whoever handles the click.
    portPoint = getModevDevPort(led->tag());
    Change();
}

void CDeveModule::smallLedMouseMove(QObject* sender, Qt::MouseButtons, Qt::KeyboardModifiers, int,
                                    int) {
    if (auto* led = qobject_cast<XLed*>(sender)) led->setCursor(Qt::CrossCursor);
}

void CDeveModule::smallLedMouseUp(QObject* sender, Qt::MouseButton, Qt::KeyboardModifiers, int,
                                  int) {
    if (auto* led = qobject_cast<XLed*>(sender)) led->setCursor(savedPortCursor);
}

void CDeveModule::Change() {
    emit onsmallDevClick(this);
}

void CDeveModule::RzLabelMouseDown(QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, int x,
                                   int y) {
    // Only the left button starts a drag; its point is kept in label coordinates.
    if (button != Qt::LeftButton) return;
    m_labelDragging = true;
    m_labelDragAnchor = QPoint(x, y);
}

void CDeveModule::RzLabelMouseMove(QObject*, Qt::MouseButtons buttons, Qt::KeyboardModifiers, int x,
                                   int y) {
    // The panel follows the mouse only while the left button is held; a
    // plain hover over a label moves nothing.
    if (!(buttons & Qt::LeftButton)) {
        m_labelDragging = false;
        return;
    }
    // A drag that entered with the button held and no press seen starts here and moves nothing
    // this time.
    if (!m_labelDragging) {
        m_labelDragging = true;
        m_labelDragAnchor = QPoint(x, y);
        return;
    }
    // The label moves with the panel, so the point grabbed stays under the mouse.
    const QPoint delta = QPoint(x, y) - m_labelDragAnchor;
    if (delta.isNull()) return;
    bool allowed = true;
    // Any receiver may set allowed to false to keep the panel where it is.
    emit onLabelDragQuery(this, &allowed);
    if (!allowed) return;
    const QRect from = geometry();
    move(pos() + delta);
    // The old geometry goes along so listeners can repaint and redraw the wires ending on the
    // panel.
    emit onLabelDragMoved(this, from);
}

void CDeveModule::RzLabelMouseUp(QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, int,
                                 int) {
    // Only the left button's release ends the drag.
    if (button == Qt::LeftButton) m_labelDragging = false;
}
