#pragma once

#include "controls/ComponentTag.h"
#include "controls/TColor.h"

#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QRadioButton;

// A framed group of radio buttons laid out in columns, filled with its Color.
// ItemIndex is -1 while nothing is chosen. OnClick reports a choice the user
// made with the mouse or keyboard; setting ItemIndex from code fires nothing.
class RzRadioGroup : public QWidget, public ComponentTag {
    Q_OBJECT
    Q_PROPERTY(int Tag READ tag WRITE setTag)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(int Columns READ columns WRITE setColumns)
    Q_PROPERTY(int ItemIndex READ itemIndex WRITE setItemIndex)
    Q_PROPERTY(TColor Color READ color WRITE setColor)

public:
    explicit RzRadioGroup(QWidget* parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString& text);
    int columns() const { return m_columns; }
    // At least one column.
    void setColumns(int n);
    TColor color() const { return m_color; }
    void setColor(TColor c);

    QStringList items() const { return m_items; }
    void addItem(const QString& text);
    void clearItems();
    int count() const { return int(m_items.size()); }
    QRadioButton* button(int index) const;

    int itemIndex() const { return m_itemIndex; }
    // -1 clears the choice; an index without an item is ignored.
    void setItemIndex(int index);

signals:
    void OnClick(QObject* sender);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void layoutButtons();

    QString m_caption;
    int m_columns = 1;
    TColor m_color = clBtnFace;
    QStringList m_items;
    int m_itemIndex = -1;
    QButtonGroup* m_group;
    QList<QRadioButton*> m_buttons;
};
