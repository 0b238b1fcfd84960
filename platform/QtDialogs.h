#pragma once
#include "platform/Dialogs.h"

namespace platform {

// Message boxes and file choosers of Qt Widgets.
class QtDialogs : public Dialogs {
public:
    bool confirm(const QString& caption, const QString& text) override;
    void message(const QString& text) override;
    void notice(const QString& caption, const QString& text) override;
    std::optional<QString> openFile(const QString& title, const QString& filter) override;
    std::optional<QString> saveFile(const QString& title, const QString& filter) override;
};

} // namespace platform
