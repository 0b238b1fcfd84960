#pragma once
// What every fuzz target shares: a Qt application object (timers and file
// names need one), quiet debug output, and dialogs that say Yes to every
// question and choose files in a scratch folder, so that every path behind a
// confirmation is reached.
#include "platform/Dialogs.h"

#include <QString>
#include <cstddef>
#include <cstdint>

namespace fuzzsupport {

// Creates the application object, silences debug output and installs the
// answering dialogs. Call from LLVMFuzzerInitialize.
void init(int* argc, char*** argv);

// A folder of this process that lives until exit.
QString scratchDir();

// Writes bytes to a file in the scratch folder and returns its path.
QString writeScratchFile(const QString& name, const char* data, std::size_t size);

// Answers Yes to every confirmation; offers the path set by setNextFile for
// every file choice (nothing when it is empty); ignores messages.
class YesDialogs : public platform::Dialogs {
public:
    bool confirm(const QString&, const QString&) override { return true; }
    void message(const QString&) override {}
    void notice(const QString&, const QString&) override {}
    std::optional<QString> openFile(const QString&, const QString&) override { return file(); }
    std::optional<QString> saveFile(const QString&, const QString&) override { return file(); }
    void setNextFile(const QString& path) { next_ = path; }

private:
    std::optional<QString> file() const {
        if (next_.isEmpty()) return std::nullopt;
        return next_;
    }
    QString next_;
};

YesDialogs& dialogs();

// Aborts with a message: a broken property, reported as a crash.
[[noreturn]] void fail(const char* what);

} // namespace fuzzsupport
