#include "platform/QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace platform {

bool QtDialogs::confirm(const QString& caption, const QString& text) {
    // No owner window, as the confirmations of the program always were.
    return QMessageBox::question(nullptr, caption, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void QtDialogs::message(const QString& text) {
    QMessageBox::information(QApplication::activeWindow(), applicationTitle(), text);
}

void QtDialogs::notice(const QString& caption, const QString& text) {
    // A window of its own that blocks nothing: the program goes on while
    // the user reads it.
    auto* box = new QMessageBox(QMessageBox::Information, caption, text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

std::optional<QString> QtDialogs::openFile(const QString& title, const QString& filter) {
    // Qt's own dialog: it accepts a name that does not exist yet without
    // asking, which the callers' extension rules rely on.
    QString f = QFileDialog::getOpenFileName(QApplication::activeWindow(), title, QString(), filter,
                                             nullptr, QFileDialog::DontUseNativeDialog);
    if (f.isEmpty()) return std::nullopt;
    return f;
}

std::optional<QString> QtDialogs::saveFile(const QString& title, const QString& filter) {
    // Overwriting is asked about by the callers, which know the final name.
    QString f = QFileDialog::getSaveFileName(
        QApplication::activeWindow(), title, QString(), filter, nullptr,
        QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    if (f.isEmpty()) return std::nullopt;
    return f;
}

} // namespace platform
