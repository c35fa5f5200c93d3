// Guest attributes in the store: a first-release database brought up to
// date when opened, a later one refused, the rows kept, deleted with their
// attendees and carried by backups, and the snapshot holding them.
#include "store/Backup.h"
#include "store/DataFolder.h"
#include "store/Installer.h"
#include "store/Records.h"
#include "store/SchemaVersion.h"
#include "store/Snapshot.h"
#include "support/Fixture.h"
#include "support/TestEnv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>

namespace {

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs statements on a database file of its own connection; the first
// column of the last statement's first row comes back.
QVariant onFile(const QString &path, const QStringList &statements)
{
    QVariant last;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("onfile"));
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        for (const QString &st : statements) {
            EXPECT_TRUE(q.exec(st)) << st.toStdString() << ": " << q.lastError().text().toStdString();
            last = q.next() ? q.value(0) : QVariant();
        }
        // Finishes the query and closes the file before the handles go out of scope.
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("onfile"));
    return last;
}

// A database as the first release's installer made it, with one reception
// of two seated guests.
void makeFirstRelease(const QString &path)
{
    // The fixture file holds the first release's schema. splitStatements breaks it into single
    // statements, so that each can go through exec.
    QFile schemaFile(fixture(QStringLiteral("schema-1.0.sql")));
    ASSERT_TRUE(schemaFile.open(QIODevice::ReadOnly));
    QStringList statements = splitStatements(QString::fromUtf8(schemaFile.readAll()));
    // One tier of two tables. The two guests sit at tables 1 and 2, sides 0 and 1, and table 1 is
    // named 松. No seat count is stored for the reception.
    statements << QStringLiteral("INSERT INTO D_HED (KANRINO, KANRINM, SEKIROW, SEKICOL1) VALUES (1, '旧版の宴', 1, 2)")
               << QStringLiteral("INSERT INTO D_TABLE VALUES (1, 1, 1, 1, 0, 1, '新郎友人', ' ', '青木 一郎', '様')")
               << QStringLiteral("INSERT INTO D_TABLE VALUES (1, 2, 1, 2, 1, 1, '新婦上司', ' ', '井上 花子', '様')")
               << QStringLiteral("INSERT INTO D_TABNM VALUES (1, 1, 1, '松')");
    // The target folder may not exist yet, as with a fresh data folder.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    onFile(path, statements);
}

rec::GuestAttributes attrs(int no, int side, int kankei, const QString &gift = QString())
{
    rec::GuestAttributes a;
    a.kjnNo = no;
    a.side = side;
    a.kankei = kankei;
    a.gift = gift;
    return a;
}

QList<int> numbersOf(const QList<rec::GuestAttributes> &list)
{
    QList<int> out;
    for (const rec::GuestAttributes &a : list)
        out << a.kjnNo;
    return out;
}

} // namespace

class OldDatabase : public KivoraTest
{
protected:
    // The database is only written here, not opened, so each test chooses how the old file is
    // first opened.
    void SetUp() override
    {
        KivoraTest::SetUp();
        makeFirstRelease(DatabasePath());
    }
};

