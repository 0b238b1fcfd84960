#include "app/Lconvert.h"
#include "conversion/ConversionProgram.h"
#include "platform/Dialogs.h"
#include "platform/QtDialogs.h"
#include "presets/XCoreData.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Q17UpdateTool"));
    platform::setApplicationTitle(QStringLiteral("Q17UpdateTool"));
    platform::setDialogs(std::make_unique<platform::QtDialogs>());

    TMainForm::Options options;
    // Closing the window ends every copy of this program listed before it,
    // and then itself.
    options.shutdown = [] {
        EndProcess(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    };
    TMainForm mainForm(Data(), conversion::mainFormOptions(options));
    mainForm.show();
    return QApplication::exec();
}
