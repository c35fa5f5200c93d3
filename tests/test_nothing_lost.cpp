// Nothing lost: every write of every form, failed at each of its statements
// in turn, leaves the database byte for byte as it was, the form says so and
// can try again; a full disk, a lock held by another program and a read-only
// database end in a message naming the cause.
#include "app/FrmMenuU.h"
#include "forms/FrmDefaultU.h"
#include "forms/FrmInpMenberU.h"
#include "forms/FrmMntRoomU.h"
#include "forms/FrmPrintU.h"
#include "forms/FrmSetHinadanU.h"
#include "forms/FrmSetMenberU.h"
#include "forms/FrmSetTblManU.h"
#include "forms/FrmSetTblPosU.h"
#include "print/TplSetPrinter.h"
#include "store/DataFolder.h"
#include "support/Controls.h"
#include "support/Fixture.h"
#include "support/TestEnv.h"
#include "widgets/TNumberEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringEncoder>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <atomic>
#include <functional>
#include <iostream>
#include <memory>
#include <thread>

namespace {

const QString CloseInput = QStringLiteral("question: 現在更新中のデータは保存されません。\r\n終了しますか？");
const QString AskUpdate = QStringLiteral("question: 更新します。\r\nよろしいですか？");
const QString Updated = QStringLiteral("information: 正常に更新されました。");
const QString DiskFull = QStringLiteral("原因：ディスクの空き容量が足りません。空きを作ってからやり直してください。");
const QString Locked = QStringLiteral(
    "原因：ほかのプログラム（もう一つのキボラや kivora-tool）がデータベースを使用中です。しばらく待ってからやり直してください。");

// A server's tables with their columns, as the catalogue has them.
const QString ServerTablesSql = QStringLiteral(
    "SELECT upper(table_name), upper(table_name) || ' (' || string_agg(column_name || ' ' || data_type"
    " || CASE WHEN is_nullable = 'NO' THEN ' NOT NULL' ELSE '' END || coalesce(' DEFAULT ' || column_default, ''),"
    " ', ' ORDER BY ordinal_position) || ')' FROM information_schema.columns WHERE table_schema = current_schema()"
    " GROUP BY table_name ORDER BY table_name");

// One write sequence of a form, driven as a user would.
struct Sequence
{
    const char *name;
    // Opens the form on the stored state and makes the change to be saved.
    std::function<std::shared_ptr<QWidget>()> open;
    // Presses the form's action once.
    std::function<void(QWidget &)> press;
    std::deque<bool> answers;                 // to the questions of a failed press
    std::function<QStringList(int k)> failed; // the prompts of a press failed at statement k
    QStringList saved;                        // the prompts of a press that saves
    std::function<bool(QWidget &)> canRetry;  // the form is still open with the change
};

std::function<void(QWidget &)> click(const char *button)
{
    return [button](QWidget &w) {
        control<QPushButton>(&w, button)->click();
    };
}

bool inputState(QWidget &w)
{
    auto &f = static_cast<TFrmEditBase &>(w);
    return f.isVisible() && !f.isHeaderState();
}

} // namespace

class NothingLost : public KivoraTest
{
protected:
    void SetUp() override
    {
        KivoraTest::SetUp();
        openFreshDatabase();
    }

    void TearDown() override
    {
        TQuery::FailStatement(-1);
        KivoraTest::TearDown();
    }

    // A database of its own for every attempt, seeded the same way each time.
    void freshWedding()
    {
        dropDatabase();
        openFreshDatabase();
        wedding().write();
        ReceptionBuilder(6)
            .named(QStringLiteral("鈴木家"))
            .tiers({2})
            .guest(QStringLiteral("石井 五郎"), 1, 1, 0, 1)
            .write();
    }

