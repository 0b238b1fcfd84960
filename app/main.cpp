#include "app/MainForm.h"
#include "platform/QtDialogs.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Q17UpdateTool"));
    platform::setDialogs(std::make_unique<platform::QtDialogs>());
    TMainForm mainForm;
    mainForm.show();
    return QApplication::exec();
}
