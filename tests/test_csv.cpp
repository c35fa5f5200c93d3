// The guest CSV rules: lines, fields, encodings, the qualifier and the cuts.
#include "import/CsvImport.h"
#include "import/CsvRules.h"
#include "support/Fixture.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

#include <array>
#include <climits>
#include <optional>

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

constexpr auto Sjis = csv::Encoding::ShiftJis;
constexpr auto Utf8 = csv::Encoding::Utf8;
constexpr auto Utf8Bom = csv::Encoding::Utf8Bom;
constexpr auto Utf16LE = csv::Encoding::Utf16LE;
constexpr auto Utf16BE = csv::Encoding::Utf16BE;

// The UTF-16 bytes of a text, without a byte-order mark.
QByteArray utf16(QStringView s, bool bigEndian)
{
    QByteArray b;
    for (QChar c : s) {
        const char hi = char(c.unicode() >> 8);
        const char lo = char(c.unicode() & 0xFF);
        b.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
    }
    return b;
}

} // namespace

TEST(CsvRules, LinesEndAtCrLfLfOrCr)
{
    struct Case
    {
        QByteArray in;
        QStringList lines;
    } cases[] = {
        {RAW("a\r\nb\nc\rd"), {"a", "b", "c", "d"}},
        {RAW("a\n"), {"a"}},           // a break at the end adds no line
        {RAW("a\r\n\r\n"), {"a", ""}}, // but a blank line before it counts
        {RAW("a\r\r\nb"), {"a", "", "b"}},
        {RAW("\n\r"), {"", ""}}, // LF then a lone CR: two blank lines
        {RAW(""), {}},
        {RAW("\r\n"), {""}},
        {Bom, {}}, // a byte-order mark alone is no line
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in.toHex().toStdString());
        EXPECT_EQ(csv::decode(c.in).lines, c.lines);
    }
}

