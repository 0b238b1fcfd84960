#pragma once
// Modal interactions with the user: Yes/No confirmations, plain messages and
// file choices. Program code calls platform::dialogs(); the application
// installs the Qt implementation, tests install ScriptedDialogs.
#include <QString>
#include <QStringList>
#include <deque>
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
    // A message box with its own caption and an OK button.
    virtual void notice(const QString& caption, const QString& text) = 0;
    // File choosers; nullopt when cancelled. filter is Qt's "Desc (*.ext)".
    virtual std::optional<QString> openFile(const QString& title, const QString& filter) = 0;
    virtual std::optional<QString> saveFile(const QString& title, const QString& filter) = 0;
};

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
class ScriptedDialogs : public Dialogs {
public:
    void queueConfirm(bool yes);
    void queueFile(std::optional<QString> path);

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
    mutable std::mutex mutex_;
    std::deque<bool> confirms_;
    std::deque<std::pair<bool, QString>> files_; // (chosen, path)
    QStringList log_;
    QStringList messages_;
};

} // namespace platform
