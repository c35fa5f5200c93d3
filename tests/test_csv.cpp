// The guest CSV rules: lines, fields, encodings, the qualifier and the cuts.
#include "CsvRules.h"
#include "TestEnv.h"

#include <QStringEncoder>

namespace {

// Shift_JIS bytes of a text written readably in the source.
QByteArray sjis(const QString &s)
{
    QStringEncoder e("windows-31j");
    QByteArray b = e.encode(s);
    EXPECT_FALSE(e.hasError()) << s.toStdString();
    return b;
}

QByteArray raw(const char *s, qsizetype n) { return QByteArray(s, n); }
#define RAW(s) raw(s, sizeof(s) - 1)

const QByteArray Bom = RAW("\xEF\xBB\xBF");
const QString R(QChar(0xFFFD));

} // namespace

TEST(CsvRules, LinesEndAtCrLfLfOrCr)
{
    struct Case {
        QByteArray in;
        QStringList lines;
    } cases[] = {
        {RAW("a\r\nb\nc\rd"), {"a", "b", "c", "d"}},
        {RAW("a\n"), {"a"}},              // a break at the end adds no line
        {RAW("a\r\n\r\n"), {"a", ""}},    // but a blank line before it counts
        {RAW("a\r\r\nb"), {"a", "", "b"}},
        {RAW("\n\r"), {"", ""}},          // LF then a lone CR: two blank lines
        {RAW(""), {}},
        {RAW("\r\n"), {""}},
        {Bom, {}},                        // a byte-order mark alone is no line
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in.toHex().toStdString());
        EXPECT_EQ(csv::decode(c.in).lines, c.lines);
    }
}

TEST(CsvRules, FieldsOfALine)
{
    struct Case {
        QByteArray in;
        QStringList fields;
    } cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {" \t a ,  b ,c  ", {"a", "b", "c"}},          // blanks around separators dropped
        {"a b,c", {"a", "b", "c"}},                    // a space separates like a comma
        {"a,,b", {"a", "", "b"}},                      // two commas enclose an empty field
        {",a", {"", "a"}},
        {"a,", {"a", ""}},                             // a comma ending the line adds one
        {"a, ", {"a"}},                                // ...only when it is the last character
        {",", {"", ""}},
        {"", {}},                                      // a blank line has no fields
        {" \t ", {}},
        {"a\tb\x01" "c", {"a", "b", "c"}},             // control characters separate too
        {"\"a b, c\",d", {"a b, c", "d"}},             // quoted: commas and spaces are text
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},        // doubled quotes stand for one
        {"\"\"", {""}},
        {"\"\"\"\"", {"\""}},
        {"\"ab\"cd,e", {"ab", "cd", "e"}},             // text after a closing quote is a new field
        {"\"ab\" , \"c\"", {"ab", "c"}},
        {"\"open, rest \"\"x", {"open, rest \"x"}},    // no closing quote: the rest of the line
        {"a\"b", {"a\"b"}},                            // a quote inside an unquoted field is text
        {sjis("山田　太郎,様"), {"山田　太郎", "様"}}, // the full-width space is text
        {sjis("ソ表,能"), {"ソ表", "能"}},             // a 0x5C trail byte stays inside its character
        {sjis("髙橋 﨑,①"), {"髙橋", "﨑", "①"}},      // NEC and IBM extensions
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in.toHex().toStdString());
        const csv::Text t = csv::decode(c.in);
        ASSERT_LE(t.lines.size(), 1);
        EXPECT_EQ(csv::splitFields(t.lines.value(0)), c.fields);
        EXPECT_TRUE(t.damagedLineNos.isEmpty());
    }
}

