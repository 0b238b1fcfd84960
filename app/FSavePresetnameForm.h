#pragma once
// The preset-name dialog: the user types a new name for the preset chosen in
// the preset dialog. An accepted name is stored in the data module, where
// the rename command takes it from.
#include <QDialog>

class CSwitchButton;
class QLabel;
class QLineEdit;
class TData;

class TFPresetNameSave : public QDialog {
    Q_OBJECT
public:
    // Names are fixed 16-byte fields of single-byte characters.
    static constexpr int MAX_NAME_LENGTH = 16;

    explicit TFPresetNameSave(TData& data, QWidget* parent = nullptr);

    // Set by the creator before the dialog is shown: the PresetType and the
    // slot index of the preset that gets the name.
    int presetType = 0;
    int presetIndex = 0;

    QLabel* RzLabel1 = nullptr;
    QLabel* RzLabel2 = nullptr;
    QLineEdit* edPstname = nullptr;
    CSwitchButton* prestSaveBtn = nullptr;
    CSwitchButton* CSwitchButton2 = nullptr;

public slots:
    void prestSaveBtnClick();
    void CSwitchButton2Click();

private:
    TData& data_;
};
