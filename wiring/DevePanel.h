#pragma once

#include "controls/RzLabel.h"
#include "controls/XPNGPanel.h"
#include "controls/XShapeLed.h"

#include <QComboBox>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

class QListWidget;

// The end of one wire at one port of a module panel. Tags are the low 8 bits
// of the panels' Tag.
struct DevModInfo {
    quint8 originTag = 0; // Tag of the panel at the wire's start
    quint8 endTag = 0;    // Tag of the panel at the wire's end
    quint8 portNo = 0;    // the port index of the record
    quint8 portType = 0;  // 10, 11, 20, 21 or 0
    bool joined = false;
    bool isOrigin = false; // this panel is the wire's start
    QString LineID;        // the wire's 15-digit identifier

    bool operator==(const DevModInfo&) const = default;
};

// The wire of one line "A".."D" of a head panel (application ID 153).
struct HAccesHeadInfo {
    bool isOrigin = false;
    bool joined = false;
    int lineNo = 0;
    quint8 portType = 0;
    QString LineID;

    bool operator==(const HAccesHeadInfo&) const = default;
};

// Connection state shown by the title line: 0 none (transparent), 1 connected
// (lime), 2 failed (red).
using status_connects = int;

// The panel of one device of an audio network on the wiring canvas: a title
// line, a device-name and device-ID line, a family caption at the bottom and
// port lamps at its edges. The lamps and the family follow appID; the lamps are
// created by layoutSmallLedDev, which the canvas runs when it adopts the panel.
// Every wire end the panel carries is a record of portLinks (and, on a head
// panel, of headTable); the lamps show which ports carry a wire.
class CDeveModule : public TPNGPanel {
    Q_OBJECT
    Q_PROPERTY(QString dp_devName READ dp_devName WRITE setDevName)
    Q_PROPERTY(int dp_devID READ dp_devID WRITE setDevID)
    Q_PROPERTY(TColor dp_ledBKLablColor READ dp_ledBKLablColor WRITE setLedBK_LBColor)
    Q_PROPERTY(TColor dp_ledLablColor READ dp_ledLablColor WRITE setLedLabelColor)
    Q_PROPERTY(int dp_devIDLB_Top READ dp_devIDLB_Top WRITE setDevID_LBTop)
    Q_PROPERTY(int dp_ledLB_Top READ dp_ledLB_Top WRITE setLedLB_Top)
    Q_PROPERTY(int dp_ledLB_xoffset READ dp_ledLB_xoffset WRITE setLedLB_offset)
    Q_PROPERTY(bool dp_idLbHiden READ dp_idLbHiden WRITE setIdLbHiden)
    Q_PROPERTY(bool dp_ledLbHiden READ dp_ledLbHiden WRITE setLedLbHiden)
    Q_PROPERTY(TColor dp_rgpbkColor READ dp_rgpbkColor WRITE setBackColor)
    Q_PROPERTY(quint8 dp_lineIndex READ dp_lineIndex WRITE setLineNum)

public:
    static constexpr int kPortRecords = 24; // records of portLinks
    static constexpr int kHeadRecords = 4;  // records of headTable, lines "A".."D"
    static constexpr int kHeadAppID = 153;  // application ID of a head panel
    static constexpr int kHeadPort = 1;     // the wire port of a head panel
    static constexpr int kIdentifierLength = 15;

    // Port types.
    static constexpr int kPortNumbered = 0;
    static constexpr int kPortNetIn = 10;  // control-network input
    static constexpr int kPortNetOut = 11; // control-network output
    static constexpr int kPortBusIn = 20;
    static constexpr int kPortBus = 21;

    // The line names the selector lists.
    static const QStringList& lineNames();

    explicit CDeveModule(QWidget* parent = nullptr);
    ~CDeveModule() override;

    // ---- Plain fields, read and written by the canvas and the store --------
    int moduleKind = 0; // 0 plain panel, 100 router, 101 line-selector panel
    QString labelTxt;   // text of setLabText, kept by the store
    QString deviceName; // device name as the store keeps it
    int ModID = 0;      // module number; the canvas finds panels by it
    int deviceID = 0;   // shown as 4 hex digits (property dp_devID)
    int appID = 0;      // selects the device family
    int txtFlag = -1;
    QPoint portPoint{-1000, -1000}; // connection point of the port last pressed
    std::array<HAccesHeadInfo, kHeadRecords> headTable{};
    std::array<DevModInfo, kPortRecords> portLinks{};

    TColor titleColor = 0xFFFFFF;
    TColor idLabelColor = 0xFF7F00;
    TColor devNameColor = 0xFFFFFF;
    TColor captionBkColor = 0;
    Qt::CursorShape savedPortCursor = Qt::ArrowCursor;

