#include "app/FSavePresetnameForm.h"
#include "app/Lconvert.h"
#include "app/MainForm.h"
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
    TMainForm mainForm(Data(), options);
    // Created with the program and never shown: the preset dialog makes its
    // own name dialog each time.
    TFPresetNameSave FPresetNameSave(Data(), &mainForm);
    mainForm.show();
    return QApplication::exec();
}
