#pragma once

#include "wiring/DevePanel.h"

// The module panel that offers the line selector "A".."D": name and ID labels
// hidden, selector shown (and empty until addItems).
class CDeveKzt : public CDeveModule {
    Q_OBJECT
public:
    static constexpr int kModuleKind = 101;
    explicit CDeveKzt(QWidget* parent = nullptr);
};
