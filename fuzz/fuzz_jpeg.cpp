// Our JPEG decoder (libjpeg with our error and size handling) on any bytes:
// it returns a picture of the size the header gives or throws PictureError.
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
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // A lower pixel limit than the program's keeps each run fast; the checks
    // are the same.
    constexpr qint64 limit = 4'000'000;
    try {
        const QImage image = picture::decodeJpeg(bytes, QStringLiteral("fuzz.jpg"), limit);
        FUZZ_CHECK(!image.isNull());
        FUZZ_CHECK(qint64(image.width()) * image.height() <= limit);
        FUZZ_CHECK(image.format() == QImage::Format_RGB32);
    } catch (const PictureError &e) {
        FUZZ_CHECK(e.message().contains(QStringLiteral("fuzz.jpg")));
    }
    return 0;
}
