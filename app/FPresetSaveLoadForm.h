#pragma once
// The preset dialog: lists the mixer's preset names of one type and starts
// the preset operations (save one preset to a file, load one into the
// mixer, rename, delete, back up or restore the whole preset memory). The
// session sends the frames; the mixer's answers come back as notifications
// to this window, by its class name, while it exists.
#include "app/PresetTransferDialog.h"

class CSwitchButton;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;

class TPrsetSaveLoadForm : public PresetTransferDialog {
    Q_OBJECT
public:
    // How long each single-preset command waits before it goes out.
    static constexpr int COMMAND_WAIT_MS = 1000;

    TPrsetSaveLoadForm(MixerSession& session, TData& data, QWidget* parent = nullptr);
    ~TPrsetSaveLoadForm() override;

    void onPresetNotify(int code, int value) override;

    // The list index of the selected preset; -1 when nothing is selected.
    int selectedIndex = -1;

    int selectedRadioTag() const;
    int selectedTypeIndex() const;
    void showSelectedType(int type, bool check);
    void checkTypeRadio(int i);
    void fillPresetList(int presetType);
    void refreshList();
    void updateComboEnable();
    void setGaugePosition(int n);
    void setButtonMode(int mode);
    void clearStatus();
    // Confirmation and choice of the file a backup writes; true when a path
    // was stored in the data module.
    bool chooseBackupFile();

    QLabel* RzLabel1 = nullptr;
    QListWidget* preList = nullptr;
    QGroupBox* rdgbx = nullptr;
    QRadioButton* radioType1 = nullptr;
    QRadioButton* radioType2 = nullptr;
    QRadioButton* radioType3 = nullptr;
    QRadioButton* radioType4 = nullptr;
    QRadioButton* radioType5 = nullptr;
    QComboBox* chBx = nullptr;
    QComboBox* auxCbx = nullptr;
    CSwitchButton* importBtn = nullptr;
    CSwitchButton* exportPreset = nullptr;
    CSwitchButton* deletPreset = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* RzLabel2 = nullptr;
    QLineEdit* stsEd = nullptr;

public slots:
    void FormCreate();
    void FormShow();
    void preListClick();
    void preListDblClick();
    void radioType1Click();
    void importBtnClick();
    void exportPresetClick();
    void deleteBtnClick();
    void saveBtnClick();
    // "Backup All Presets" and "Restore All Presets".
    void memImptBtnClick();
    void memExptBtnClick();
    void recallBtnClick();
    // Bound to nothing; they do nothing.
    void dspBtnClick();
    void devTypeRadioClick();
    void deletPresetClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildLayout();
    bool selectionMissing();
    // The target that load and rename send for the checked type.
    int comboTarget() const;
    void showStatusText();
};
