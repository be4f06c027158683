// Fuzzes the player's tag reading, whose text becomes the answer buttons' captions, on arbitrary
// bytes as a song file. The file is refused as a whole, or both texts come back well-formed (no
// surrogate without its partner), become valid UTF-8 and back unchanged, and stay within the
// length the captions take.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include <QByteArray>
#include <QString>
#include <QStringView>

#include "player/decode/ClipTags.h"
#include "tests/fuzz/MemoryFile.h"

namespace {

void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

void checkText(const QString& text) {
    require(QStringView(text).isValidUtf16(), "tag text is well-formed");
    const QByteArray utf8 = text.toUtf8();
    require(utf8.isValidUtf8() && QString::fromUtf8(utf8) == text,
            "tag text becomes valid UTF-8 and back unchanged");
    require(text.size() <= ClipTags::kMaxTextLength, "tag text within the caption's length");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const MemoryFile memory;
    memory.assign(std::string_view(reinterpret_cast<const char*>(data), size));
    ClipTags tags;
    try {
        tags = ClipTags::read(memory.path());
    } catch (const std::runtime_error&) {
        return 0;  // the tag step's failure, which the captions report
    }
    checkText(tags.author);
    checkText(tags.title);
    return 0;
}
