// End to end: kivora-tool imports guest CSV files into a reception.
#include "store/DataFolder.h"
#include "support/Fixture.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QProcess>
#include <QStringEncoder>

namespace {

// Returns a copy of the argument list with one element replaced, so each refusal case differs from
// the valid list in a single spot. In import()'s layout, index 1 is the reception number "3" and
// index 4 is the value of --kata1.
QStringList changed(QStringList args, int i, const QString &value)
{
    args[i] = value;
    return args;
}

} // namespace

class ImportTool : public KivoraTest
{
protected:
    void SetUp() override
    {
        KivoraTest::SetUp();
        // Every run starts the program named by KIVORA_TOOL, so an unset variable stops the
        // fixture at once instead of failing every case with an empty program path.
        ASSERT_FALSE(qEnvironmentVariable("KIVORA_TOOL").isEmpty());
        openFreshDatabase();
    }

    // A Shift_JIS file, as a spreadsheet saves it.
    QString csvFile(const QString &name, const QString &content)
    {
        // The text is encoded with windows-31j so the tool reads Shift_JIS bytes, the way a
        // spreadsheet saves them, not UTF-8.
        QStringEncoder e("windows-31j");
        QFile f(home->path() + QLatin1Char('/') + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(e.encode(content));
        return f.fileName();
    }

    // Column numbers count from 1 and 0 means no column. With "肩書,氏名,敬称" this maps --kata1 1 to
    // 肩書, --name 2 to 氏名 and --keisho 3 to 敬称, and leaves kata2 empty, which is stored as one
    // blank. --data-folder comes last so the extra options in `more` follow it.
    QStringList import(const QString &file, const QStringList &more = {})
    {
        return QStringList{QStringLiteral("import"),
                           QStringLiteral("3"),
                           file,
                           QStringLiteral("--kata1"),
                           QStringLiteral("1"),
                           QStringLiteral("--kata2"),
                           QStringLiteral("0"),
                           QStringLiteral("--name"),
                           QStringLiteral("2"),
                           QStringLiteral("--keisho"),
                           QStringLiteral("3"),
                           QStringLiteral("--data-folder"),
                           dataFolder()}
               + more;
    }

    // Each guest of reception 3 becomes "KJNNO KATA1|KATA2|NAME|KEISHO", so one list compares both
    // the numbering and the stored blanks.
    QStringList guests()
    {
        QStringList out;
        for (const rec::Attendee &a : rec::loadAttendees(3))
            out << QStringLiteral("%1 %2|%3|%4|%5").arg(a.kjnNo).arg(a.kata1, a.kata2, a.name, a.keisho);
        return out;
    }
};

TEST_F(ImportTool, ClearsThenAppendsWithHeaderAndQualifier)
{
    // Without --append the two existing guests must be deleted first, which is why the import is
    // numbered from 1 below.
    ReceptionBuilder(3).guest(QStringLiteral("前の出席者")).guest(QStringLiteral("前の出席者2")).write();

    const QString first = csvFile(QStringLiteral("a.csv"),
                                  QStringLiteral("肩書,氏名,敬称\r\n新郎友人,山田 太郎,様\r\n新婦上司,'佐藤',\r\n"));
    // --header skips the 肩書 line. --qualifier ' strips the quotes from '佐藤', and that line's empty
    // honorific is stored as one blank.
    ToolRun r = tool(import(first, {QStringLiteral("--header"), QStringLiteral("--qualifier"), QStringLiteral("'")}));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("2 名を取り込みました（失敗 0 行）"))) << r.out.toStdString();
    // The unquoted 山田 太郎 keeps its space and the honorific stays in its column.
    EXPECT_EQ(guests(),
              (QStringList{QStringLiteral("1 新郎友人| |山田 太郎|様"), QStringLiteral("2 新婦上司| |佐藤| ")}));

    const QString second = csvFile(QStringLiteral("b.csv"), QStringLiteral("友人,\"鈴木 一郎\",くん\n"));
    // --append keeps guests 1 and 2 and numbers the new line after the highest, so the summary
    // reports the range 3〜3.
    r = tool(import(second, {QStringLiteral("--append")}));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("出席者番号: 3〜3"))) << r.out.toStdString();
    EXPECT_EQ(guests().last(), QStringLiteral("3 友人| |鈴木 一郎|くん"));
    EXPECT_EQ(guests().size(), 3);
}

