#pragma once
// The conversion dialog: backs up all presets of a mixer with old firmware
// into an ".oldPts" file (scenes converted), or restores such a file onto a
// mixer with new firmware. Which of the two the mixer allows follows from its
// firmware version. The session does the transfers; their progress comes
// back as notifications to this window by the preset dialog's class name.
#include "app/PresetTransferDialog.h"

class QGroupBox;
class QLabel;

namespace conversion {

class TPrsetSaveLoadForm : public PresetTransferDialog {
    Q_OBJECT
public:
    TPrsetSaveLoadForm(MixerSession& session, TData& data, QWidget* parent = nullptr);
    ~TPrsetSaveLoadForm() override;

    void onPresetNotify(int code, int value) override;

    // "Export All Old Presets" and "Restore All New Presets".
    void memImptBtnClick();
    void memExptBtnClick();
    bool chooseBackupFile();
    // 0: backup mode, 1: restore mode; any other value changes nothing.
    void setButtonMode(int mode);
    void showProgress(int n);
    void selectDefaultType();
    void showSelectedType(int type, bool check);

    // "Complete: <p>%..." for packet n of max.
    static QString progressText(int n, int max);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QGroupBox* RzGroupBox1 = nullptr;
    QLabel* statusLb = nullptr;
    QLabel* precentLb = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildLayout();
    void FormCreate();
    void FormShow();
};

} // namespace conversion
