// Guests with their attributes out to CSV and back: kivora-tool export, the
// import mapping every column from the header's names, and the attribute
// options of kivora-tool import.
#include "import/CsvExport.h"
#include "import/CsvRules.h"
#include "store/Records.h"
#include "support/Fixture.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QStringDecoder>

namespace {

// A file that cannot be opened reads as empty, so a missing file compares equal to an empty one.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fields not given keep the defaults of GuestAttributes.
rec::GuestAttributes attrs(int no, int side, int kankei, const QString &gift, int party = 0)
{
    rec::GuestAttributes a;
    a.kjnNo = no;
    a.side = side;
    a.kankei = kankei;
    a.gift = gift;
    a.party = party;
    return a;
}

class AttrCsv : public KivoraTest
{
protected:
    // The rec:: calls in the test bodies go through the pointer set here. TearDown clears it
    // before the base fixture tears down.
    void SetUp() override
    {
        KivoraTest::SetUp();
        openFreshDatabase();
        setDmMAIN(&dm);
    }
    void TearDown() override
    {
        setDmMAIN(nullptr);
        KivoraTest::TearDown();
    }
    QString file(const QString &name) const { return home->filePath(name); }
    // One entry per attendee in load order. kata1 and kata2 are trimmed, so a blank kata2 written
    // as a space compares equal to an empty one after the round trip.
    QStringList texts(int n)
    {
        QStringList out;
        for (const rec::Attendee &a : rec::loadAttendees(n))
            out << QStringLiteral("%1|%2|%3|%4").arg(a.kata1.trimmed(), a.kata2.trimmed(), a.name, a.keisho);
        return out;
    }
};

} // namespace

TEST_F(AttrCsv, ExportedGuestsComeBackWithTheirAttributesInEitherEncoding)
{
    // The second guest, unseated, has a kata2 holding both a quote and a comma, so the CSV must
    // quote that field and double the quote.
    rec::Attendee comma;
    comma.kata1 = QStringLiteral("新婦上司");
    comma.kata2 = QStringLiteral("株式会社\"サンプル\", 営業部長");
    comma.name = QStringLiteral("髙橋 一郎");
    comma.keisho = QStringLiteral("様");
    ReceptionBuilder(1)
        .tiers({2})
        .tableName(1, 1, QStringLiteral("松"))
        .guest(QStringLiteral("青木 一郎"), 1, 1, 0, 1)
        .guest(comma)
        .guest(QStringLiteral("青木 健太"), 1, 2, 1, 2)
        .write();
    // Attendee 3 with every attribute set, so that each column must survive export and import.
    rec::GuestAttributes full = attrs(3, 1, 9, QStringLiteral("C"), 4);
    full.age = 1;
    full.meal = 1;
    full.allergy = QStringLiteral("卵, 乳");
    full.chair = 2;
    full.carfare = 5000;
    full.locked = 1;
    full.note = QStringLiteral("母の隣");
    const QList<rec::GuestAttributes> stored = {attrs(1, 1, 6, QStringLiteral("A"), 4),
                                                attrs(2, 2, 2, QStringLiteral("B")), full};
    rec::saveAttributes(1, stored);

    // The empty entry passes no --encoding at all. Its file is checked below to be identical to
    // the utf8 one.
    for (const char *encoding : {"", "utf8", "sjis"}) {
        SCOPED_TRACE(encoding);
        const QString csv = file(QStringLiteral("g-%1.csv").arg(QLatin1String(encoding)));
        QStringList args = {QStringLiteral("export"),        QStringLiteral("1"), QStringLiteral("--out"), csv,
                            QStringLiteral("--data-folder"), dataFolder()};
        if (*encoding)
            args << QStringLiteral("--encoding") << QLatin1String(encoding);
        ToolRun r = tool(args);
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        // Reception 2 is made empty for each encoding and deleted at the end of the pass, so each
        // import starts from nothing.
        ReceptionBuilder(2).write();
        // With --header, each column is mapped from its name in the first line.
        r = tool({QStringLiteral("import"), QStringLiteral("2"), csv, QStringLiteral("--header"),
                  QStringLiteral("--data-folder"), dataFolder()});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(texts(2), texts(1));
        EXPECT_EQ(rec::loadAttributes(2), stored);
        rec::deleteReception(2);
    }

    // The seat columns as the planner reads them.
    EXPECT_EQ(contents(file(QStringLiteral("g-.csv"))), contents(file(QStringLiteral("g-utf8.csv")))); // the default
    const QByteArray bytes = contents(file(QStringLiteral("g-utf8.csv")));
    // The UTF-8 file starts with a byte order mark. It is skipped below by dropping 3 bytes before
    // splitting on CRLF.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.value(0), csv::exportHeader().join(QLatin1Char(',')));
    // Attendee 1 is tier 1, table 1 named 松, side 0 written as 左, seat 1. Then come its empty
    // kata1 and kata2, name and honorific, and its attributes as labels: side 1 is 新郎側 and kankei
    // 6 is 友人.
    EXPECT_TRUE(
        lines.value(1).startsWith(QStringLiteral("1,1,松,左,1,,,青木 一郎,様,新郎側,友人,4,大人,A,通常,,なし,,,")))
        << lines.value(1).toStdString();
    // An unseated guest leaves the five seat columns empty. The kata2 field is quoted, with each
    // inner quote doubled.
    EXPECT_TRUE(lines.value(2).startsWith(QStringLiteral(",,,,,新婦上司,\"株式会社\"\"サンプル\"\", 営業部長\"")))
        << lines.value(2).toStdString();
}