TEST_F(ImportTool, RefusalsChangeNothing)
{
    // The one existing guest must survive every case below. The loop checks it after each refused
    // run.
    ReceptionBuilder(3).guest(QStringLiteral("前の出席者")).write();
    const QString file = csvFile(QStringLiteral("a.csv"), QStringLiteral("a,b,c\n"));

    struct Case
    {
        const char *what;
        QStringList args;
        int code;
        // The expected text only has to be contained in stderr. For "file missing" it is the path
        // itself.
        QString err;
    } cases[] = {
        {"reception missing", changed(import(file), 1, QStringLiteral("4")), 1,
         QStringLiteral("存在しない管理番号です。")},
        {"file missing", import(home->path() + QStringLiteral("/none.csv")), 1,
         home->path() + QStringLiteral("/none.csv")},
        {"empty file", import(csvFile(QStringLiteral("e.csv"), QString())), 1, QStringLiteral("空のCSVファイルです。")},
        {"blank first line", import(csvFile(QStringLiteral("b.csv"), QStringLiteral(" \r\na,b,c\r\n"))), 1,
         QStringLiteral("空データです。")},
        {"header only", import(file, {QStringLiteral("--header")}), 1, QStringLiteral("ヘッダのみのデータです。")},
        {"a workbook", import(csvFile(QStringLiteral("x.csv"), QStringLiteral("PK\u0003\u0004\u0014"))), 1,
         QStringLiteral("指定されたファイルはCSVファイルではありません。\n") + home->path() + QStringLiteral("/x.csv")},
        {"the database itself", import(DatabasePath()), 1, QStringLiteral("(データベースのファイルです。)")},
        {"a column left out", import(file).mid(0, 5), 2, QStringLiteral("使い方: kivora-tool import")},
        {"a negative column", changed(import(file), 4, QStringLiteral("-1")), 2,
         QStringLiteral("使い方: kivora-tool import")},
        {"unknown option", import(file, {QStringLiteral("--force")}), 2, QStringLiteral("使い方: kivora-tool import")},
    };
    // Exit code 2 marks a usage error: a column left out (mid(0, 5) drops everything after
    // --kata1's value), a negative column or an unknown option. Code 1 marks a refused reception
    // or file.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun r = tool(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
        EXPECT_EQ(guests(), QStringList{QStringLiteral("1  | |前の出席者|様")});
    }
}

TEST_F(ImportTool, RefusedLinesAreCountedAndExitThree)
{
    ReceptionBuilder(3).write();
    // The trigger aborts only the insert whose NAME is 'NG', which is the second CSV line, so one
    // line fails in the middle of the file.
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON D_TABLE WHEN NEW.NAME = 'NG'"
                        " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const QString file = csvFile(QStringLiteral("a.csv"), QStringLiteral("x,ok\nx,NG\nx,ok2\n"));
    const ToolRun r = tool(import(file));
    // Exit code 3 means some lines were refused while the rest were imported. The refused line's
    // number 2 is skipped, not reused, which the stored 1 and 3 show.
    EXPECT_EQ(r.code, 3);
    EXPECT_TRUE(r.out.contains(QStringLiteral("2 名を取り込みました（失敗 1 行）"))) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("取り込めなかった行: 2 行目（refused）"))) << r.err.toStdString();
    EXPECT_EQ(guests(), (QStringList{QStringLiteral("1 x| |ok| "), QStringLiteral("3 x| |ok2| ")}));
}
