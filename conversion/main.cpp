#include "conversion/ConversionMainForm.h"
#include "platform/QtDialogs.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Q17UpdateTool"));
    platform::setDialogs(std::make_unique<platform::QtDialogs>());
    conversion::TMainForm mainForm;
    mainForm.show();
    return QApplication::exec();
}
