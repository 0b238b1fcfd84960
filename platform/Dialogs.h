#pragma once
// Modal interactions with the user: Yes/No confirmations, plain messages and
// file choices. Program code calls platform::dialogs(); the application
// installs the Qt implementation, tests install ScriptedDialogs.
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace platform {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A Yes/No box with a caption; true only for Yes.
    virtual bool confirm(const QString& caption, const QString& text) = 0;
    // A plain message box with one text and an OK button.
    virtual void message(const QString& text) = 0;
    // A message box with its own caption and an OK button. It does not block
    // the program: the call returns while the box is still open.
    virtual void notice(const QString& caption, const QString& text) = 0;
    // File choosers; nullopt when cancelled. filter is Qt's "Desc (*.ext)".
    virtual std::optional<QString> openFile(const QString& title, const QString& filter) = 0;
    virtual std::optional<QString> saveFile(const QString& title, const QString& filter) = 0;
};

// The program's application title: the caption of plain message boxes. Kept
// here rather than as Qt's application display name, which Qt would append to
// every window title.
void setApplicationTitle(const QString& title);
QString applicationTitle();

// The installed implementation (a scripted one that answers No / cancel when
// nothing has been installed, so nothing ever blocks unexpectedly).
Dialogs& dialogs();
// Installs an implementation and returns the previous one.
std::unique_ptr<Dialogs> setDialogs(std::unique_ptr<Dialogs> d);

class ScriptedDialogs;
// Installs a fresh ScriptedDialogs and returns it; it stays installed until
// the next setDialogs().
ScriptedDialogs& installScriptedDialogs();

// Answers from queues and records every call, for tests.
//
// A real modal box runs a nested event loop while it is open: timers fire,
// bytes arrive, links drop and windows close underneath the code that opened
// it. setNestedLoop() makes every scripted box do the same, so tests can show
// that callers survive whatever happens meanwhile.
class ScriptedDialogs : public Dialogs {
public:
    // Called inside the nested loop of each box, once the loop runs, with the
    // box's log entry; it may do anything a user or the mixer could do then.
    using WhileOpen = std::function<void(const QString& entry)>;

    void queueConfirm(bool yes);
    void queueFile(std::optional<QString> path);
    // From now on each box keeps a nested event loop running for ms
    // milliseconds before it answers (ms < 0: answer at once, the default).
    void setNestedLoop(int ms, WhileOpen whileOpen = {});

    bool confirm(const QString& caption, const QString& text) override;
    void message(const QString& text) override;
    void notice(const QString& caption, const QString& text) override;
    std::optional<QString> openFile(const QString& title, const QString& filter) override;
    std::optional<QString> saveFile(const QString& title, const QString& filter) override;

    // Every interaction in order: "confirm:<caption>|<text>", "message:<text>",
    // "notice:<caption>|<text>",
    // "open:<title>", "save:<title>".
    QStringList log() const;
    QStringList messages() const;
    void clear();

private:
    std::optional<QString> nextFile();
    // Logs the entry, then runs the nested loop (outside the lock: the
    // loop may open further boxes).
    void open(const QString& entry, bool isMessage, const QString& text);
    mutable std::mutex mutex_;
    int nestedMs_ = -1;
    WhileOpen whileOpen_;
    std::deque<bool> confirms_;
    std::deque<std::pair<bool, QString>> files_; // (chosen, path)
    QStringList log_;
    QStringList messages_;
};

} // namespace platform
