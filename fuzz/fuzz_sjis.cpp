// The Shift_JIS length and cut rules and the blank rules on any UTF-16 text
// (lone surrogates included) and any byte limit.
#include "base/TextRules.h"
#include "fuzz/FuzzEnv.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const int maxBytes = int(int8_t(data[0])); // -128..127, negative limits too
    QString s(qsizetype((size - 1) / 2), Qt::Uninitialized);
    std::memcpy(s.data(), data + 1, size_t(s.size()) * 2);

    const int length = text::sjisLength(s);
    FUZZ_CHECK(length >= s.size()); // one byte or more for every code unit
    const QString cut = text::sjisCut(s, maxBytes);
    FUZZ_CHECK(s.startsWith(cut));
    FUZZ_CHECK(text::sjisLength(cut) <= std::max(0, maxBytes));
    // Longest: the next character would not have fitted.
    if (cut.size() < s.size()) {
        const qsizetype next =
            cut.size()
            + (s.at(cut.size()).isHighSurrogate() && cut.size() + 1 < s.size() && s.at(cut.size() + 1).isLowSurrogate()
                   ? 2
                   : 1);
        FUZZ_CHECK(text::sjisLength(s.left(next)) > maxBytes);
    }
    // Never a pair split in two.
    if (!cut.isEmpty() && cut.back().isHighSurrogate() && cut.size() < s.size())
        FUZZ_CHECK(!s.at(cut.size()).isLowSurrogate());
    if (maxBytes >= length)
        FUZZ_CHECK(cut == s);

    const QString trimmed = text::trim(s);
    FUZZ_CHECK(text::trimLeft(text::trimRight(s)) == trimmed);
    FUZZ_CHECK(text::isBlank(s) == trimmed.isEmpty());
    const QString drawn = text::withoutControls(s);
    FUZZ_CHECK(drawn.size() <= s.size());
    for (QChar c : drawn)
        FUZZ_CHECK(c.unicode() >= 0x20);
    return 0;
}
