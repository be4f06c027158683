/*
 * Builds a new QMessageBox for each call, sets its icon and buttons by style, blocks in exec()
 * until it is closed and translates the button into a MsgAnswer.
 */
#include "MessageBoxes.h"

#include <QMessageBox>
#include <QPushButton>

MsgAnswer QtMessageBoxes::show(QWidget* owner, BoxStyle style, const QString& title,
                               const QString& text) {
    QMessageBox box(owner);
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText);
    // The game's texts break lines with CR LF or a lone CR; a plain-text box breaks at LF.
    QString shown = text;
    // The pair has to go first: if lone CRs were replaced before it, "a\r\nb" would become
    // "a\n\nb" and show an empty line.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(shown);
    switch (style) {
        case BoxStyle::StopRetryCancel:
            box.setIcon(QMessageBox::Critical);
            box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
            box.setDefaultButton(QMessageBox::Retry);
            // Escape and the box's close button then count as Cancel. The captions are set after
            // setStandardButtons because button() returns null for a button not yet added.
            box.setEscapeButton(QMessageBox::Cancel);
            // The game's own words, not whatever the toolkit's catalogue holds.
            box.button(QMessageBox::Retry)->setText(QStringLiteral("Wiederholen"));
            box.button(QMessageBox::Cancel)->setText(QStringLiteral("Abbrechen"));
            break;
        case BoxStyle::Stop:
            box.setIcon(QMessageBox::Critical);
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case BoxStyle::Warning:
            box.setIcon(QMessageBox::Warning);
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case BoxStyle::Information:
            box.setIcon(QMessageBox::Information);
            box.setStandardButtons(QMessageBox::Ok);
            break;
    }
    switch (box.exec()) {
        case QMessageBox::Retry:
            return MsgAnswer::Retry;
        case QMessageBox::Cancel:
            return MsgAnswer::Cancel;
        // The styles with a single OK button end here, also when closed by Escape.
        default:
            return MsgAnswer::Ok;
    }
}
