/*
 * Keeps the item texts alongside one radio button per item. Each button sits in an exclusive
 * QButtonGroup with its index as id, so a user click's id is the item index. layoutButtons places
 * the buttons column by column under the caption whenever the caption, columns, items, size or
 * font change. paintEvent draws a groove frame with the caption over its top edge.
 */
#include "controls/RzRadioGroup.h"

#include "controls/RzPanel.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QRadioButton>

#include <algorithm>

RzRadioGroup::RzRadioGroup(QWidget* parent) : QWidget(parent), m_group(new QButtonGroup(this)) {
    resize(185, 105);
    // idClicked comes only from the user: choices made in code stay silent.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        m_itemIndex = id;
        emit OnClick(this);
    });
}

void RzRadioGroup::setCaption(const QString& text) {
    if (text == m_caption) return;
    m_caption = text;
    layoutButtons();
    update();
}

void RzRadioGroup::setColumns(int n) {
    n = std::max(1, n);
    if (n == m_columns) return;
    m_columns = n;
    layoutButtons();
}

void RzRadioGroup::setColor(TColor c) {
    if (c == m_color) return;
    m_color = c;
    update();
}

void RzRadioGroup::addItem(const QString& text) {
    m_items << text;
    auto* b = new QRadioButton(text, this);
    b->setFont(font());
    // The id is the count before appending: the first item gets 0, the second 1.
    m_group->addButton(b, int(m_buttons.size()));
    m_buttons << b;
    b->show();
    layoutButtons();
}

void RzRadioGroup::clearItems() {
    for (QRadioButton* b : std::as_const(m_buttons)) {
        m_group->removeButton(b);
        delete b;
    }
    m_buttons.clear();
    m_items.clear();
    // No layout is needed, since there are no buttons left; the choice returns to -1.
    m_itemIndex = -1;
}

QRadioButton* RzRadioGroup::button(int index) const {
    return index >= 0 && index < m_buttons.size() ? m_buttons[index] : nullptr;
}

void RzRadioGroup::setItemIndex(int index) {
    // Valid values run from -1 to count() - 1: with 3 items, both 3 and -2 are ignored.
    if (index < -1 || index >= count()) return;
    m_itemIndex = index;
    if (index == -1) {
        // An exclusive group never unchecks its last button by itself.
        m_group->setExclusive(false);
        for (QRadioButton* b : std::as_const(m_buttons))
            b->setChecked(false);
        m_group->setExclusive(true);
    } else {
        m_buttons[index]->setChecked(true);
    }
}

void RzRadioGroup::layoutButtons() {
    if (m_buttons.isEmpty()) return;
    // With a caption, the buttons start one text line down; without one, 4 pixels down.
    const int top = m_caption.isEmpty() ? 4 : QFontMetrics(font()).height();
    // Rows round up: 5 items in 2 columns give 3 rows.
    const int rows = int((m_buttons.size() + m_columns - 1) / m_columns);
    // On the default 185-pixel width with 2 columns, each column is (185 - 8) / 2 = 88 pixels
    // wide.
    const int w = std::max(1, (width() - 8) / m_columns);
    const int h = std::max(1, (height() - top - 4) / std::max(1, rows));
    for (int i = 0; i < m_buttons.size(); ++i) {
        // Items fill columns top to bottom: with 3 rows, items 0 to 2 form the first column and
        // items 3 and 4 the second.
        const int col = i / rows, row = i % rows;
        m_buttons[i]->setGeometry(4 + col * w, top + row * h, w, h);
    }
}

void RzRadioGroup::resizeEvent(QResizeEvent*) {
    layoutButtons();
}

void RzRadioGroup::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        for (QRadioButton* b : std::as_const(m_buttons))
            b->setFont(font());
        layoutButtons();
    }
    QWidget::changeEvent(event);
}

void RzRadioGroup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), toQColor(m_color, palette()));
    const QFontMetrics fm(font());
    // The frame starts half a text line down, so the groove runs through the middle of the
    // caption.
    const int frameTop = m_caption.isEmpty() ? 0 : fm.height() / 2;
    RzPanel::drawBorder(p, rect().adjusted(0, frameTop, 0, 0), RzPanel::BorderStyle::Groove,
                        palette());
    if (!m_caption.isEmpty()) {
        // The caption box starts at x = 8 and is 4 pixels wider than the text; filling it with the
        // group colour hides the groove behind the text.
        const QRect textRect(8, 0, fm.horizontalAdvance(m_caption) + 4, fm.height());
        p.fillRect(textRect, toQColor(m_color, palette()));
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(textRect, Qt::AlignCenter, m_caption);
    }
}