TEST_F(AttrCsv, AttributeOptionsMapColumnsAndAValueNotUnderstoodIsReportedWithItsLine)
{
    ReceptionBuilder(3).write();
    const QString csv = file(QStringLiteral("in.csv"));
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Three rows and no header. Row 2 has a side and a gift the import does not understand, and
    // row 3 a relation of 11.
    f.write(QStringLiteral("新郎友人,岡 一,新郎側,B,1\r\n新婦友人,岡 二,左,ABC,2\r\n新婦父,岡 三,2,A,11\r\n").toUtf8());
    f.close();
    // Columns are numbered from 1, and 0 means the field has no column. Here kata2 and keisho are
    // left out, and the imported honorific becomes 様, as the last check shows.
    const ToolRun r =
        tool({QStringLiteral("import"), QStringLiteral("3"), csv, QStringLiteral("--kata1"), QStringLiteral("1"),
              QStringLiteral("--kata2"), QStringLiteral("0"), QStringLiteral("--name"), QStringLiteral("2"),
              QStringLiteral("--keisho"), QStringLiteral("0"), QStringLiteral("--side"), QStringLiteral("3"),
              QStringLiteral("--gift"), QStringLiteral("4"), QStringLiteral("--kankei"), QStringLiteral("5"),
              QStringLiteral("--data-folder"), dataFolder()});
    // Values not understood do not fail the import. The exit code stays 0, and each value is
    // listed with its line in the error output.
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("2 行目：側「左」、2 行目：引出物「ABC」、3 行目：間柄「11」")))
        << r.err.toStdString();
    // Row 2 keeps its relation 2. Its side falls to 0 and its gift to empty, because neither value
    // was understood.
    rec::GuestAttributes second = attrs(2, 0, 2, QString());
    EXPECT_EQ(rec::loadAttributes(3), (QList<rec::GuestAttributes>{attrs(1, 1, 1, QStringLiteral("B")), second,
                                                                   attrs(3, 2, 0, QStringLiteral("A"))}));
    EXPECT_EQ(texts(3).value(1), QStringLiteral("新婦友人||岡 二|様"));
}

TEST_F(AttrCsv, ToolOptionsAreChecked)
{
    const QString csv = file(QStringLiteral("x.csv"));
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("a,b\r\n");
    f.close();
    ReceptionBuilder(1).write();
    struct Case
    {
        const char *what;
        QStringList args;
        int code;
    };
    const QString folder = dataFolder();
    // Option errors exit 2 and failures found while running exit 1. The unknown-encoding case has
    // no --data-folder and still gets 2, so the encoding is checked before the folder is needed.
    const QList<Case> cases = {
        {"export without --out", {"export", "1", "--data-folder", folder}, 2},
        {"an unknown encoding", {"export", "1", "--out", file("o.csv"), "--encoding", "latin1"}, 2},
        {"no such reception", {"export", "9", "--out", file("o.csv"), "--data-folder", folder}, 1},
        {"a negative attribute column",
         {"import", "1", csv, "--kata1", "1", "--kata2", "0", "--name", "2", "--keisho", "0", "--side", "-1"},
         2},
        {"an attribute option without the text columns", {"import", "1", csv, "--header", "--side", "1"}, 2},
        {"a header naming no column", {"import", "1", csv, "--header", "--data-folder", folder}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun r = tool(c.args);
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
    // None of the failing export cases may leave an output file behind.
    EXPECT_FALSE(QFile::exists(file("o.csv")));
}

TEST_F(AttrCsv, ANameShiftJisCannotHoldIsNeverWrittenWrong)
{
    // 𠮷 has no Shift JIS code, so guest 2 cannot be written in that encoding.
    ReceptionBuilder(1).guest(QStringLiteral("青木 一郎")).guest(QStringLiteral("𠮷田 健一")).write();
    const QString csv = file(QStringLiteral("s.csv"));
    ToolRun r =
        tool({QStringLiteral("export"), QStringLiteral("1"), QStringLiteral("--out"), csv, QStringLiteral("--encoding"),
              QStringLiteral("sjis"), QStringLiteral("--data-folder"), dataFolder()});
    // The export is refused outright with code 1, rather than writing a substitute character. The
    // message names the guest by number and name, and no file is created.
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("書けない文字がある出席者がいるため、書き出しませんでした: 2 𠮷田 健一")))
        << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(csv));

    // Without --encoding the default UTF-8 holds the same name, and the export succeeds.
    r = tool({QStringLiteral("export"), QStringLiteral("1"), QStringLiteral("--out"), csv,
              QStringLiteral("--data-folder"), dataFolder()});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(contents(csv)).contains(QStringLiteral(",𠮷田 健一,")));
}