TEST(CsvRules, FieldsOfALine)
{
    struct Case
    {
        QByteArray in;
        QStringList fields;
    } cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {" \t a ,  b ,c  ", {"a", "b", "c"}}, // blanks around separators dropped
        {"a b,c", {"a b", "c"}},              // a space inside an unquoted field is text
        {sjis("田中 太郎,様"), {"田中 太郎", "様"}},
        {" 田中  太郎 \t, 様 ", {"田中  太郎", "様"}}, // only the blanks at the ends go
        {"a b c", {"a b c"}},
        {"a \"b c\",d", {"a \"b c\"", "d"}},   // a quote after the start is text
        {sjis("山田　,様"), {"山田　", "様"}}, // a full-width space at the end stays
        {"a,,b", {"a", "", "b"}},              // two commas enclose an empty field
        {",a", {"", "a"}},
        {"a,", {"a", ""}}, // a comma ending the line adds one
        {"a, ", {"a"}},    // ...only when it is the last character
        {",", {"", ""}},
        {"", {}}, // a blank line has no fields
        {" \t ", {}},
        {"a\tb\x01"
         "c",
         {"a\tb\x01"
          "c"}},                                // control characters inside stay too
        {"\"a b\" c", {"a b", "c"}},            // quoted: text after the quote is a new field
        {"\"a b, c\",d", {"a b, c", "d"}},      // quoted: commas and spaces are text
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}}, // doubled quotes stand for one
        {"\"\"", {""}},
        {"\"\"\"\"", {"\""}},
        {"\"ab\"cd,e", {"ab", "cd", "e"}}, // text after a closing quote is a new field
        {"\"ab\" , \"c\"", {"ab", "c"}},
        {"\"open, rest \"\"x", {"open, rest \"x"}},    // no closing quote: the rest of the line
        {"a\"b", {"a\"b"}},                            // a quote inside an unquoted field is text
        {sjis("山田　太郎,様"), {"山田　太郎", "様"}}, // the full-width space is text
        {sjis("ソ表,能"), {"ソ表", "能"}},             // a 0x5C trail byte stays inside its character
        {sjis("髙橋 﨑,①"), {"髙橋 﨑", "①"}},         // NEC and IBM extensions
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
    struct Case
    {
        const char *what;
        QByteArray in;
        QStringList lines;
        QList<int> damaged;
        csv::Encoding encoding;
    } cases[] = {
        {"Shift_JIS", sjis("新郎友人,山田 太郎,ｶﾅ,～\r\n"), {"新郎友人,山田 太郎,ｶﾅ,～"}, {}, Sjis},
        {"ASCII only", RAW("a,b\r\n"), {"a,b"}, {}, Sjis},
        {"UTF-8 with BOM", Bom + QString("新郎友人,𠮷田,様\r\nb").toUtf8(), {"新郎友人,𠮷田,様", "b"}, {}, Utf8Bom},
        {"UTF-8 holding a real U+FFFD", Bom + QString(R + "x").toUtf8(), {R + "x"}, {}, Utf8Bom},
        {"UTF-8 without BOM",
         QString("肩書き1,氏名\n友人,田中 太郎").toUtf8(),
         {"肩書き1,氏名", "友人,田中 太郎"},
         {},
         Utf8},
        {"UTF-8 with one bad byte is not UTF-8",
         QString("あ,").toUtf8() + RAW("\x82"),
         {"縺" + R + "," + R},
         {1},
         Sjis},
        {"UTF-16LE", RAW("\xFF\xFE") + utf16(u"氏名,様\r\n𠮷田\n", false), {"氏名,様", "𠮷田"}, {}, Utf16LE},
        {"UTF-16BE", RAW("\xFE\xFF") + utf16(u"a\rb", true), {"a", "b"}, {}, Utf16BE},
        {"UTF-16 lone surrogate", RAW("\xFF\xFE\x00\xD8x\x00\n\x00y\x00"), {R + "x", "y"}, {1}, Utf16LE},
        {"UTF-16 cut-off last unit",
         RAW("\xFF\xFE"
             "a\x00\n\x00"
             "b"),
         {"a", R},
         {2},
         Utf16LE},
        {"UTF-16 mark alone", RAW("\xFE\xFF"), {}, {}, Utf16BE},
        {"lone bytes", RAW("ok\n\x80x\nfine\n\xA0\xFD\xFE\xFF"), {"ok", R + "x", "fine", R + R + R + R}, {2, 4}, Sjis},
        {"cut-off lead byte at the end", RAW("a\x82\r\nb\x82"), {"a" + R, "b" + R}, {1, 2}, Sjis},
        {"broken pair keeps its ASCII", RAW("\x81,b"), {R + ",b"}, {1}, Sjis},
        {"unassigned pair", RAW("\x85\x40z"), {R + "z"}, {1}, Sjis},
        {"control bytes map to themselves", RAW("\x1A\x1C\x7F"), {"\x1A\x1C\x7F"}, {}, Sjis},
        {"invalid UTF-8", Bom + RAW("a\xFF\n\xE3\x81"), {"a" + R, R + R}, {1, 2}, Utf8Bom}, // one per byte
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const csv::Text t = csv::decode(c.in);
        EXPECT_EQ(t.lines, c.lines);
        EXPECT_EQ(t.damagedLineNos, c.damaged);
        EXPECT_EQ(t.encoding, c.encoding);
    }
    // A broken pair's comma still separates.
    EXPECT_EQ(csv::splitFields(csv::decode(RAW("\x81,b")).lines.value(0)), QStringList({R, "b"}));
}