    // Reception 5: three tiers of 4, 3 and 4 tables, two seated guests and a
    // name and position per table, one guest not seated yet, the head table.
    static ReceptionBuilder wedding()
    {
        ReceptionBuilder b(5);
        b.named(QStringLiteral("佐藤家・鈴木家")).tiers({4, 3, 4});
        const int counts[] = {4, 3, 4};
        const int cells[3][4] = {{2, 7, 13, 18}, {4, 10, 16, 0}, {2, 7, 13, 18}};
        for (int t = 1; t <= 3; ++t) {
            for (int c = 1; c <= counts[t - 1]; ++c) {
                b.guest(QStringLiteral("左%1-%2").arg(t).arg(c), t, c, 0, 1);
                b.guest(QStringLiteral("右%1-%2").arg(t).arg(c), t, c, 1, 1);
                b.tableName(t, c, QStringLiteral("卓%1%2").arg(t).arg(c));
                b.position(t, c, cells[t - 1][c - 1]);
            }
        }
        b.guest(QStringLiteral("未定 一郎"));
        rec::HeadTable h;
        h.sinroNm = QStringLiteral("佐藤 太郎");
        h.sinpuNm = QStringLiteral("鈴木 花子");
        b.headTable(h);
        return b;
    }

    // The whole database as text: its schema, every row of every table in
    // storage order (on a server, which keeps no order, ordered by every
    // column), every value with its type; of the leases, which a form takes
    // as it loads, only the table.
    QString dump()
    {
        const bool server = engine == TestEngine::Server;
        QStringList out;
        QSqlQuery tables(dm.ADOCMDB());
        EXPECT_TRUE(tables.exec(server ? ServerTablesSql
                                       : QStringLiteral("SELECT name, sql FROM sqlite_master WHERE "
                                                        "type = 'table' ORDER BY name")));
        QStringList names;
        while (tables.next()) {
            out << tables.value(1).toString();
            names << tables.value(0).toString();
        }
        out << schemaExtras();
        names.removeAll(QStringLiteral("D_LEASE"));
        for (const QString &t : names) {
            QSqlQuery q(dm.ADOCMDB());
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(t))) << t.toStdString();
            QStringList order;
            for (int i = 1; i <= q.record().count(); ++i)
                order << QString::number(i);
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                                   .arg(t, server ? order.join(QLatin1Char(',')) : QStringLiteral("rowid"))));
            while (q.next())
                out << t + QLatin1Char(' ') + rowText(q);
        }
        return out.join(QLatin1Char('\n'));
    }

    // Every index (and on a file the triggers and views), with its definition.
    QStringList schemaExtras()
    {
        QSqlQuery q(dm.ADOCMDB());
        EXPECT_TRUE(q.exec(engine == TestEngine::Server
                               ? QStringLiteral("SELECT indexdef FROM pg_indexes WHERE schemaname = current_schema() "
                                                "ORDER BY indexname")
                               : QStringLiteral("SELECT type || ' ' || name || ' ' || coalesce(sql, '') FROM "
                                                "sqlite_master WHERE type <> 'table' ORDER BY type, name")));
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    static QString rowText(const QSqlQuery &q)
    {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            row << (v.isNull() ? QStringLiteral("NULL")
                               : QLatin1String(v.typeName()) + QLatin1Char(':') + v.toString());
        }
        return row.join(QLatin1Char('|'));
    }

    static QByteArray bytes()
    {
        QFile f(DatabasePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString csvFile(const QString &content)
    {
        QFile f(home->path() + QStringLiteral("/guests.csv"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        QStringEncoder e("windows-31j");
        f.write(e.encode(content));
        return f.fileName();
    }

    // What the user was shown, without the progress window of a long import
    // (it shows only once the import has gone that far).
    static QStringList prompts()
    {
        QStringList out;
        for (const QString &p : scripted().all())
            if (!p.startsWith(QLatin1String("progress: ")))
                out << p;
        return out;
    }

    // Runs a sequence once to learn its statements and its saved state, then
    // once per statement with that statement failing. Returns the number of
    // injected failures.
    int failEachStatement(const Sequence &s)
    {
        SCOPED_TRACE(s.name);
        freshWedding();
        QString savedDump;
        int statements = 0;
        {
            std::shared_ptr<QWidget> form = s.open();
            scripted().clear();
            scripted().answers = {true};
            TQuery::FailStatement(0);
            s.press(*form);
            statements = TQuery::StatementsCounted();
            EXPECT_EQ(prompts(), s.saved);
            savedDump = dump();
        }
        EXPECT_GT(statements, 0);
        for (int k = 1; k <= statements; ++k) {
            SCOPED_TRACE(k);
            freshWedding();
            // After the form has loaded: it holds its lease from then on.
            std::shared_ptr<QWidget> form = s.open();
            const QString before = dump();
            const QByteArray beforeBytes = bytes();
            EXPECT_NE(before, savedDump);
            scripted().clear();
            scripted().answers = s.answers;
            TQuery::FailStatement(k);
            s.press(*form);
            EXPECT_EQ(TQuery::StatementsCounted(), k); // the sequence stopped at the failure
            TQuery::FailStatement(0);
            EXPECT_EQ(prompts(), s.failed(k));
            EXPECT_EQ(dump(), before);
            if (engine == TestEngine::File) {
                EXPECT_TRUE(bytes() == beforeBytes) << "the file changed";
                EXPECT_FALSE(QFile::exists(DatabasePath() + QStringLiteral("-journal")));
            }
            if (!s.canRetry(*form)) {
                ADD_FAILURE() << "the form cannot try again";
                continue;
            }

            // The same change, pressed again, is saved whole.
            scripted().clear();
            scripted().answers = {true};
            s.press(*form);
            EXPECT_EQ(prompts(), s.saved);
            EXPECT_EQ(dump(), savedDump);
        }
        std::cout << "[ sequence ] " << s.name << ": " << statements << " statements, each failed once" << std::endl;
        return statements;
    }

    // Forms ready on reception 5 (or a new number), with their change made.
    template <class F>
    std::shared_ptr<F> editForm(int n)
    {
        auto f = std::make_shared<F>();
        f->show();
        control<TNumberEdit>(f.get(), "nedtKanriNo")->setValue(n);
        f->nedtKanriNoExit();
        control<QPushButton>(f.get(), "bbtnSet")->click();
        EXPECT_FALSE(f->isHeaderState()) << scripted().all().join(QLatin1Char('/')).toStdString();
        return f;
    }

    static QStringList failedEdit(const QString &error)
    {
        return {AskUpdate, QStringLiteral("error: ") + error, CloseInput};
    }
};

// The cases that are not about a file, run on the file and on the test server.
using NothingLostOnEngines = OnEngines<NothingLost>;

TEST_P(NothingLostOnEngines, EveryStatementOfEveryWriteSequenceFailsCleanly)
{
    const QString askRoom = QStringLiteral("question: 更新します。\n\rよろしいですか？");
    const QString askDelete = QStringLiteral("question: 削除します。\n\rよろしいですか？");
    const QString askPrint = QStringLiteral("question: 印刷します。\r\nよろしいですか？");
    const QString askImport = QStringLiteral("question: 出席者を取り込みます。\r\nよろしいですか？");
    // Replacing names the 23 guests of reception 5 that would go.
    const QString askClear = QStringLiteral("question: 現在の出席者 23 名を削除してから取り込みます。よろしいですか？");
    const QString preview = QStringLiteral("preview: 席次表印刷");
    const QString csv = csvFile(QStringLiteral("新しい 一郎\r\n新しい 二郎\r\n新しい 三郎\r\n"));
    const auto printForm = [this] {
        auto f = std::make_shared<TFrmPrint>();
        f->plSetPrinter.setDeviceValuesOverride(
            fullSheetDeviceValues(QPageSize(QPageSize::A3), QPageLayout::Landscape, 300));
        f->show();
        control<TNumberEdit>(f.get(), "nedtKanriNo")->setValue(5);
        control<QPushButton>(f.get(), "bbtnSet")->click();
        control<QSlider>(f.get(), "trkEn")->setValue(4);
        return f;
    };
    const auto importForm = [this, csv](bool replace) {
        auto f = std::make_shared<TFrmInpMenber>();
        f->show();
        control<TNumberEdit>(f.get(), "nedtKanriNo")->setValue(5);
        scripted().files.push_back(csv);
        control<QToolButton>(f.get(), "ssbCsvOpen")->click();
        control<QComboBox>(f.get(), "cmbName")->setCurrentIndex(1);
        control<QCheckBox>(f.get(), "cbDelete")->setChecked(replace);
        return f;
    };
    const auto importFailed = [=](const QString &ask) {
        return QStringList{
            ask, QStringLiteral("error: その他ＤＢオープンエラー\r\n原因：データベースの処理が予期せず失敗しました。"
                                "\r\n出席者は変更されていません。")};
    };
    const auto imported = [](const QString &ask) {
        return QStringList{ask, QStringLiteral("information: 3 名を取り込みました。")};
    };
    const auto importOpen = [](QWidget &w) {
        return w.isVisible() && static_cast<QDialog &>(w).result() != QDialog::Accepted;
    };

    const Sequence sequences[] = {
        {"registration: a new reception",
         [] {
             auto f = std::make_shared<TFrmMntRoom>();
             f->show();
             control<TNumberEdit>(f.get(), "nedtKanriNo")->setValue(8);
             f->nedtKanriNoExit();
             control<QLineEdit>(f.get(), "edtKanriNm")->setText(QStringLiteral("新しい披露宴"));
             control<QPushButton>(f.get(), "bbtnSet")->click();
             return f;
         },
         click("bbtnExecute"),
         {true, false},
         [=](int) {
             return QStringList{askRoom, QStringLiteral("error: 書き込みエラー"), CloseInput};
         },
         {askRoom, QStringLiteral("information: 正常に更新されました。")},
         inputState},
        {"registration: fewer tiers and tables (update with trimming)",
         [this] {
             auto f = editForm<TFrmMntRoom>(5);
             control<QLineEdit>(f.get(), "edtTitle")->setText(QStringLiteral("御披露宴"));
             control<QComboBox>(f.get(), "cmbRow")->setCurrentIndex(1);  // two tiers
             control<QComboBox>(f.get(), "cmbCol1")->setCurrentIndex(1); // two tables in the first
             return f;
         },
         click("bbtnExecute"),
         {true, false},
         [=](int k) {
             // The begin, the header row and its revision, then the trimming and the commit.
             return QStringList{askRoom,
                                k <= 3 ? QStringLiteral("error: 書き込みエラー")
                                       : QStringLiteral("error: 席次表テーブル情報調整エラー"),
                                CloseInput};
         },
         {askRoom,
          QStringLiteral(
              "information: 正常に更新されました。\r\n段数、列数を変更した場合は必ずテーブル位置設定の更新を行ってください。")},
         inputState},
        {"registration: delete",
         [this] { return editForm<TFrmMntRoom>(5); },
         click("bbtnDelete"),
         {true},
         [=](int) {
             return QStringList{askDelete, QStringLiteral("warning: 削除に失敗しました。")};
         },
         {askDelete, QStringLiteral("information: 削除しました。")},
         inputState},
        {"defaults",
         [] {
             auto f = std::make_shared<TFrmDefault>();
             f->show();
             control<QLineEdit>(f.get(), "edtEndStr")->setText(QStringLiteral("本日はありがとうございました"));
             return f;
         },
         click("bbtnExecute"),
         {true},
         [](int) {
             return QStringList{QStringLiteral("question: この内容で更新します。\r\nよろしいですか？"),
                                QStringLiteral("error: 初期値書込みエラー")};
         },
         {QStringLiteral("question: この内容で更新します。\r\nよろしいですか？"),
          QStringLiteral("information: 更新しました。")},
         [](QWidget &w) {
             return w.isVisible();
         }},
        {"head table: changed",
         [this] {
             auto f = editForm<TFrmSetHinadan>(5);
             type(control<QLineEdit>(f.get(), "edtSinroNm"), QStringLiteral("佐藤 次郎"));
             return f;
         },
         click("bbtnExecute"),
         {true, false},
         [](int) { return failedEdit(QStringLiteral("雛壇情報書込みエラー")); },
         {AskUpdate, Updated},
         inputState},
        {"head table: the first one",
         [this] {
             auto f = editForm<TFrmSetHinadan>(6);
             type(control<QLineEdit>(f.get(), "edtSinpuNm"), QStringLiteral("石井 花子"));
             return f;
         },
         click("bbtnExecute"),
         {true, false},
         [](int) { return failedEdit(QStringLiteral("雛壇情報書込みエラー")); },
         {AskUpdate, Updated},
         inputState},
        {"attendees",
         [this] {
             auto f = editForm<TFrmSetMenber>(5);
             type(control<QLineEdit>(f.get(), "edtName"), QStringLiteral("新しい 四郎"));
             control<QPushButton>(f.get(), "bbtnIns")->click();
             return f;
         },
         click("bbtnExecute"),
         {true, false},
         [](int) { return failedEdit(QStringLiteral("出席者情報書込みエラー")); },
         {AskUpdate, Updated},
         inputState},
        {"print options",
         printForm,
         click("bbtnExecute"),
         {true},
         [=](int) {
             return QStringList{askPrint, QStringLiteral("error: 席次表テーブル情報更新エラー"), preview};
         },
         {askPrint, preview},
         inputState},
        {"table assignment",
         [this] {
             auto f = editForm<TFrmSetTblMan>(5);
             auto *lstvMenber = control<TSeatList>(f.get(), "lstvMenber");
             lstvMenber->clearSelection();
             lstvMenber->topLevelItem(0)->setSelected(true);
             f->lstvMenberDragDrop(control<TSeatList>(f.get(), "lstvRight"), lstvMenber);
             type(control<QLineEdit>(f.get(), "edtTblNm"), QStringLiteral("梅"));
             return f;
         },
         click("bbtnExecute"),
         {true, false},
         [](int) { return failedEdit(QStringLiteral("書込みエラー")); },
         {AskUpdate, Updated},
         inputState},
        {"table positions",
         [this] {
             auto f = editForm<TFrmSetTblPos>(5);
             TTblCell *img2 = control<TTblCell>(f.get(), "img2");
             TTblCell *img4 = control<TTblCell>(f.get(), "img4");
             const bool moved = f->img1DragOver(img4, img2);
             EXPECT_TRUE(moved);
             if (moved)
                 f->img1DragDrop(img4, img2);
             return f;
         },
         click("bbtnExecute"),
         {true, false},
         [](int) { return failedEdit(QStringLiteral("席次表テーブル位置情報書込みエラー")); },
         {AskUpdate, Updated},
         inputState},
        {"CSV import replacing the guests",
         [=] { return importForm(true); },
         click("bbtnUpdate"),
         {true},
         [=](int k) {
             // Statements 3 and 4 delete the old guests and their attributes,
             // which have their own message.
             return k == 3 || k == 4 ? QStringList{askClear, QStringLiteral("warning: 削除に失敗しました。")}
                                     : importFailed(askClear);
         },
         imported(askClear),
         importOpen},
        {"CSV import adding guests",
         [=] { return importForm(false); },
         click("bbtnUpdate"),
         {true},
         [=](int) { return importFailed(askImport); },
         imported(askImport),
         importOpen},
    };
    int injected = 0, run = 0;
    for (const Sequence &s : sequences) {
        injected += failEachStatement(s);
        ++run;
    }
    std::cout << "[ summary  ] " << run << " write sequences, " << injected << " injected failures" << std::endl;
}

KIVORA_ON_BOTH_ENGINES(NothingLostOnEngines);

// The disk fills up while the attendee list is written: the cause is said,
// the stored list stays, and the same list is saved once there is room.
TEST_F(NothingLost, FullDiskIsSaidAndLosesNothing)
{
    ReceptionBuilder(5).named(QStringLiteral("佐藤家")).guest(QStringLiteral("最初の 一人")).write();
    auto f = editForm<TFrmSetMenber>(5);
    // After the form has loaded: it holds its lease from then on.
    const QString before = dump();
    const QByteArray beforeBytes = bytes();
    // Enough text to need pages the database does not have yet.
    const QString title = QString(QStringLiteral("肩書")).repeated(7);
    for (int i = 0; i < 60; ++i) {
        type(control<QLineEdit>(f.get(), "edtKata1"), title);
        type(control<QLineEdit>(f.get(), "edtKata2"), title);
        type(control<QLineEdit>(f.get(), "edtName"), QStringLiteral("出席者 %1 番目のお客様").arg(i));
        control<QPushButton>(f.get(), "bbtnIns")->click();
    }
    exec(QStringLiteral("PRAGMA max_page_count = %1").arg(scalar(QStringLiteral("PRAGMA page_count")).toInt()));
    scripted().clear();
    scripted().answers = {true, false};
    control<QPushButton>(f.get(), "bbtnExecute")->click();
    EXPECT_EQ(scripted().all(), failedEdit(QStringLiteral("出席者情報書込みエラー\r\n") + DiskFull));
    EXPECT_EQ(dump(), before);
    EXPECT_TRUE(bytes() == beforeBytes);
    ASSERT_TRUE(inputState(*f));

    exec(QStringLiteral("PRAGMA max_page_count = 1073741823"));
    scripted().clear();
    scripted().answers = {true};
    control<QPushButton>(f.get(), "bbtnExecute")->click();
    EXPECT_EQ(scripted().all(), QStringList({AskUpdate, Updated}));
    EXPECT_EQ(rec::loadAttendees(5).size(), 61);
}

namespace {
// Another program on the same database: its own connection, holding the
// write lock from `hold` until `release`.
class OtherProgram
{
public:
    explicit OtherProgram(const QString &path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
    }
    ~OtherProgram()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    void run(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(name, false));
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }
    const QString name = QStringLiteral("other program");
};
} // namespace

// A second program holds the lock: the save waits a few seconds, then gives
// up with the cause; once the lock is gone the same save goes through. A
// lock let go while the save waits is simply waited for.
TEST_F(NothingLost, LockHeldByAnotherProgramIsSaidAndLosesNothing)
{
    wedding().write();
    auto f = editForm<TFrmSetHinadan>(5);
    type(control<QLineEdit>(f.get(), "edtSinroNm"), QStringLiteral("佐藤 次郎"));
    {
        OtherProgram other(DatabasePath());
        other.run(QStringLiteral("BEGIN IMMEDIATE"));
        scripted().clear();
        scripted().answers = {true, false};
        QElapsedTimer waited;
        waited.start();
        control<QPushButton>(f.get(), "bbtnExecute")->click();
        EXPECT_GE(waited.elapsed(), TdmMAIN::BusyTimeoutMs - 500); // it waited before giving up
        EXPECT_EQ(scripted().all(), failedEdit(QStringLiteral("雛壇情報書込みエラー\r\n") + Locked));
        other.run(QStringLiteral("ROLLBACK"));
    }
    EXPECT_EQ(rec::loadHeadTable(5)->sinroNm, QStringLiteral("佐藤 太郎"));
    ASSERT_TRUE(inputState(*f));

    // The other program lets go half a second into the wait.
    std::atomic<bool> holding{false};
    std::thread other([&] {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other thread"));
            db.setDatabaseName(DatabasePath());
            db.open();
            QSqlQuery q(db);
            q.exec(QStringLiteral("BEGIN IMMEDIATE"));
            holding = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            q.exec(QStringLiteral("COMMIT"));
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other thread"));
    });
    while (!holding)
        std::this_thread::yield();
    scripted().clear();
    scripted().answers = {true};
    control<QPushButton>(f.get(), "bbtnExecute")->click();
    other.join();
    EXPECT_EQ(scripted().all(), QStringList({AskUpdate, Updated}));
    EXPECT_EQ(rec::loadHeadTable(5)->sinroNm, QStringLiteral("佐藤 次郎"));
}

// kivora-tool while the program has the database in the middle of a save:
// the tool waits, gives up with the cause on stderr, and changes nothing.
TEST_F(NothingLost, ToolFindsTheDatabaseLockedAndSaysWhy)
{
    wedding().write();
    const QString csv = csvFile(QStringLiteral("新しい 一郎\r\n"));
    const QString before = dump();
    ToolRun r;
    {
        TTransaction tx; // the program saving
        r = tool({QStringLiteral("import"), QStringLiteral("5"), csv, QStringLiteral("--kata1"), QStringLiteral("0"),
                  QStringLiteral("--kata2"), QStringLiteral("0"), QStringLiteral("--name"), QStringLiteral("1"),
                  QStringLiteral("--keisho"), QStringLiteral("0"), QStringLiteral("--data-folder"), dataFolder()});
    }
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(Locked));
    EXPECT_EQ(dump(), before);
}

// A write-protected database is said once at start, with its path; the
// program goes on, reading and printing, and a save names the cause.
TEST_F(NothingLost, ReadOnlyDatabaseIsSaidOnceAtStart)
{
    wedding().write();
    const QString before = dump();
    {
        TFrmMenu menu;
        ASSERT_TRUE(menu.OpenDatabase());
        EXPECT_TRUE(scripted().all().isEmpty()); // writable: nothing to say
        EXPECT_FALSE(dm.isReadOnly());
    }
    // SQLite opens a file it may not write read-only; as root every file is
    // writable, so the connection is asked for read-only access instead.
    dm.Close();
    dm.openAccess = TdmMAIN::Access::ReadOnly;
    scripted().clear();
    TFrmMenu menu;
    ASSERT_TRUE(menu.OpenDatabase());
    EXPECT_TRUE(dm.isReadOnly());
    EXPECT_EQ(
        scripted().all(),
        QStringList{QStringLiteral(
                        "warning: データベースが読み取り専用です。入力や変更は保存できません（印刷はできます）。\r\n")
                    + QDir::toNativeSeparators(DatabasePath())});

    // A save: its own message with the cause, nothing written.
    auto f = editForm<TFrmSetHinadan>(5);
    type(control<QLineEdit>(f.get(), "edtSinroNm"), QStringLiteral("佐藤 次郎"));
    scripted().clear();
    scripted().answers = {true, true};
    control<QPushButton>(f.get(), "bbtnExecute")->click();
    EXPECT_EQ(scripted().all(),
              failedEdit(QStringLiteral("雛壇情報書込みエラー\r\n原因：データベースが読み取り専用です。")));

    // Printing still works.
    TFrmPrint print;
    print.plSetPrinter.setDeviceValuesOverride(
        fullSheetDeviceValues(QPageSize(QPageSize::A3), QPageLayout::Landscape, 300));
    print.show();
    control<TNumberEdit>(&print, "nedtKanriNo")->setValue(5);
    control<QPushButton>(&print, "bbtnSet")->click();
    scripted().clear();
    scripted().answers = {true};
    control<QPushButton>(&print, "bbtnExecute")->click();
    EXPECT_EQ(scripted().texts(QStringLiteral("preview")), QStringList{QStringLiteral("席次表印刷")});
    EXPECT_EQ(dump(), before);
}

// Each cause by its name: a database another program holds is in use (not
// "unusable"), a refused write cannot be written (not "cannot be read"), a
// file without our tables says so in Japanese with its path.
TEST_F(NothingLost, ToolNamesTheCauseOfAnUnusableDatabase)
{
    wedding().write();
    const QString file = QDir::toNativeSeparators(DatabasePath());
    const QStringList demo = {QStringLiteral("demo"), QStringLiteral("--replace"), QStringLiteral("--data-folder"),
                              dataFolder()};
    const QStringList backupCmd = {QStringLiteral("backup"), QStringLiteral("--data-folder"), dataFolder(),
                                   QStringLiteral("--to"), home->path() + QStringLiteral("/b.mdb")};
    struct Case
    {
        const char *what;
        QStringList args;
        QString hold; // what the other program holds while the tool runs
        QString said;
    };
    const QList<Case> cases = {
        {"held with an exclusive lock", backupCmd, QStringLiteral("EXCLUSIVE"),
         QStringLiteral("データベースを開けません。\n") + file + QLatin1Char('\n') + Locked},
        {"a write while another program writes", demo, QStringLiteral("IMMEDIATE"),
         QStringLiteral("データベースに書き込めません。\n") + file + QLatin1Char('\n') + Locked},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = dump();
        ToolRun r;
        {
            OtherProgram other(DatabasePath());
            if (c.hold == QLatin1String("EXCLUSIVE")) {
                other.run(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
                other.run(QStringLiteral("UPDATE M_SYSTEM SET NUM1 = NUM1"));
            } else {
                other.run(QStringLiteral("BEGIN IMMEDIATE"));
            }
            r = tool(c.args);
        }
        EXPECT_EQ(r.code, 1);
        // After whatever Qt itself says first.
        EXPECT_TRUE(r.err.trimmed().endsWith(c.said)) << r.err.toStdString();
        EXPECT_EQ(dump(), before);
    }

    // A database without our tables.
    dm.Close();
    QFile::remove(DatabasePath());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
        db.setDatabaseName(DatabasePath());
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE X (A)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
    const ToolRun r = tool(backupCmd);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(
        r.err.trimmed(),
        QStringLiteral("Kivora のデータベースとして使えないファイルです。\n%1\n（キボラの表がありません）").arg(file));
}

// A guest number stored as text does not hide the highest real one: guests
// added after it get numbers nobody has.
TEST_F(NothingLost, AGuestNumberThatIsNoNumberDoesNotResetTheNumbering)
{
    wedding().write();
    exec(QStringLiteral("INSERT INTO D_TABLE (KANRINO, KJNNO, NAME) VALUES (5, 'abc', '番号なし')"));
    const int highest = scalar(QStringLiteral("SELECT MAX(KJNNO) FROM D_TABLE WHERE KANRINO = 5 AND "
                                              "typeof(KJNNO) = 'integer'"))
                            .toInt();
    EXPECT_EQ(rec::maxAttendeeNo(5), highest);
    const ToolRun r =
        tool({QStringLiteral("import"), QStringLiteral("5"), csvFile(QStringLiteral("新しい 一郎\r\n新しい 二郎\r\n")),
              QStringLiteral("--kata1"), QStringLiteral("0"), QStringLiteral("--kata2"), QStringLiteral("0"),
              QStringLiteral("--name"), QStringLiteral("1"), QStringLiteral("--keisho"), QStringLiteral("0"),
              QStringLiteral("--append"), QStringLiteral("--data-folder"), dataFolder()});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(KJNNO) FROM D_TABLE WHERE NAME LIKE '新しい%'")).toString(),
              QStringLiteral("%1,%2").arg(highest + 1).arg(highest + 2));
}

// A write-protected database with a journal left by a write that was cut off
// still opens, read-only, as its last whole state; its files stay as they were.
TEST_F(NothingLost, AReadOnlyDatabaseWithAHotJournalStillOpensReadOnly)
{
    wedding().write();
    dm.Close();
    const QString source = home->path() + QStringLiteral("/cut.mdb");
    ASSERT_TRUE(QFile::copy(DatabasePath(), source));
    {
        OtherProgram cut(source);
        cut.run(QStringLiteral("PRAGMA cache_size = 1"));
        cut.run(QStringLiteral("BEGIN"));
        cut.run(QStringLiteral("UPDATE D_TABLE SET NAME = '途中'"));
        cut.run(QStringLiteral("UPDATE D_HED SET KANRINM = '途中'"));
        // The files as a killed program leaves them.
        QFile::remove(DatabasePath());
        ASSERT_TRUE(QFile::copy(source, DatabasePath()));
        ASSERT_TRUE(QFile::copy(source + QStringLiteral("-journal"), DatabasePath() + QStringLiteral("-journal")));
        cut.run(QStringLiteral("ROLLBACK"));
    }
    const QByteArray journal = [] {
        QFile f(DatabasePath() + QStringLiteral("-journal"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(journal.isEmpty());
    const QByteArray before = bytes();

    dm.openAccess = TdmMAIN::Access::ReadOnly;
    TFrmMenu menu;
    ASSERT_TRUE(menu.OpenDatabase());
    EXPECT_TRUE(dm.isReadOnly());
    EXPECT_EQ(rec::receptionName(5).value_or(QString()), QStringLiteral("佐藤家・鈴木家"));
    EXPECT_EQ(
        scripted().all(),
        QStringList{QStringLiteral(
                        "warning: データベースが読み取り専用です。入力や変更は保存できません（印刷はできます）。\r\n")
                    + QDir::toNativeSeparators(DatabasePath())});
    QSqlQuery q(dm.ADOCMDB());
    EXPECT_FALSE(q.exec(QStringLiteral("DELETE FROM D_HED")));
    dm.Close();
    EXPECT_EQ(bytes(), before);
    QFile f(DatabasePath() + QStringLiteral("-journal"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), journal);
}
