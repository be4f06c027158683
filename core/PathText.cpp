/*
 * Makes a path absolute and tidies it as text, so links stay unresolved and the file need not
 * exist.
 */
#include "core/PathText.h"

#include <system_error>

#include <QByteArray>
#include <QFile>

QString fullPathText(const std::filesystem::path& file) {
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(file, error);
    return QFile::decodeName(
        QByteArray::fromStdString((error ? file : full).lexically_normal().string()));
}
