#pragma once

#include "wiring/DevePanel.h"

// The router's module panel: name and ID labels hidden. Its family, like every
// panel's, follows appID alone.
class CDeveRouter : public CDeveModule {
    Q_OBJECT
public:
    static constexpr int kModuleKind = 100;
    explicit CDeveRouter(QWidget* parent = nullptr);
};
