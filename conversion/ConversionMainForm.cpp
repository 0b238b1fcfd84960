/*
 * Sets the conversion tool's main window title and starting size.
 */
#include "conversion/ConversionMainForm.h"

namespace conversion {

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Q17UpdateTool"));
    resize(640, 480);
}

} // namespace conversion