    // ---- Children ----------------------------------------------------------
    RzLabel* titleLabel() const { return m_titleLabel; }
    RzLabel* nameLabel() const { return m_nameLabel; }
    RzLabel* idLabel() const { return m_idLabel; }
    RzLabel* familyLabel() const { return m_familyLabel; } // none before the layout
    RzLabel* port2Label() const { return m_port2Label; }
    RzLabel* port3Label() const { return m_port3Label; }
    QComboBox* lineCombo() const { return m_lineCombo; }
    // The port lamps in child order.
    QList<XLed*> portLamps() const;

    // ---- Properties --------------------------------------------------------
    QString dp_devName() const { return m_devName; }
    int dp_devID() const { return deviceID; }
    TColor dp_ledBKLablColor() const { return m_ledBKLablColor; }
    TColor dp_ledLablColor() const { return m_ledLablColor; }
    int dp_devIDLB_Top() const { return m_devIDLB_Top; }
    int dp_ledLB_Top() const { return m_ledLB_Top; }
    int dp_ledLB_xoffset() const { return m_ledLB_xoffset; }
    bool dp_idLbHiden() const { return m_idLbHiden; }
    bool dp_ledLbHiden() const { return m_ledLbHiden; }
    TColor dp_rgpbkColor() const { return m_rgpbkColor; }
    quint8 dp_lineIndex() const { return m_lineIndex; }

    void setDevName(const QString& name);
    void setDevID(int id);
    void setLedBK_LBColor(TColor c);
    void setLedLabelColor(TColor c);
    void setDevID_LBTop(int top);
    void setLedLB_Top(int top);
    void setLedLB_offset(int offset);
    void setIdLbHiden(bool hidden);
    void setLedLbHiden(bool hidden);
    void setBackColor(TColor c);
    // Only while the line selector is shown.
    void setLineNum(quint8 line);

    // After the panel has been read from a description: hidden, refilled
    // line selector and a title as wide as the panel.
    void Loaded();

    // ---- Family and ports --------------------------------------------------
    static int modeTypeFromApID(int appID);
    int mdevType() const { return modeTypeFromApID(appID); }
    // Ports of the family; the layout may create fewer lamps.
    int portNum() const;
    static int portNumOfFamily(int family);
    // The family's caption, empty for family 5.
    static QString familyCaption(int family);
    int PortType_withSmallDevIndex(int index) const;
    int PortColor_withSmallDevTag(int index) const;

    // Creates the lamps and captions of the family (replacing those of an
    // earlier run) and the family caption.
    void layoutSmallLedDev();
    // One port lamp, owned by the panel and placed in `parent`, wired to the
    // panel's lamp mouse handlers and shown unlit.
    XLed* addTosmallDev(QWidget* parent);

    void setPortLedStatus(int index, bool on);
    void setIsOrvVIII(bool b);
    // Connection point of a port in the coordinates of the panel's parent;
    // (0, 0) when no lamp of that port stands at an edge.
    QPoint getModevDevPort(int index) const;

    // ---- Title and status --------------------------------------------------
    void setConnectStatus(status_connects status);
    void setConnectStatus(bool connected);
    void setIndicatorTitle(const QString& text);

    // ---- Line selector -----------------------------------------------------
    void addItems();
    int portIndex() const;
    void setPortInddex(int index);
    void setPortHidden(bool hidden);

    // ---- Texts and colours -------------------------------------------------
    void setLabText(const QString& text);
    void setDevTypeName(const QString& text);
    void setLbMark_bkColor(TColor c) { captionBkColor = c; }
    void setTitleColor(TColor c) { titleColor = c; }
    void setIdlabelColor(TColor c) { idLabelColor = c; }
    void setDevNameColor(TColor c) { devNameColor = c; }
    void refleshLabColor();

    // ---- Device ID editing -------------------------------------------------
    // The question "Change a new ID" / "Input a new DeviceID": returns the
    // entered text, or nothing when cancelled.
    using InputQuery = std::function<std::optional<QString>(
        QWidget* parent, const QString& caption, const QString& prompt, const QString& value)>;
    // Installs the question (empty: the standard input dialog) and returns
    // the previous one.
    static InputQuery setInputQuery(InputQuery query);

    // Asks until a hex text of 4 to 8 digits is entered or the question is
    // cancelled, then takes it as the device ID.
    void inputID(const QString& initial);
    static bool isHexString(const QString& text);
    // The value of a hex text, or -1 when it is not one. Computed in 64 bits;
    // texts of more than 15 digits keep the low 63 bits of their value.
    static qint64 dtoHex(const QString& text);