TEST(CsvRules, FilesThatAreNotTextAreRefused)
{
    struct Case
    {
        const char *what;
        QByteArray in;
        const char *reason; // part of the reason; empty: it may be a CSV
    } cases[] = {
        {"xlsx workbook", RAW("PK\x03\x04\x14\x00\x06\x00"), "ブック"},
        {"PDF", RAW("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n"), "PDF"},
        {"SQLite database", RAW("SQLite format 3\0\x10\x00"), "データベース"},
        {"Access database", RAW("\x00\x01\x00\x00Standard Jet DB\x00"), "データベース"},
        {"old Excel workbook", RAW("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\x00"), "Excel 97-2003"},
        {"JPEG", RAW("\xFF\xD8\xFF\xE0\x00\x10JFIF"), "画像"},
        {"PNG", RAW("\x89PNG\r\n\x1A\n"), "画像"},
        {"NUL inside text", RAW("a,b\r\nc\0,d\r\n"), "NUL"},
        {"UTF-16 without its mark", utf16(u"a,b", false), "NUL"},
        {"UTF-16 with its mark", RAW("\xFF\xFE") + utf16(u"a,b", false), ""},
        {"Shift_JIS", sjis("肩書き1,氏名\r\n友人,田中 太郎"), ""},
        {"a text that starts like a signature", RAW("PK,pdf\r\n"), ""},
        {"empty", RAW(""), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString reason = csv::notCsvReason(c.in);
        EXPECT_EQ(reason.isEmpty(), *c.reason == 0) << reason.toStdString();
        EXPECT_TRUE(reason.contains(QString::fromUtf8(c.reason))) << reason.toStdString();
    }
}

TEST(CsvRules, LinesThatCannotBeImported)
{
    struct Case
    {
        QByteArray in;
        bool header;
        QString refusal;
    } cases[] = {
        {"", false, "空のCSVファイルです。"},
        {" \t\r\na,b", false, "空データです。"},
        {"\r\na,b", true, "空データです。"},
        {"a,b\r\n", true, "ヘッダのみのデータです。"},
        {"a,b\r\n", false, ""},
        {"a,b\r\n\r\n", true, ""}, // a blank data line is still a guest
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(csv::linesRefusal(csv::decode(c.in), c.header), c.refusal);
    }
}

TEST(CsvRules, QualifierCutAndBlank)
{
    const QString a15 = QString(15, QChar(u'あ'));
    const QString x31 = QString(31, QChar(u'x'));
    struct Case
    {
        QString field;
        QString qualifier;
        int max;
        QString stored;
    } cases[] = {
        {"'abc'", "'", 30, "abc"},
        {"'abc", "'", 30, "abc"},      // only at the start
        {"abc'", "'", 30, "abc"},      // only at the end
        {"''x''", "'", 30, "'x'"},     // one character each side
        {"'", "'", 30, " "},           // the end goes first, then nothing is left
        {"'abc'", "  '  ", 30, "abc"}, // the box is trimmed
        {"'abc'", "''", 30, "'abc'"},  // two characters never match
        {"'abc'", "", 30, "'abc'"},
        {"a\"", "\"", 30, "a"},     // a quote that survived the field rules
        {"＂あ＂", "＂", 30, "あ"}, // a full-width character is one character
        {x31, "", 30, x31.left(30)},
        {"'" + x31.left(30) + "'", "'", 30, x31.left(30)}, // stripped before the cut
        {a15, "", 30, a15},                                // exactly 30 bytes
        {"a" + a15, "", 30, "a" + a15.left(14)},           // byte 30 starts a character: 29 bytes
        {"ちゃんづけ", "", 6, "ちゃん"},
        {"aちゃん", "", 6, "aちゃ"},
        {"", "", 30, " "},    // empty: one blank
        {"　", "", 30, "　"}, // a full-width space is not empty
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.field + " / " + c.qualifier).toStdString());
        EXPECT_EQ(csv::columnValue({"first", c.field}, 2, c.qualifier, c.max), c.stored);
    }
}

