// The printer settings reader on any file content: it loads settings that
// give a usable page, or says why not and changes nothing.
#include "fuzz/FuzzEnv.h"
#include "print/TplPrev.h"
#include "print/TplSetPrinter.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzzApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TplSetPrinter printer;
    const DeviceValues before = printer.deviceValues();
    QString why;
    switch (printer.loadSettingsData(bytes, &why)) {
    case TplSetPrinter::Load::Loaded: {
        FUZZ_CHECK(why.isEmpty());
        const PageFrame f = computePageFrame(printer);
        FUZZ_CHECK(f.valid());
        FUZZ_CHECK(f.PrintW <= f.PaperW && f.PrintR <= f.PaperW);
        break;
    }
    case TplSetPrinter::Load::Unusable:
        FUZZ_CHECK(!why.isEmpty());
        FUZZ_CHECK(printer.deviceValues() == before);
        break;
    case TplSetPrinter::Load::Missing:
        FUZZ_CHECK(false);
    }
    return 0;
}