TEST(CsvRules, EncodingsAndInvalidBytes)
{
    struct Case {
        const char *what;
        QByteArray in;
        QStringList lines;
        QList<int> damaged;
        bool utf8;
    } cases[] = {
        {"Shift_JIS", sjis("新郎友人,山田 太郎,ｶﾅ,～\r\n"), {"新郎友人,山田 太郎,ｶﾅ,～"}, {}, false},
        {"UTF-8 with BOM", Bom + QString("新郎友人,𠮷田,様\r\nb").toUtf8(), {"新郎友人,𠮷田,様", "b"}, {}, true},
        {"UTF-8 holding a real U+FFFD", Bom + QString(R + "x").toUtf8(), {R + "x"}, {}, true},
        {"lone bytes", RAW("ok\n\x80x\nfine\n\xA0\xFD\xFE\xFF"), {"ok", R + "x", "fine", R + R + R + R}, {2, 4}, false},
        {"cut-off lead byte at the end", RAW("a\x82\r\nb\x82"), {"a" + R, "b" + R}, {1, 2}, false},
        {"broken pair keeps its ASCII", RAW("\x81,b"), {R + ",b"}, {1}, false},
        {"unassigned pair", RAW("\x85\x40z"), {R + "z"}, {1}, false},
        {"control bytes map to themselves", RAW("\x1A\x1C\x7F"), {"\x1A\x1C\x7F"}, {}, false},
        {"invalid UTF-8", Bom + RAW("a\xFF\n\xE3\x81"), {"a" + R, R + R}, {1, 2}, true}, // one per byte
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const csv::Text t = csv::decode(c.in);
        EXPECT_EQ(t.lines, c.lines);
        EXPECT_EQ(t.damagedLineNos, c.damaged);
        EXPECT_EQ(t.utf8, c.utf8);
    }
    // A broken pair's comma still separates.
    EXPECT_EQ(csv::splitFields(csv::decode(RAW("\x81,b")).lines.value(0)), QStringList({R, "b"}));
}

TEST(CsvRules, QualifierCutAndBlank)
{
    const QString a15 = QString(15, QChar(u'あ'));
    const QString x31 = QString(31, QChar(u'x'));
    struct Case {
        QString field;
        QString qualifier;
        int max;
        QString stored;
    } cases[] = {
        {"'abc'", "'", 30, "abc"},
        {"'abc", "'", 30, "abc"},                      // only at the start
        {"abc'", "'", 30, "abc"},                      // only at the end
        {"''x''", "'", 30, "'x'"},                     // one character each side
        {"'", "'", 30, " "},                           // the end goes first, then nothing is left
        {"'abc'", "  '  ", 30, "abc"},                 // the box is trimmed
        {"'abc'", "''", 30, "'abc'"},                  // two characters never match
        {"'abc'", "", 30, "'abc'"},
        {"a\"", "\"", 30, "a"},                        // a quote that survived the field rules
        {"＂あ＂", "＂", 30, "あ"},                    // a full-width character is one character
        {x31, "", 30, x31.left(30)},
        {"'" + x31.left(30) + "'", "'", 30, x31.left(30)}, // stripped before the cut
        {a15, "", 30, a15},                            // exactly 30 bytes
        {"a" + a15, "", 30, "a" + a15.left(14)},       // byte 30 starts a character: 29 bytes
        {"ちゃんづけ", "", 6, "ちゃん"},
        {"aちゃん", "", 6, "aちゃ"},
        {"", "", 30, " "},                             // empty: one blank
        {"　", "", 30, "　"},                          // a full-width space is not empty
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.field + " / " + c.qualifier).toStdString());
        EXPECT_EQ(csv::columnValue({"first", c.field}, 2, c.qualifier, c.max), c.stored);
    }
}

TEST(CsvRules, AttendeeFromMappedColumns)
{
    // An unquoted value with a space shifts the later columns to the right.
    const QStringList fields = csv::splitFields(u"友人,山田 太郎,くん");
    csv::Mapping m;
    m.kata1 = 1;
    m.name = 2;
    const rec::Attendee a = csv::attendeeFromFields(fields, m);
    EXPECT_EQ(a.kata1, "友人");
    EXPECT_EQ(a.kata2, " ");  // no column: one blank
    EXPECT_EQ(a.name, "山田");
    EXPECT_EQ(a.keisho, "様"); // item 0 of the honorific list
    EXPECT_EQ(a.kjnNo, 0);
    EXPECT_EQ(a.tblRow, 0);

    m.keisho = 4;
    EXPECT_EQ(csv::attendeeFromFields(fields, m).keisho, "くん");
    m.keisho = 5; // beyond the line
    EXPECT_EQ(csv::attendeeFromFields(fields, m).keisho, " ");

    // A blank line still gives an attendee: one blank per value.
    const rec::Attendee blank = csv::attendeeFromFields(csv::splitFields(u""), m);
    EXPECT_EQ(blank.kata1, " ");
    EXPECT_EQ(blank.name, " ");
    EXPECT_EQ(blank.keisho, " ");
}