TEST(CsvRules, AttendeeFromMappedColumns)
{
    // An unquoted value keeps its space; the later columns stay in place.
    const QStringList fields = csv::splitFields(u"友人,山田 太郎,くん");
    csv::Mapping m;
    m.kata1 = 1;
    m.name = 2;
    const rec::Attendee a = csv::attendeeFromFields(fields, m);
    EXPECT_EQ(a.kata1, "友人");
    EXPECT_EQ(a.kata2, " "); // no column: one blank
    EXPECT_EQ(a.name, "山田 太郎");
    EXPECT_EQ(a.keisho, "様"); // item 0 of the honorific list
    EXPECT_EQ(a.kjnNo, 0);
    EXPECT_EQ(a.tblRow, 0);

    m.keisho = 3;
    EXPECT_EQ(csv::attendeeFromFields(fields, m).keisho, "くん");
    m.keisho = 4; // beyond the line
    EXPECT_EQ(csv::attendeeFromFields(fields, m).keisho, " ");

    // A blank line still gives an attendee: one blank per value.
    const rec::Attendee blank = csv::attendeeFromFields(csv::splitFields(u""), m);
    EXPECT_EQ(blank.kata1, " ");
    EXPECT_EQ(blank.name, " ");
    EXPECT_EQ(blank.keisho, " ");
}

