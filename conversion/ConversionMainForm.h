#pragma once
#include <QMainWindow>

namespace conversion {

// The conversion tool's main window.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
};

} // namespace conversion
