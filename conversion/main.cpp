#include "app/Lconvert.h"
#include "conversion/ConversionProgram.h"
#include "platform/Dialogs.h"
#include "platform/QtDialogs.h"
#include "presets/XCoreData.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Q17UpdateTool"));
    platform::setApplicationTitle(QStringLiteral("Q17UpdateTool"));
    platform::setDialogs(std::make_unique<platform::QtDialogs>());

    TMainForm::Options options;
    // Closing the window ends this copy of the program, and only this one.
    options.shutdown = EndThisProcess;
    TMainForm mainForm(Data(), conversion::mainFormOptions(options));
    mainForm.show();
    return QApplication::exec();
}
