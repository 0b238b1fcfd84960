/*
 * A modal dialog that names one preset. The caller sets presetType and presetIndex and then runs
 * exec. OK trims the typed name, and refuses one shorter than two characters while keeping the
 * dialog open. Otherwise it stores the name in the data module, sets statusMode to 1, and accepts.
 * Cancel rejects without touching the data module.
 */
#include "app/FSavePresetnameForm.h"
#include "app/FormLabels.h"

#include "controls/SwitcherButton.h"
#include "platform/Dialogs.h"
#include "presets/PresetFileSupport.h"
#include "presets/XCoreData.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>

namespace {

// Only characters that are one byte in the mixer's name field can be typed:
// Latin-1, no control characters.
class SingleByteNameValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        // One character out of range makes the whole edit Invalid, so a pasted text with a single
        // such character is refused entirely. U+00E9 passes; U+0080 and U+20AC do not.
        for (const QChar c : input) {
            const char16_t u = c.unicode();
            if (u > 0xFF || u < 0x20 || (u >= 0x7F && u < 0xA0)) return Invalid;
        }
        return Acceptable;
    }
};

} // namespace

TFPresetNameSave::TFPresetNameSave(TData& data, QWidget* parent) : QDialog(parent), data_(data) {
    setObjectName(QStringLiteral("FPresetNameSave"));
    setWindowTitle(QStringLiteral("FPresetNameSave"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(263, 172);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);

    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    bevel->setGeometry(8, 8, 247, 105);

    RzLabel2 = makeLabel(this, "RzLabel2", QStringLiteral("Enter a name for the selected"), 24, 22);
    RzLabel1 = makeLabel(this, "RzLabel1", QStringLiteral("InputName:"), 24, 62);

    edPstname = new QLineEdit(this);
    edPstname->setObjectName(QStringLiteral("edPstname"));
    edPstname->setGeometry(96, 58, 145, 22);
    // The length limit counts characters, and each allowed character is one byte in the name
    // field.
    edPstname->setMaxLength(MAX_NAME_LENGTH);
    edPstname->setValidator(new SingleByteNameValidator(edPstname));

    prestSaveBtn = new CSwitchButton(QStringLiteral("OK"), this);
    prestSaveBtn->setObjectName(QStringLiteral("prestSaveBtn"));
    prestSaveBtn->setGeometry(40, 125, 80, 32);
    prestSaveBtn->setDefault(true);
    connect(prestSaveBtn, &QPushButton::clicked, this, &TFPresetNameSave::prestSaveBtnClick);

    CSwitchButton2 = new CSwitchButton(QStringLiteral("Cancel"), this);
    CSwitchButton2->setObjectName(QStringLiteral("CSwitchButton2"));
    CSwitchButton2->setGeometry(143, 125, 80, 32);
    connect(CSwitchButton2, &QPushButton::clicked, this, &TFPresetNameSave::CSwitchButton2Click);

    // Placeholders until the caller sets the target preset before exec.
    presetType = 0;
    presetIndex = 0;
}

void TFPresetNameSave::prestSaveBtnClick() {
    const QString name = presetfiles::trimBlanks(edPstname->text());
    // A one-character name such as "A" is refused as well.
    if (name.size() < 2) {
        // The dialog stays open for another try; nothing is stored.
        platform::dialogs().message(QStringLiteral("cannot empty......"));
        return;
    }
    data_.setPresetName(presetType, presetIndex, name);
    // 1 selects the "name saved" status text; the save-load form puts back its earlier mode when
    // no link is connected.
    data_.statusMode = 1;
    accept();
}

void TFPresetNameSave::CSwitchButton2Click() {
    // Closes with the Rejected result; presetType, presetIndex and the data module stay unchanged.
    reject();
}
