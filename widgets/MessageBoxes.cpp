#include "MessageBoxes.h"

#include <QMessageBox>
#include <QPushButton>

#include "widgets/CentredPlacement.h"
#include "widgets/Pictures.h"
#include "widgets/WindowManagerHints.h"

MsgAnswer QtMessageBoxes::show(QWidget* owner, BoxStyle style, const QString& title,
                               const QString& text) {
    QMessageBox box(owner);
    CentredPlacement::install(box);
    WindowManagerHints::installOffTaskbar(box);
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText);
    // The game's texts break lines with CR LF or a lone CR; a plain-text box breaks at LF.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(shown);
    // The icon is drawn for the pixel ratio of the screen the box opens on (that of its owner).
    const auto setIcon = [&box](Pictures::BoxIcon icon) {
        box.setIconPixmap(Pictures::boxIcon(icon, box.devicePixelRatio()));
    };
    switch (style) {
        case BoxStyle::StopRetryCancel:
            setIcon(Pictures::BoxIcon::Stop);
            box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
            box.setDefaultButton(QMessageBox::Retry);
            box.setEscapeButton(QMessageBox::Cancel);
            // The game's own words, not whatever the toolkit's catalogue holds.
            box.button(QMessageBox::Retry)->setText(QStringLiteral("Wiederholen"));
            box.button(QMessageBox::Cancel)->setText(QStringLiteral("Abbrechen"));
            break;
        case BoxStyle::Stop:
            setIcon(Pictures::BoxIcon::Stop);
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case BoxStyle::Warning:
            setIcon(Pictures::BoxIcon::Warning);
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case BoxStyle::Information:
            setIcon(Pictures::BoxIcon::Information);
            box.setStandardButtons(QMessageBox::Ok);
            break;
    }
    switch (box.exec()) {
        case QMessageBox::Retry:
            return MsgAnswer::Retry;
        case QMessageBox::Cancel:
            return MsgAnswer::Cancel;
        default:
            return MsgAnswer::Ok;
    }
}
