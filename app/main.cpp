#include "app/FSavePresetnameForm.h"
#include "app/Lconvert.h"
#include "app/MainForm.h"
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
    TMainForm mainForm(Data(), options);
    // Created with the program and never shown: the preset dialog makes its
    // own name dialog each time.
    TFPresetNameSave FPresetNameSave(Data(), &mainForm);
    mainForm.show();
    return QApplication::exec();
}
