/*
 * Converts a chosen binary file into C byte-array source text and writes it to the program folder.
 * dspSendClick calls exportSourceArray. That asks platform::dialogs() for the input, reads the
 * file whole, builds the text with sourceArrayText and writes it to the path from sourceArrayPath.
 * The returned path, or "0", together with the error string decides what the click shows.
 */
#include "app/SourceExport.h"

#include "platform/Dialogs.h"
#include "platform/FileIO.h"

#include <QDir>
#include <QFile>

QByteArray sourceArrayText(const QByteArray& data, const QString& arrayName) {
    static const char digits[] = "0123456789ABCDEF";
    QByteArray out;
    // Five characters per byte ("0x", two digits, a comma), one CR per 16 bytes, and room for the
    // head and tail.
    out.reserve(32 + data.size() * 5 + data.size() / 16 + 8);
    out += "const char " + arrayName.toLatin1() + "[]={\r\n";
    for (qsizetype i = 0; i < data.size(); ++i) {
        // A lone CR starts each group of 16: for 20 bytes the CRs come before entries 0 and 16,
        // and the last entry keeps its comma.
        if (i % 16 == 0) out += '\r';
        const auto b = static_cast<unsigned char>(data[i]);
        out += "0x";
        out += digits[b >> 4];
        out += digits[b & 0x0F];
        out += ',';
    }
    out += "\r\n};";
    out += "\r\n";
    return out;
}

QString sourceArrayPath(const QString& programDir, int index) {
    return QDir(programDir)
        .filePath(QStringLiteral("f") + QString::fromLatin1(firmwareArrayNames.at(index)) +
                  QStringLiteral(".cpp"));
}

QString exportSourceArray(int index, const QString& programDir, QString* error) {
    const QString none = QStringLiteral("0");
    // An out-of-range index returns "0" before any dialog opens and leaves *error untouched, just
    // like a cancel.
    if (index < 0 || index >= int(firmwareArrayNames.size())) return none;
    const auto chosen = platform::dialogs().openFile(QStringLiteral("Open"),
                                                     QStringLiteral("(bin) (*.bin);;(sg) (*.sg)"));
    if (!chosen) return none;
    const QString input = chosen->trimmed();
    if (input.isEmpty()) return none;

    QFile in(input);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("Cannot read %1: %2").arg(input, in.errorString());
        return none;
    }
    const QByteArray data = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        if (error) *error = QStringLiteral("Cannot read %1: %2").arg(input, in.errorString());
        return none;
    }

    // Written under a temporary name and renamed, so a failed export never
    // leaves a cut-off source file in place of a good one.
    const QString outPath = sourceArrayPath(programDir, index);
    const QByteArray text =
        sourceArrayText(data, QString::fromLatin1(firmwareArrayNames.at(index)));
    QString reason;
    if (!platform::writeWholeFile(outPath, text, &reason)) {
        if (error) *error = QStringLiteral("Cannot write %1: %2").arg(outPath, reason);
        return none;
    }
    return input;
}

void dspSendClick(int selectedIndex, const QString& programDir, QStringList& edInput) {
    if (selectedIndex < 0) return;
    QString error;
    const QString s = exportSourceArray(selectedIndex, programDir, &error);
    // Cleared on every path, so it holds a path only after a success.
    edInput.clear();
    if (!error.isEmpty()) {
        platform::dialogs().message(error);
        return;
    }
    // A cancel returns "0" with no error, so nothing is shown.
    if (s != QLatin1String("0")) {
        edInput << s;
        platform::dialogs().message(QStringLiteral("Sucess export files"));
    }
}
