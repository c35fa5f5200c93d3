// The picture loader's other formats (BMP, ICO, PNG, GIF through Qt's
// readers), its refusal of every other kind and its choice of decoder: the
// first byte picks the name the picture is loaded under, the rest is the file.
#include "fuzz/FuzzEnv.h"
#include "print/Picture.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const char *const names[] = {"f.bmp", "f.png", "f.gif", "f.ico", "f.jpg", "f.jpeg", "f"};
    const QString name = QString::fromLatin1(names[data[0] % (sizeof names / sizeof names[0])]);
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    constexpr qint64 limit = 4'000'000;
    try {
        const QImage image = picture::decode(bytes, name, limit);
        FUZZ_CHECK(!image.isNull());
        FUZZ_CHECK(qint64(image.width()) * image.height() <= limit);
    } catch (const PictureError &e) {
        FUZZ_CHECK(e.message().contains(name));
    }
    return 0;
}
