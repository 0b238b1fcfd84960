#pragma once
// Labels as the form descriptions place them: a named label at a position,
// sized to its text.
#include <QLabel>

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int x, int y);
