/*
 * Keeps the process-wide Dialogs implementation and the application title, each behind its own
 * mutex, and implements ScriptedDialogs. Each scripted box first appends its log entry, optionally
 * runs a nested event loop, then answers from the confirm or file queue. When nothing has been
 * installed, or setDialogs is given null, a fresh ScriptedDialogs with empty queues takes the
 * place, so confirm answers false and file choosers give nullopt.
 */
#include "platform/Dialogs.h"

#include <QEventLoop>
#include <QTimer>

namespace platform {
namespace {
std::mutex installMutex;
std::unique_ptr<Dialogs>& installed() {
    // Created on first use, so the default exists before anything is installed.
    static std::unique_ptr<Dialogs> d = std::make_unique<ScriptedDialogs>();
    return d;
}
} // namespace

namespace {
std::mutex titleMutex;
QString& titleStore() {
    static QString title;
    return title;
}
} // namespace

void setApplicationTitle(const QString& title) {
    std::lock_guard lock(titleMutex);
    titleStore() = title;
}

QString applicationTitle() {
    std::lock_guard lock(titleMutex);
    return titleStore();
}

Dialogs& dialogs() {
    std::lock_guard lock(installMutex);
    // The reference outlives the lock: it stays valid until a setDialogs call replaces this object
    // and the caller drops what it returned.
    return *installed();
}

std::unique_ptr<Dialogs> setDialogs(std::unique_ptr<Dialogs> d) {
    std::lock_guard lock(installMutex);
    if (!d) d = std::make_unique<ScriptedDialogs>();
    installed().swap(d);
    return d;
}

ScriptedDialogs& installScriptedDialogs() {
    auto d = std::make_unique<ScriptedDialogs>();
    // Taken before the move; the object stays at the same address, now owned by the installed
    // pointer.
    ScriptedDialogs& installedDialogs = *d;
    setDialogs(std::move(d));
    return installedDialogs;
}

void ScriptedDialogs::queueConfirm(bool yes) {
    std::lock_guard lock(mutex_);
    confirms_.push_back(yes);
}

void ScriptedDialogs::queueFile(std::optional<QString> path) {
    std::lock_guard lock(mutex_);
    // A nullopt path is queued as (false, empty), so its turn answers as a cancel.
    files_.push_back({path.has_value(), path.value_or(QString())});
}

void ScriptedDialogs::setNestedLoop(int ms, WhileOpen whileOpen) {
    std::lock_guard lock(mutex_);
    nestedMs_ = ms;
    whileOpen_ = std::move(whileOpen);
}

void ScriptedDialogs::open(const QString& entry, bool isMessage, const QString& text) {
    int ms = -1;
    WhileOpen whileOpen;
    {
        std::lock_guard lock(mutex_);
        log_ << entry;
        if (isMessage) messages_ << text;
        ms = nestedMs_;
        // Local copies, so setNestedLoop or clear called from inside the loop does not change the
        // loop already being run.
        whileOpen = whileOpen_;
    }
    if (ms < 0) return;
    QEventLoop loop;
    // With &loop as context the timer dies with the loop, so the reference to the local whileOpen
    // is never used after exec returns.
    if (whileOpen) QTimer::singleShot(0, &loop, [&whileOpen, entry] { whileOpen(entry); });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool ScriptedDialogs::confirm(const QString& caption, const QString& text) {
    open(QStringLiteral("confirm:%1|%2").arg(caption, text), false, {});
    std::lock_guard lock(mutex_);
    // An empty queue answers No, as the uninstalled default does.
    if (confirms_.empty()) return false;
    bool yes = confirms_.front();
    confirms_.pop_front();
    return yes;
}

void ScriptedDialogs::message(const QString& text) {
    open(QStringLiteral("message:") + text, true, text);
}

void ScriptedDialogs::notice(const QString& caption, const QString& text) {
    open(QStringLiteral("notice:%1|%2").arg(caption, text), true, text);
}

std::optional<QString> ScriptedDialogs::openFile(const QString& title, const QString&) {
    open(QStringLiteral("open:") + title, false, {});
    std::lock_guard lock(mutex_);
    return nextFile();
}

std::optional<QString> ScriptedDialogs::saveFile(const QString& title, const QString&) {
    open(QStringLiteral("save:") + title, false, {});
    std::lock_guard lock(mutex_);
    return nextFile();
}

// Called with mutex_ already held by openFile or saveFile; each call uses up one queued answer.
std::optional<QString> ScriptedDialogs::nextFile() {
    if (files_.empty()) return std::nullopt;
    const bool chosen = files_.front().first;
    const QString path = files_.front().second;
    files_.pop_front();
    if (!chosen) return std::nullopt;
    return path;
}

QStringList ScriptedDialogs::log() const {
    std::lock_guard lock(mutex_);
    return log_;
}

QStringList ScriptedDialogs::messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

void ScriptedDialogs::clear() {
    std::lock_guard lock(mutex_);
    confirms_.clear();
    files_.clear();
    log_.clear();
    messages_.clear();
    // Boxes answer at once again, and no callback is kept.
    nestedMs_ = -1;
    whileOpen_ = {};
}

} // namespace platform
