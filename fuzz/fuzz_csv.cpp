// The guest CSV rules on any file: refusing what is not text, guessing the
// encoding, decoding into lines, splitting fields, the qualifier and the cut
// of every value into its column.
#include "base/TextRules.h"
#include "fuzz/FuzzEnv.h"
#include "import/CsvRules.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 5)
        return 0;
    // The first bytes choose the mapping and the qualifier, the rest is the file.
    csv::Mapping m;
    m.kata1 = data[0] % 6;
    m.kata2 = data[1] % 6;
    m.name = data[2] % 6;
    m.keisho = data[3] % 6;
    m.qualifier = QString(QChar(data[4] < 0x80 ? data[4] : u'"'));
    const QByteArrayView bytes(reinterpret_cast<const char *>(data + 5), qsizetype(size - 5));

    // The refusal of non-text files, then the encoding guess and its decoders
    // (Shift_JIS, UTF-8 with or without its mark, UTF-16 both ways).
    (void)csv::notCsvReason(bytes);
    const csv::Text text = csv::decode(bytes);
    FUZZ_CHECK(!csv::encodingName(text.encoding).isEmpty());
    const QString refusal = csv::linesRefusal(text, (data[0] & 0x80) != 0);
    FUZZ_CHECK(refusal.isEmpty()
               == (!text.lines.isEmpty() && !text::isBlank(text.lines.first())
                   && !((data[0] & 0x80) != 0 && text.lines.size() == 1)));
    for (int n : text.damagedLineNos)
        FUZZ_CHECK(n >= 1 && n <= text.lines.size());
    for (const QString &line : text.lines) {
        FUZZ_CHECK(!line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')));
        const QStringList fields = csv::splitFields(line);
        if (const std::optional<csv::Mapping> named = csv::mappingFromHeader(fields)) {
            for (int k : {named->kata1, named->kata2, named->name, named->keisho})
                FUZZ_CHECK(k >= 0 && k <= fields.size());
        }
        if (text::isBlank(line))
            FUZZ_CHECK(fields.isEmpty());
        const rec::Attendee a = csv::attendeeFromFields(fields, m);
        for (const QString *v : {&a.kata1, &a.kata2, &a.name})
            FUZZ_CHECK(!v->isEmpty() && text::sjisLength(*v) <= csv::TextBytes);
        FUZZ_CHECK(!a.keisho.isEmpty() && text::sjisLength(a.keisho) <= csv::KeishoBytes);
        for (int k = 0; k <= fields.size() + 1; ++k) {
            const QString v = csv::columnValue(fields, k, m.qualifier, csv::TextBytes);
            FUZZ_CHECK(!v.isEmpty() && text::sjisLength(v) <= csv::TextBytes);
        }
    }
    return 0;
}