TEST(CsvRules, HeaderNamesChooseTheMapping)
{
    struct Case
    {
        QStringList labels;
        std::optional<std::array<int, 4>> columns; // kata1, kata2, name, keisho
    } cases[] = {
        {{"肩書き1", "肩書き2", "氏名", "敬称"}, {{1, 2, 3, 4}}},
        {{"No", "肩書１", "会社名", "お名前", "敬称"}, {{2, 3, 4, 5}}}, // full-width digit
        {{"役職", "所属", "名前"}, {{1, 2, 3, 0}}},
        {{"肩書き１", "肩書き２"}, {{1, 2, 0, 0}}},
        {{"名前", "肩書2"}, {{0, 2, 1, 0}}},
        {{" 氏名 ", "氏名"}, {{0, 0, 1, 0}}}, // trimmed; the first column wins
        {{"肩書", "会社", "氏 名"}, std::nullopt},
        {{"新郎友人", "田中 太郎", "様"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.labels.join('|').toStdString());
        const std::optional<csv::Mapping> m = csv::mappingFromHeader(c.labels);
        ASSERT_EQ(m.has_value(), c.columns.has_value());
        if (m) {
            EXPECT_EQ((std::array<int, 4>{m->kata1, m->kata2, m->name, m->keisho}), *c.columns);
        }
    }
}

// ---------------------------------------------------------------- the import run

namespace {

struct Row
{
    int no;
    QString kata1, kata2, name, keisho;
    bool operator==(const Row &o) const
    {
        return no == o.no && kata1 == o.kata1 && kata2 == o.kata2 && name == o.name && keisho == o.keisho;
    }
};

void PrintTo(const Row &r, std::ostream *os)
{
    *os << r.no << " [" << r.kata1.toStdString() << "|" << r.kata2.toStdString() << "|" << r.name.toStdString() << "|"
        << r.keisho.toStdString() << "]";
}

// Five columns: kata1, kata2, name, honorific, a note.
const char *const GuestCsv = "肩書,会社,氏名,敬称,備考\r\n"
                             "新郎友人,\"株式会社 キボラ\",山田,様,\r\n"
                             "新婦友人,,佐藤,ちゃん,メモ\r\n"
                             "\r\n";

csv::ImportRequest request(int n, bool header, bool clearFirst)
{
    csv::ImportRequest r;
    r.kanriNo = n;
    r.header = header;
    r.clearFirst = clearFirst;
    r.mapping.kata1 = 1;
    r.mapping.kata2 = 2;
    r.mapping.name = 3;
    r.mapping.keisho = 4;
    return r;
}

} // namespace

class CsvImport : public KivoraTest
{
protected:
    void SetUp() override
    {
        KivoraTest::SetUp();
        openFreshDatabase();
    }

    QList<Row> stored(int n)
    {
        QList<Row> rows;
        for (const rec::Attendee &a : rec::loadAttendees(n)) {
            rows.append({a.kjnNo, a.kata1, a.kata2, a.name, a.keisho});
            EXPECT_EQ(a.tblRow, 0); // imported guests are not seated
            EXPECT_EQ(a.sortNo, 0);
        }
        return rows;
    }

    csv::ImportResult run(const csv::ImportRequest &r, const QByteArray &bytes, const csv::Progress &p = {})
    {
        return csv::importAttendees(r, csv::decode(bytes), p);
    }
};

TEST_F(CsvImport, NumberingHeaderAndClearing)
{
    ReceptionBuilder(5)
        .guest(rec::Attendee{17, 0, 0, 0, 0, " ", " ", "旧", "様"})
        .guest(rec::Attendee{3, 0, 0, 0, 0, " ", " ", "旧2", "様"})
        .write();
    ReceptionBuilder(6).write();
    const QByteArray bytes = sjis(QString::fromUtf8(GuestCsv));

    // Appending numbers on from the highest; the header is skipped.
    csv::ImportResult r = run(request(5, true, false), bytes);
    EXPECT_EQ(r.status, csv::ImportStatus::Done);
    EXPECT_EQ(r.imported, 3);
    EXPECT_EQ(r.firstNo, 18);
    EXPECT_EQ(r.lastNo, 20);
    EXPECT_EQ(stored(5), (QList<Row>{{3, " ", " ", "旧2", "様"},
                                     {17, " ", " ", "旧", "様"},
                                     {18, "新郎友人", "株式会社 キボラ", "山田", "様"},
                                     {19, "新婦友人", " ", "佐藤", "ちゃん"},
                                     {20, " ", " ", " ", " "}})); // a blank line is a guest too

    // Clearing first numbers from 1; without a header the labels are a guest.
    r = run(request(5, false, true), bytes);
    EXPECT_EQ(r.imported, 4);
    EXPECT_EQ(stored(5), (QList<Row>{{1, "肩書", "会社", "氏名", "敬称"},
                                     {2, "新郎友人", "株式会社 キボラ", "山田", "様"},
                                     {3, "新婦友人", " ", "佐藤", "ちゃん"},
                                     {4, " ", " ", " ", " "}}));

    // Appending to a reception without guests starts at 1 too.
    r = run(request(6, true, false), sjis(QString::fromUtf8("h\r\nx,y,z")));
    EXPECT_EQ(stored(6), (QList<Row>{{1, "x", "y", "z", " "}}));

    // A header with no data line still clears the old guests.
    r = run(request(6, true, true), sjis(QString::fromUtf8("h")));
    EXPECT_EQ(r.status, csv::ImportStatus::Done);
    EXPECT_EQ(r.imported, 0);
    EXPECT_TRUE(stored(6).isEmpty());
}

TEST_F(CsvImport, MissingReceptionChangesNothing)
{
    ReceptionBuilder(5).guest(QStringLiteral("旧")).write();
    for (int n : {0, 4}) {
        const csv::ImportResult r = run(request(n, false, true), "a,b,c,d");
        EXPECT_EQ(r.status, csv::ImportStatus::NoReception) << n;
    }
    EXPECT_EQ(stored(5).size(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM D_TABLE").toInt(), 1);
}

TEST_F(CsvImport, RefusedLineIsSkippedAndKeepsItsNumber)
{
    ReceptionBuilder(5).write();
    exec("CREATE TRIGGER refuse BEFORE INSERT ON D_TABLE WHEN NEW.NAME = 'NG'"
         " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const csv::ImportResult r = run(request(5, true, true), "h\na,b,ok1,x\na,b,NG,x\na,b,ok2,x\na,b,NG,x");
    EXPECT_EQ(r.status, csv::ImportStatus::Done);
    EXPECT_EQ(r.imported, 2);
    EXPECT_EQ(r.failedLineNos, (QList<int>{3, 5}));
    EXPECT_EQ(r.failure, "refused");
    EXPECT_EQ(r.lastNo, 4);
    EXPECT_EQ(stored(5), (QList<Row>{{1, "a", "b", "ok1", "x"}, {3, "a", "b", "ok2", "x"}}));
}

TEST_F(CsvImport, ErrorThatEndsTheRunOrCancelKeepsTheOldGuests)
{
    ReceptionBuilder(5).guest(QStringLiteral("旧1")).guest(QStringLiteral("旧2")).write();
    const QList<Row> before = stored(5);

    // Cancelled through the progress callback: the delete is undone too.
    QList<std::pair<int, int>> calls;
    csv::ImportResult r = run(request(5, false, true), "a\nb\nc", [&](int done, int total) {
        calls.append({done, total});
        return done < total;
    });
    EXPECT_EQ(r.status, csv::ImportStatus::Cancelled);
    EXPECT_EQ(calls, (QList<std::pair<int, int>>{{0, 3}, {3, 3}}));
    EXPECT_EQ(stored(5), before);

    // A failure that can end the transaction stops the run as a whole.
    exec("CREATE TRIGGER broken BEFORE INSERT ON D_TABLE WHEN NEW.NAME = 'c'"
         " BEGIN SELECT RAISE(ROLLBACK, 'gone'); END");
    EXPECT_THROW(run(request(5, false, true), "x,x,a\nx,x,b\nx,x,c\nx,x,d"), DbError);
    EXPECT_EQ(stored(5), before);
    exec("DROP TRIGGER broken");

    // Numbers never run past the integer range.
    ReceptionBuilder(7).guest(rec::Attendee{INT_MAX - 1, 0, 0, 0, 0, " ", " ", "末", "様"}).write();
    r = run(request(7, false, false), "a\nb");
    EXPECT_EQ(r.status, csv::ImportStatus::NumbersExhausted);
    EXPECT_EQ(stored(7).size(), 1);
}

TEST_F(CsvImport, FilesInBothEncodingsAndDamagedLines)
{
    ReceptionBuilder(5).write();
    const QString dir = home->path();
    auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(dir + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };

    // Excel's "CSV UTF-8": same rules, same byte limits counted in Shift_JIS.
    const QString utf8 = write("u.csv", Bom + QString::fromUtf8("𠮷田,ちゃんさま\n").toUtf8());
    QString error;
    std::optional<csv::Text> t = csv::readFile(utf8, &error);
    ASSERT_TRUE(t) << error.toStdString();
    csv::ImportRequest req = request(5, false, true);
    req.mapping = {0, 0, 1, 2, QString()};
    csv::ImportResult r = csv::importAttendees(req, *t);
    EXPECT_TRUE(r.damagedLineNos.isEmpty());
    EXPECT_EQ(stored(5), (QList<Row>{{1, " ", " ", "𠮷田", "ちゃん"}}));

    // Invalid bytes are kept as U+FFFD and their data lines reported.
    const QString bad = write("b.csv", RAW("h\x80\nok,x\n\x82\xA0\x81,y\n"));
    t = csv::readFile(bad, &error);
    ASSERT_TRUE(t);
    req.header = true;
    r = csv::importAttendees(req, *t);
    EXPECT_EQ(r.damagedLineNos, QList<int>{3}); // the header's damage is not stored
    EXPECT_EQ(stored(5), (QList<Row>{{1, " ", " ", "ok", "x"}, {2, " ", " ", "あ" + R, "y"}}));

    // A workbook chosen by mistake is refused in a sentence naming it.
    const QString book = write("book.csv", RAW("PK\x03\x04\x14\x00"));
    EXPECT_FALSE(csv::readFile(book, &error));
    EXPECT_TRUE(error.startsWith("指定されたファイルはCSVファイルではありません。\n" + book + "\n("))
        << error.toStdString();

    // Files that cannot be used say which and why.
    for (const QString &path : {dir + "/none.csv", dir}) {
        error.clear();
        EXPECT_FALSE(csv::readFile(path, &error));
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
    }
}
