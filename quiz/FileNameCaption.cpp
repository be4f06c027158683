#include "FileNameCaption.h"

#include "DirectionControls.h"

#include "index/ReadableName.h"

namespace {

constexpr char kSeparator = '/';
constexpr int kCutCharacters = 4;

}  // namespace

std::optional<QString> fileNameCaption(const std::string& path) {
    const std::size_t separator = path.rfind(kSeparator);
    if (separator == std::string::npos) {
        return std::nullopt;
    }
    // A line without a file name (a folder's path, cut while the listing wrote it) shows what it
    // holds, never a blank button.
    if (separator + 1 == path.size()) {
        return withDirectionControlsShown(QString::fromStdString(readableName(path)));
    }
    // A path taken byte for byte from a disk with names in another encoding is shown readable.
    const QString name =
        QString::fromStdString(readableName(std::string_view(path).substr(separator + 1)));
    QString caption = name;
    // Characters, not UTF-16 units: a character outside the basic plane goes as a whole.
    for (int cut = 0; cut < kCutCharacters && !caption.isEmpty(); ++cut) {
        const qsizetype last = caption.size() - 1;
        const bool pair =
            last > 0 && caption.at(last).isLowSurrogate() && caption.at(last - 1).isHighSurrogate();
        caption.chop(pair ? 2 : 1);
    }
    // A name of four characters or fewer (".mp3" alone) is shown whole.
    return withDirectionControlsShown(caption.isEmpty() ? name : caption);
}
