#pragma once
// The About box: the program name and version of the version file. The
// company name and web address are kept in two labels that stay hidden.
#include "app/VerIni.h"

#include <QDialog>

class QLabel;

class TfmAbout : public QDialog {
    Q_OBJECT
public:
    // The preset converter shows the same box with its own captions.
    enum class Variant { Utility, Converter };

    explicit TfmAbout(const VersionInfo& info, QWidget* parent = nullptr,
                      Variant variant = Variant::Utility);

    QLabel* lbpro = nullptr;
    QLabel* lbv = nullptr;
    QLabel* compLabel = nullptr;
    QLabel* netul = nullptr;

public slots:
    void netulClick();
    void btnOKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();

    VersionInfo info_;
    Variant variant_;
};