TEST_F(OldDatabase, OpeningBringsItUpToDateAfterACheckedCopyWithNothingLost)
{
    QString error;
    ASSERT_TRUE(dm.OpenDatabase(DatabasePath(), &error)) << error.toStdString();
    setDmMAIN(&dm);

    EXPECT_EQ(schema::versionOf(dm.ADOCMDB()), schema::Current);
    const auto snap = rec::loadSnapshot(1);
    ASSERT_TRUE(snap);
    EXPECT_EQ(snap->reception.kanriNm, QStringLiteral("旧版の宴"));
    // The reception had no seat count in the old file, and after opening it reads 4, with muko 0.
    EXPECT_EQ(snap->reception.seatMax, 4);
    EXPECT_EQ(snap->reception.muko, 0);
    ASSERT_EQ(snap->attendees.size(), 2);
    EXPECT_EQ(snap->attendees[1].name, QStringLiteral("井上 花子"));
    EXPECT_EQ(snap->attendees[1].tblCol, 2);
    EXPECT_EQ(snap->tableNames.value(0).tblNm, QStringLiteral("松"));
    // An upgraded database starts with no attribute rows, and every guest reads back as default.
    EXPECT_TRUE(snap->attributes.isEmpty());
    EXPECT_TRUE(snap->attributesOf(2).isDefault());
    // The new table takes rows.
    rec::saveAttributes(1, {attrs(2, 2, 2, QStringLiteral("B"))});
    EXPECT_EQ(rec::loadAttributes(1), QList<rec::GuestAttributes>{attrs(2, 2, 2, QStringLiteral("B"))});

    // The copy is of the database as it was, checked, in the backup folder.
    const QString copy = dm.upgradeCopy();
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_TRUE(copy.startsWith(backup::folderOf(dataFolder()))) << copy.toStdString();
    QString why;
    EXPECT_TRUE(backup::checkDatabase(copy, &why)) << why.toStdString();
    EXPECT_EQ(onFile(copy, {QStringLiteral("PRAGMA user_version")}).toInt(), 0);
    EXPECT_EQ(onFile(copy, {QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'D_ATTR'")}).toInt(), 0);
    EXPECT_EQ(onFile(copy, {QStringLiteral("SELECT group_concat(NAME, '/') FROM D_TABLE")}).toString(),
              QStringLiteral("青木 一郎/井上 花子"));

    // Opened again, it is up to date: no second copy.
    dm.Close();
    ASSERT_TRUE(dm.OpenDatabase(DatabasePath(), &error)) << error.toStdString();
    EXPECT_TRUE(dm.upgradeCopy().isEmpty());
    EXPECT_EQ(QDir(backup::folderOf(dataFolder())).entryList(QDir::Files).size(), 1);
    // Cleared by hand, since this fixture has no TearDown of its own.
    setDmMAIN(nullptr);
}

TEST_F(OldDatabase, EveryToolCommandBringsItUpToDate)
{
    struct Case
    {
        const char *what;
        QStringList args;
    };
    const QString pdf = home->filePath(QStringLiteral("out.pdf"));
    const QList<Case> cases = {
        {"backup", {QStringLiteral("backup"), QStringLiteral("--data-folder"), dataFolder()}},
        {"list",
         {QStringLiteral("list"), QStringLiteral("1"), QStringLiteral("--out"), pdf, QStringLiteral("--data-folder"),
          dataFolder()}},
    };
    // Each command starts from a new first-release file and no backup folder, so the backup found
    // at the end was made by that command alone.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(DatabasePath());
        QDir(backup::folderOf(dataFolder())).removeRecursively();
        makeFirstRelease(DatabasePath());
        const ToolRun r = tool(c.args);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(onFile(DatabasePath(), {QStringLiteral("PRAGMA user_version")}).toInt(), schema::Current);
        // After each command, the stored seat count of 4 and both guests show that the upgrade ran
        // with nothing lost.
        EXPECT_EQ(onFile(DatabasePath(), {QStringLiteral("SELECT SEATMAX FROM D_HED WHERE KANRINO = 1")}).toInt(), 4);
        EXPECT_EQ(onFile(DatabasePath(), {QStringLiteral("SELECT count(*) FROM D_TABLE")}).toInt(), 2);
        EXPECT_FALSE(backup::newest(dataFolder()).isEmpty());
    }
}

TEST_F(KivoraTest, ADatabaseOfALaterVersionIsRefusedAndLeftAlone)
{
    openFreshDatabase();
    // Marks the file as one version newer than this program knows. The bytes are taken after
    // closing, so they can be compared at the end.
    exec(QStringLiteral("PRAGMA user_version = %1").arg(schema::Current + 1));
    dm.Close();
    const QByteArray before = contents(DatabasePath());

    QString error;
    EXPECT_FALSE(dm.OpenDatabase(DatabasePath(), &error));
    EXPECT_EQ(dm.openFailure(), TdmMAIN::OpenFailure::TooNew);
    EXPECT_TRUE(error.contains(QStringLiteral("新しい版のキボラで作られている"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("変更していません"))) << error.toStdString();

    // The tool refuses the same file with exit code 1 and the same message.
    const ToolRun r = tool({QStringLiteral("backup"), QStringLiteral("--data-folder"), dataFolder()});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("新しい版のキボラで作られている"))) << r.err.toStdString();

    EXPECT_EQ(contents(DatabasePath()), before);
    // Refusing creates no backup folder, and the file's bytes are unchanged.
    EXPECT_FALSE(QFileInfo::exists(backup::folderOf(dataFolder())));
}

// On each engine (EngineTest), or on the file alone for what only a file has
// (KivoraTest: its backups).
template <class Base>
class AttributesOn : public Base
{
protected:
    // Base is EngineTest for the parameterised tests and KivoraTest for the file-only ones, hence
    // the this-> on its members. When the engine is skipped or opening failed, nothing is seeded.
    // Reception 2, with one guest and one row, lets each test check that no other reception is
    // touched.
    void SetUp() override
    {
        Base::SetUp();
        this->openFreshDatabase();
        if (this->IsSkipped() || this->HasFatalFailure())
            return;
        setDmMAIN(&this->dm);
        seedReceptionOne();
        ReceptionBuilder(2).guest(QStringLiteral("別の宴の客")).write();
        rec::saveAttributes(2, {attrs(1, 2, 1)});
    }
    // Static, so that a test can rebuild reception 1 as it was after deleting it.
    static void seedReceptionOne()
    {
        ReceptionBuilder(1)
            .guest(QStringLiteral("青木 一郎"))
            .guest(QStringLiteral("井上 花子"))
            .guest(QStringLiteral("上田 三郎"))
            .write();
        rec::saveAttributes(1, {attrs(1, 1, 6), attrs(2, 2, 2, QStringLiteral("A")), attrs(3, 1, 8)});
    }
    void TearDown() override
    {
        setDmMAIN(nullptr);
        Base::TearDown();
    }
};
using Attributes = AttributesOn<EngineTest>;
using AttributesFile = AttributesOn<KivoraTest>;

// Saving row 2 and a default row 3 leaves row 1, which was not in the list, as it was. It stores
// row 2 whole and removes row 3.
TEST_P(Attributes, EveryValueIsKeptAndADefaultRowIsNotStored)
{
    rec::GuestAttributes full;
    full.kjnNo = 2;
    full.side = 2;
    full.kankei = 10;
    full.party = 7;
    full.age = 3;
    full.gift = QStringLiteral("B");
    full.meal = 2;
    full.allergy = QStringLiteral("えび・かに");
    full.chair = 2;
    full.carfare = 10000;
    full.locked = 1;
    full.note = QStringLiteral("授乳室の近く");
    rec::GuestAttributes cleared;
    cleared.kjnNo = 3;
    rec::saveAttributes(1, {full, cleared});

    EXPECT_EQ(rec::loadAttributes(1), (QList<rec::GuestAttributes>{attrs(1, 1, 6), full}));
    const auto snap = rec::loadSnapshot(1);
    ASSERT_TRUE(snap);
    EXPECT_EQ(snap->attributesOf(2), full);
    EXPECT_TRUE(snap->attributesOf(3).isDefault());
    // A guest with no stored row still reads back with his own number.
    EXPECT_EQ(snap->attributesOf(3).kjnNo, 3);
}

TEST_P(Attributes, RowsGoWithTheirAttendeesAndNoOthers)
{
    struct Case
    {
        const char *what;
        std::function<void()> change;
        QList<int> left; // attendees of reception 1 keeping their row
    };
    // Each case starts from reception 1 deleted and reseeded. Its left list is the set of
    // attendees whose rows must survive the change.
    const QList<Case> cases = {
        {"attendee 2 removed from the list",
         [] {
             QList<rec::Attendee> list = rec::loadAttendees(1);
             list.removeAt(1);
             rec::replaceAttendees(1, list);
         },
         {1, 3}},
        {"the list saved again as it was", [] { rec::replaceAttendees(1, rec::loadAttendees(1)); }, {1, 2, 3}},
        {"attendees cleared",
         [] {
             // The bare row deletion is run inside a transaction that is committed explicitly.
             TTransaction tx;
             rec::deleteAttendeeRows(1);
             tx.Commit();
         },
         {}},
        {"the reception deleted", [] { rec::deleteReception(1); }, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        rec::deleteReception(1);
        seedReceptionOne();
        c.change();
        EXPECT_EQ(numbersOf(rec::loadAttributes(1)), c.left);
        EXPECT_EQ(rec::loadAttributes(2), QList<rec::GuestAttributes>{attrs(1, 2, 1)});
    }
}

TEST_F(AttributesFile, ABackupCarriesThemAndAFirstReleaseFileRestoresWithDefaults)
{
    // The seat count and muko are changed before the copy and set back after it, so the restore
    // must bring back the copied values.
    exec(QStringLiteral("UPDATE D_HED SET SEATMAX = 5, MUKO = 1 WHERE KANRINO = 1"));
    QString copy = home->filePath(QStringLiteral("copy.mdb"));
    QString error;
    ASSERT_TRUE(backup::copyTo(dm.ADOCMDB(), &copy, &error)) << error.toStdString();
    rec::saveAttributes(1, {attrs(1, 0, 0), attrs(2, 0, 0)});
    exec(QStringLiteral("UPDATE D_HED SET SEATMAX = 4, MUKO = 0"));

    backup::Restored r = backup::restore(copy, dataFolder(), QDateTime::currentDateTime());
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    // The restore returns the three rows as copied, in place of the default rows saved after the
    // copy.
    EXPECT_EQ(rec::loadAttributes(1),
              (QList<rec::GuestAttributes>{attrs(1, 1, 6), attrs(2, 2, 2, QStringLiteral("A")), attrs(3, 1, 8)}));
    EXPECT_EQ(rec::loadReception(1)->seatMax, 5);
    EXPECT_EQ(rec::loadReception(1)->muko, 1);

    const QString old = home->filePath(QStringLiteral("first-release.mdb"));
    // A first-release file has no attribute table. Restoring it leaves no rows for either
    // reception, the seat count of 4 given by the upgrade, and a current schema.
    makeFirstRelease(old);
    r = backup::restore(old, dataFolder(), QDateTime::currentDateTime().addSecs(1));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_TRUE(rec::loadAttributes(1).isEmpty());
    EXPECT_TRUE(rec::loadAttributes(2).isEmpty());
    EXPECT_EQ(rec::loadReception(1)->seatMax, 4);
    EXPECT_EQ(rec::loadAttendees(1).size(), 2);
    EXPECT_EQ(schema::versionOf(dm.ADOCMDB()), schema::Current);
}

TEST_F(OldDatabase, RestoringIntoItBringsItUpToDate)
{
    const QString file = home->filePath(QStringLiteral("current.mdb"));
    // buildDatabase reports success with an empty string.
    ASSERT_TRUE(buildDatabase(file).isEmpty());
    onFile(file, {QStringLiteral("INSERT INTO D_HED (KANRINO, KANRINM) VALUES (3, '新しい宴')"),
                  QStringLiteral("INSERT INTO D_TABLE (KANRINO, KJNNO, NAME) VALUES (3, 1, '岡 一')"),
                  QStringLiteral("INSERT INTO D_ATTR (KANRINO, KJNNO, SIDE, GIFT) VALUES (3, 1, 2, 'C')")});
    const backup::Restored r = backup::restore(file, dataFolder(), QDateTime::currentDateTime());
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    // The database replaced by the restore was kept at its old version, 0. The restored one is
    // current and keeps its D_ATTR row.
    EXPECT_EQ(onFile(r.savedCurrent, {QStringLiteral("PRAGMA user_version")}).toInt(), 0);
    EXPECT_EQ(onFile(DatabasePath(), {QStringLiteral("PRAGMA user_version")}).toInt(), schema::Current);
    EXPECT_EQ(onFile(DatabasePath(), {QStringLiteral("SELECT GIFT FROM D_ATTR WHERE KANRINO = 3")}).toString(),
              QStringLiteral("C"));
}

// Runs each TEST_P of Attributes once on each engine.
KIVORA_ON_BOTH_ENGINES(Attributes);
