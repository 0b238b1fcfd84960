#include "app/MainForm.h"

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Q17UpdateTool"));
    resize(640, 480);
}
