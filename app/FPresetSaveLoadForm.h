#pragma once
// The preset dialog: lists the mixer's preset names of one type and starts
// the preset operations (save one preset to a file, load one into the
// mixer, rename, delete, back up or restore the whole preset memory). The
// session sends the frames; the mixer's answers come back as notifications
// to this window, by its class name, while it exists.
#include "platform/WindowMessages.h"

#include <QDialog>
#include <optional>

class BusyIndicator;
class CSwitchButton;
class MixerSession;
class ProgressGauge;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class TData;

class TPrsetSaveLoadForm : public QDialog, public platform::MessageTarget {
    Q_OBJECT
public:
    // How long each single-preset command waits before it goes out.
    static constexpr int COMMAND_WAIT_MS = 1000;

    TPrsetSaveLoadForm(MixerSession& session, TData& data, QWidget* parent = nullptr);
    ~TPrsetSaveLoadForm() override;

    // Notifications: WM_MIXER_NOTIFY goes to onPresetNotify (lParam the code,
    // wParam its value); other messages are not ours.
    void windowMessage(unsigned msg, quintptr wParam, qintptr lParam) override;
    void onPresetNotify(int code, int value);

    // The list index of the selected preset; -1 when nothing is selected.
    int selectedIndex = -1;

    int selectedRadioTag() const;
    int selectedTypeIndex() const;
    void showSelectedType(int type, bool check);
    void checkTypeRadio(int i);
    void fillPresetList(int presetType);
    void refreshList();
    void updateComboEnable();
    void setBusy(bool on);
    void setGaugeMax(int n);
    void setGaugePosition(int n);
    void setButtonMode(int mode);
    void enableButtons(bool on);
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
    CSwitchButton* memImptBtn = nullptr;
    CSwitchButton* memExptBtn = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* RzLabel2 = nullptr;
    QLineEdit* stsEd = nullptr;
    ProgressGauge* pbar = nullptr;
    BusyIndicator* cirBar = nullptr;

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

    // Closing the dialog ends its backup, restore or preset transfer.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildLayout();
    bool selectionMissing();
    // The target that load and rename send for the checked type.
    int comboTarget() const;
    void showStatusText();

    MixerSession& session_;
    TData& data_;
    // Registered once the controls exist, so notifications always find them.
    std::optional<platform::WindowRegistration> registration_;
};
