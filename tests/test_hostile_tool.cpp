// kivora-tool against damaged databases, unusable settings and outputs that
// cannot be written: a clean non-zero exit with a Japanese message naming the
// path, never a hang, a replaced file or a partial one. Every target lives in
// the test's temporary folder.
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

namespace {

// kivora-tool run in `workDir`, within a minute: a run that hangs on a FIFO is
// killed and fails the test (code -1).
ToolRun toolIn(const QString &workDir, const QStringList &args)
{
    const QString before = QDir::currentPath();
    QDir::setCurrent(workDir);
    const ToolRun r = runProgram(qEnvironmentVariable("KIVORA_TOOL"), args, 60000);
    QDir::setCurrent(before);
    return r;
}

QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class HostileTool : public KivoraTest
{
protected:
    void SetUp() override
    {
        KivoraTest::SetUp();
        data = home->path() + QStringLiteral("/data");
        ASSERT_EQ(tool({QStringLiteral("demo"), QStringLiteral("--data-folder"), data}).code, 0);
        out = home->path() + QStringLiteral("/out");
        QDir().mkpath(out);
    }

    ToolRun chart(const QStringList &args, const QString &number = QStringLiteral("1"))
    {
        return toolIn(out, QStringList{QStringLiteral("chart"), number} + args
                               + QStringList{QStringLiteral("--data-folder"), data});
    }

    QString data, out;
};

} // namespace

TEST_F(HostileTool, MessagesSayWhatIsWrongAndWhere)
{
    // A reception that is not registered: as the forms say it.
    ToolRun r = chart({QStringLiteral("--out"), out + QStringLiteral("/a.json")}, QStringLiteral("2"));
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("登録されていない管理番号です。"))) << r.err.toStdString();

    // An empty output name is refused, not turned into chart1.png here.
    r = chart({QStringLiteral("--out"), QString()});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("--out のファイル名が空です。"))) << r.err.toStdString();
    EXPECT_TRUE(entries(out).isEmpty());

    // The image limit is in the usage and in the refusal of a resolution over it
    // (the demo is A3).
    r = tool({QStringLiteral("chart")});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("200,000,000 ピクセルまで"))) << r.err.toStdString();
    r = chart(
        {QStringLiteral("--out"), out + QStringLiteral("/big.png"), QStringLiteral("--dpi"), QStringLiteral("1200")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("200,000,000"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("1017 dpi まで"))) << r.err.toStdString();
    EXPECT_TRUE(entries(out).isEmpty());

    // A printer settings file that cannot be used: the chart is still made on
    // the defaults, and a warning line names the file and why.
    const QString plv = data + QStringLiteral("/PlPrint1.plv");
    {
        QFile f(plv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("garbage\n");
    }
    r = chart({QStringLiteral("--out"), out + QStringLiteral("/w.json")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("警告: プリンタ設定ファイルを使用できません。"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QDir::toNativeSeparators(plv))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("プリンタ設定ファイルではありません"))) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo(out + QStringLiteral("/w.json")).size() > 0);

    // A database file that is not ours (0 bytes), in Japanese with its path.
    const QString db = data + QStringLiteral("/kivora.mdb");
    ASSERT_TRUE(QFile::resize(db, 0));
    r = chart({QStringLiteral("--out"), out + QStringLiteral("/d.json")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Kivora のデータベースとして使えないファイルです。")))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QDir::toNativeSeparators(db))) << r.err.toStdString();
}

#if defined(Q_OS_UNIX)
TEST_F(HostileTool, OutputsThatAreNotRegularFilesAreRefused)
{
    const QString kept = out + QStringLiteral("/kept.txt");
    {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    const QString fifo = out + QStringLiteral("/fifo.json");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString linkToFile = out + QStringLiteral("/link.png");
    ASSERT_TRUE(QFile::link(kept, linkToFile));
    const QString linkToFifo = out + QStringLiteral("/fifolink.json");
    ASSERT_TRUE(QFile::link(fifo, linkToFifo));
    const QString folder = out + QStringLiteral("/folder.png");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fifoPdf = out + QStringLiteral("/fifo.pdf");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifoPdf).constData(), 0600), 0);
    const QString linkPdf = out + QStringLiteral("/link.pdf");
    ASSERT_TRUE(QFile::link(kept, linkPdf));
    const QStringList before = entries(out);

    const struct
    {
        QString path;
        const char *reason;
    } cases[] = {
        {fifo, "FIFO"},
        {fifoPdf, "FIFO"},
        {linkPdf, "シンボリックリンク"},
        {linkToFile, "シンボリックリンク"},
        {linkToFifo, "シンボリックリンク"},
        {folder, "フォルダです"},
        {out + QStringLiteral("/no/such/x.json"), "フォルダがありません"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const ToolRun r = chart({QStringLiteral("--out"), c.path});
        EXPECT_EQ(r.code, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QDir::toNativeSeparators(c.path))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.reason))) << r.err.toStdString();
        EXPECT_EQ(entries(out), before); // no temporary file left, nothing replaced
    }
    QFile f(kept);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
    EXPECT_TRUE(QFileInfo(linkToFile).isSymLink());
    struct stat st = {};
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // A FIFO in place of the settings file does not hang the chart.
    const QString plv = data + QStringLiteral("/PlPrint1.plv");
    ASSERT_TRUE(QFile::remove(plv));
    ASSERT_EQ(::mkfifo(QFile::encodeName(plv).constData(), 0600), 0);
    const ToolRun r =
        chart({QStringLiteral("--out"), out + QStringLiteral("/c.png"), QStringLiteral("--dpi"), QStringLiteral("20")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("FIFO"))) << r.err.toStdString();
}
#endif