    // ---- Port links --------------------------------------------------------
    bool isHeadModule() const { return appID == kHeadAppID; }
    // Records the wire at the port unless the port is taken (isPortHasJoined,
    // the one rule the canvas's hit test uses too) or the identifier is not
    // 15 characters long; returns whether the record now holds the wire. A
    // head panel releases its wire port first: it moves the port to a new wire.
    bool addLineWithID(int port, const QString& lineID);
    void checkAsHeadMod();
    // Clears the wire wherever the panel records it: the first port record
    // of that identifier, with its lamp, and the head lines that carry it.
    void deleteLine(const QString& lineID);
    // Whether the port is taken: joined under a 15-character identifier.
    bool isPortHasJoined(int port) const;
    void unLightedModDev();
    bool isModhasLined() const;
    // Tag of the panel at the other end of the port's wire; -1 for a port
    // outside the table.
    int contrlCenterindex(int InvPortIndex) const;

    QString getStrModinfo() const;
    // Reads a port-link text into the table and lights the named lamps.
    // Items naming a port outside the table are skipped. Returns false when an
    // item is malformed: the items before it stay applied, the rest is not read.
    bool parseModInfo(const QString& text);
    QString getStrHeadinfo() const;
    // As parseModInfo, for the head-info text; lines outside 0..3 are skipped.
    bool parseHeadInfo(const QString& text);

    QString getsigLineInfo(int port) const;
    void showDevInfo_toListbox(QListWidget* list);
    // Deletes the link of the selected line (no selection: nothing). A wire's
    // link goes through onLineDeleteRequest, so the canvas removes it at both
    // ends; what remains of the record is then cleared here, lamp included.
    void deleteDevInfo_fromListbox(QListWidget* list);

    // ---- Handlers ----------------------------------------------------------
    void smallLedMouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                           int x, int y);
    void smallLedMouseMove(QObject* sender, Qt::MouseButtons buttons, Qt::KeyboardModifiers shift,
                           int x, int y);
    void smallLedMouseUp(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                         int x, int y);
    void RzLabelMouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                          int x, int y);
    void RzLabelMouseMove(QObject* sender, Qt::MouseButtons buttons, Qt::KeyboardModifiers shift,
                          int x, int y);
    void RzLabelMouseUp(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                        int y);
    void ecbxSelect(int index);
    // Fires onsmallDevClick.
    void Change();

signals:
    // A port lamp was pressed; portPoint holds its connection point.
    void onsmallDevClick(QObject* sender);
    // The panel was moved by dragging one of its labels with the left button;
    // emitted after each step of the move, with the area it left, so wires can
    // follow their ports and the canvas can repaint what it uncovered.
    void onLabelDragMoved(QObject* sender, const QRect& from);
    // Asked before each step of a label drag; a receiver clears `allowed` to
    // keep the panel where it is (the canvas does while a wire is drawn).
    void onLabelDragQuery(QObject* sender, bool* allowed);
    // The wire of that identifier is to be removed at both its ends.
    void onLineDeleteRequest(QObject* sender, const QString& lineID);

protected:
    void Paint(QPainter& p) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The store applies a saved line number as it is, past the setter.
    friend class CLineDrawer;

    RzLabel* makeLabel(const QString& caption);
    void connectLabelDrag(RzLabel* label);
    void applyLabelState();
    void clearLayout();
    // Whether the port's lamp shows a wire: its record is joined, or on a
    // head panel, the wire port while any line carries a wire.
    bool portLit(int port) const;
    // Clears the head lines that carry the wire, and lamp 1 with them.
    void clearHeadLines(const QString& lineID);

    QString m_devName;
    TColor m_ledBKLablColor = 0;
    TColor m_ledLablColor = 0xFFFFFF;
    int m_devIDLB_Top = 20;
    int m_ledLB_Top = 60;
    int m_ledLB_xoffset = 0;
    bool m_idLbHiden = false;
    bool m_ledLbHiden = false;
    TColor m_rgpbkColor = 0;
    quint8 m_lineIndex = 0;

    QPointer<RzLabel> m_titleLabel;
    QPointer<RzLabel> m_nameLabel;
    QPointer<RzLabel> m_idLabel;
    QPointer<RzLabel> m_familyLabel;
    QPointer<RzLabel> m_port2Label;
    QPointer<RzLabel> m_port3Label;
    QPointer<QComboBox> m_lineCombo;
    // Lamps and captions made by the port layout, removed by a second run.
    QList<QPointer<QWidget>> m_layoutChildren;

    // Label drag: where in the label the left button went down.
    bool m_labelDragging = false;
    QPoint m_labelDragAnchor;
};
