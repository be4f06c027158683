#include "FileNameCaption.h"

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
    // A path taken byte for byte from a disk with names in another encoding is shown readable.
    QString caption =
        QString::fromStdString(readableName(std::string_view(path).substr(separator + 1)));
    // Characters, not UTF-16 units: a character outside the basic plane goes as a whole.
    for (int cut = 0; cut < kCutCharacters && !caption.isEmpty(); ++cut) {
        const qsizetype last = caption.size() - 1;
        const bool pair =
            last > 0 && caption.at(last).isLowSurrogate() && caption.at(last - 1).isHighSurrogate();
        caption.chop(pair ? 2 : 1);
    }
    return caption;
}
