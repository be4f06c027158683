/*
 * Rewrites a failure text part by part: a pattern cuts it into one part per sound output, and each
 * part's library words are looked up in a fixed table. A hit gives the table's sentence, a miss
 * keeps the part's own lead. Text that the pattern does not cover from start to end comes back
 * unchanged.
 */
#include "SoundOutputReason.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

struct KnownCase {
    const char* library;
    const char* words;
    const char* german;
};

// The libraries' texts as libpulse (pa_strerror) and SDL give them.
constexpr KnownCase kKnownCases[] = {
    {"PulseAudio", "Connection refused", "Es läuft kein Tonserver (PulseAudio oder PipeWire)."},
    {"PulseAudio", "Invalid server", "Es läuft kein Tonserver (PulseAudio oder PipeWire)."},
    {"PulseAudio", "Timeout", "Der Tonserver antwortet nicht."},
    {"PulseAudio", "Access denied", "Der Tonserver lässt das Spiel nicht zu."},
    {"PulseAudio", "Connection terminated", "Der Tonserver hat die Verbindung beendet."},
    {"SDL", "Device or resource busy",
     "Die Soundkarte wird gerade von einem anderen Programm benutzt."},
    {"SDL", "Permission denied", "Das Spiel darf die Soundkarte nicht benutzen."},
    {"SDL", "No such file or directory", "Es ist keine Soundkarte da, die das Spiel öffnen kann."},
    {"SDL", "No such device", "Es ist keine Soundkarte da, die das Spiel öffnen kann."},
    {"SDL", "No available audio device", "Es ist keine Soundkarte da, die das Spiel öffnen kann."},
    {"SDL", "not available", "Die gewählte Art der Tonausgabe gibt es hier nicht."},
};

// The first row that fits wins, so order matters when words hold two fragments. The match is
// case-sensitive and may lie anywhere in words; the result points into the static table.
const KnownCase* knownCase(const QString& library, const QString& words) {
    for (const KnownCase& known : kKnownCases) {
        if (library == QLatin1String(known.library) && words.contains(QLatin1String(known.words))) {
            return &known;
        }
    }
    return nullptr;
}

}  // namespace

QString soundOutputReason(const QString& reason) {
    // Each output's part: its German lead, then the library's words in brackets at its end.
    static const QRegularExpression kPart(
        QStringLiteral(R"(\s*(.*?)\s*\((PulseAudio|SDL): (.*?)\)\s*(?:;|$))"));
    QStringList sentences;
    QStringList libraryWords;
    // End of the previous part. globalMatch skips text it cannot match, so a part starting later
    // than this reveals a gap.
    qsizetype end = 0;
    for (auto match = kPart.globalMatch(reason); match.hasNext();) {
        const QRegularExpressionMatch part = match.next();
        if (part.capturedStart() != end) {
            return reason;  // not the outputs' own form: shown as it stands
        }
        end = part.capturedEnd();
        const QString library = part.captured(2);
        const QString words = part.captured(3);
        const KnownCase* known = knownCase(library, words);
        QString sentence = known != nullptr ? QString::fromUtf8(known->german) : part.captured(1);
        if (known == nullptr && !sentence.isEmpty() && !sentence.endsWith(QLatin1Char('.'))) {
            sentence += QLatin1Char('.');
        }
        // Different words can share a sentence: SDL's "No such device" and "No such file or
        // directory" show it once, while both stay in the bracketed list.
        if (!sentences.contains(sentence) && !sentence.isEmpty()) {
            sentences << sentence;
        }
        libraryWords << library + QStringLiteral(": ") + words;
    }
    // Catches an empty reason, one without parts, and text left over after the last part.
    if (libraryWords.isEmpty() || end != reason.size()) {
        return reason;
    }
    return sentences.join(QLatin1Char(' ')) + QStringLiteral("\r\n\r\n(") +
           libraryWords.join(QStringLiteral("; ")) + QLatin1Char(')');
}
