#pragma once
// Stored records: one typed record and one set of functions per table, so
// every statement on a table lives in one file (RecReception.cpp for D_HED,
// RecAttendees.cpp for D_TABLE, RecTableNames.cpp for D_TABNM,
// RecTablePositions.cpp for D_TABPOS, RecHeadTable.cpp for D_HINA,
// RecDefaults.cpp for M_SYSTEM, RecAttributes.cpp for D_ATTR).
//
// All functions use the shared connection (dmMAIN()) and throw DbError when a
// statement fails. Functions named save*/replace*/delete* that run several
// statements run them in one transaction; the *Rows variants run inside the
// caller's transaction, for write sequences that span tables.
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

namespace rec {

constexpr int MaxTiers = 5;
constexpr int MaxTables = 5;
// SEATMAX a planner may set: 1..MaxSeatsPerSide.
constexpr int MaxSeatsPerSide = 20;

// ---------------------------------------------------------------- D_HED

// Reception setup as the registration form writes it.
struct ReceptionSetup
{
    int kanriNo = 0;
    QString kanriNm, sinroSei, sinpuSei, enTitle;
    QString hdate; // as stored: ISO "YYYY-MM-DD" (older rows may hold yyyy/MM/dd)
    int sekiRow = 0;
    std::array<int, MaxTiers> sekiCol{}; // SEKICOL1..5
    int tlong = 0;
    QString bkPath;
    int tblPtn = 0;
    QString tblPath;
    QString prnFont;
    int dateOut = 0;
    // The closing text a new reception starts with; an update leaves the
    // stored one alone (it is a print option, see PrintOptions).
    QString endStr;
};

// Print options as the print form writes them.
struct PrintOptions
{
    int opt1 = 0; // alignment 0 上揃え, 1 均等揃え
    int opt2 = 0; // background fit 0 printable area, 1 paper
    QString endStr;
    QString sikijo1, sikijo2;
    int ensz = 0, hinasz = 0, sekisz = 0, katasz = 0;
    int lpos = 0, rpos = 0, alltpos = 0;
    int tblsz = 0, tblfsz = 0, keisz = 0, sikisz = 0;
};

// One D_HED row, every column as stored (NULL as 0 and as an empty text).
struct Reception : ReceptionSetup
{
    QString plPath;
    PrintOptions print;
    int seatMax = 4; // SEATMAX: seats per table side
    int muko = 0;    // MUKO 1: the families' sides are swapped (婿養子)

    // Tables of tier t (1..5): SEKICOLt when t is within the tier count, else 0.
    int tablesOfTier(int t) const;
};

bool receptionExists(int kanriNo);

// A reception's revision (D_HED.REV, 0 for a reception that has none): every
// save of it raises it, so a form that remembers the one it loaded can tell
// a save of someone else's made since.
int receptionRevision(int kanriNo);
// The revision a form loaded `kanriNo` at, checked by its saves; forgotten
// when it is done with it. Saves of a reception nobody remembers (the
// command line, an import) are not checked, and raise it all the same.
void rememberRevision(int kanriNo, int revision);
void forgetRevision(int kanriNo);
// Called by every save of a reception, inside its transaction: raises the
// revision; throws DbError (dbfail::Stale, nothing changed by the caller's
// rollback) when the reception was saved elsewhere since it was loaded.
// The remembered revision follows once the transaction is committed.
void stampRevision(int kanriNo);
// KANRINM of reception n; nullopt when there is no such reception.
std::optional<QString> receptionName(int kanriNo);
std::optional<Reception> loadReception(int kanriNo);

struct ReceptionListRow
{
    int kanriNo = 0;
    QString kanriNm;
};
// Every reception by number, for the search dialog.
QList<ReceptionListRow> listReceptions();

// Which rows a layout change leaves outside the layout. Tier t (1..5) keeps
// tables 1..seatKeep[t-1] for seats and names and 1..posKeep[t-1] for
// positions; every tier above `tiers` loses everything.
struct LayoutTrim
{
    int tiers = 0;
    std::array<int, MaxTiers> seatKeep{};
    std::array<int, MaxTiers> posKeep{};

    // A seat (or table name) at this slot is unseated (deleted).
    bool dropsSeat(int row, int col) const;
    // The stored position of this slot is deleted.
    bool dropsPosition(int row, int col) const;
};

// loadedCounts: tables per tier when the reception was loaded (0 for a tier
// beyond its tier count); newTiers and newCounts: the layout being saved.
// A tier that gained tables keeps only its first table's position, so the
// table position form lays the others out afresh.
LayoutTrim layoutTrim(const std::array<int, MaxTiers> &loadedCounts, int newTiers,
                      const std::array<int, MaxTiers> &newCounts);

enum class SetupSaveResult {
    Ok,
    WriteFailed, // the D_HED insert or update failed or found no row; nothing saved
    TrimFailed   // trimming the rows outside the new layout failed; nothing saved
};
// Registers a new reception (every print option at its default, ENDSTR from
// setup.endStr) or updates an existing one and trims seats, names and
// positions outside its new layout by `trim`: all in one transaction. Blank
// texts are stored as NULL, the font name never as NULL. On a failure
// *errorCode gets SQLite's code (for dbfail::causeText).
SetupSaveResult saveReceptionSetup(const ReceptionSetup &setup, bool isNew, const LayoutTrim &trim,
                                   int *errorCode = nullptr);

// The print form's update of the print columns. Returns the rows changed.
int updatePrintOptions(int kanriNo, const PrintOptions &o);

// SEATMAX and MUKO of reception n. Returns the rows changed.
int updateSeatingOptions(int kanriNo, int seatMax, int muko);

// Deletes a reception with all its rows, in one transaction.
void deleteReception(int kanriNo);
// The same inside the caller's transaction.
void deleteReceptionRows(int kanriNo);

// Inserts a D_HED row with every column as given (no defaults applied).
// For the demo, the test fixtures and the benchmarks.
void insertReceptionRow(const Reception &r);

// The printer settings file of reception n in a data folder (ending in a
// separator; empty: DataFolder()), and the older place next to the program.
QString printerSettingsPath(int kanriNo, const QString &dataFolder = QString());
QString legacyPrinterSettingsPath(int kanriNo);

// ---------------------------------------------------------------- D_TABLE

struct Attendee
{
    int kjnNo = 0;
    int tblRow = 0; // 0: not seated
    int tblCol = 0;
    int tblRl = 0; // 0 left, 1 right
    int sortNo = 0;
    QString kata1, kata2, name, keisho;
};

// An attendee with the name of his table slot (empty when none).
struct AttendeeWithTable : Attendee
{
    QString tblNm;
};

bool hasAttendees(int kanriNo);
// Every attendee of reception n in attendee-number order.
QList<Attendee> loadAttendees(int kanriNo);
// With their table names, in attendee-number order (attendee entry).
QList<AttendeeWithTable> loadAttendeesWithTables(int kanriNo);
// The highest attendee number of reception n, 0 when it has none.
int maxAttendeeNo(int kanriNo);

// Replaces all attendees of reception n by `list`, stored exactly as given,
// in one transaction; the attributes of attendees no longer there go too.
void replaceAttendees(int kanriNo, const QList<Attendee> &list);
void replaceAttendeeRows(int kanriNo, const QList<Attendee> &list);
// Adds attendees (inside the caller's transaction); the statement is
// prepared once.
void insertAttendeeRows(int kanriNo, const QList<Attendee> &list);
// Deletes every attendee of reception n with his attributes.
void deleteAttendeeRows(int kanriNo);

// The CSV import's insert: KANRINO, KJNNO and the four texts, the seat
// columns left to their defaults. Prepared once; rows go in one at a time
// inside the caller's transaction.
class AttendeeImportInsert
{
public:
    explicit AttendeeImportInsert(int kanriNo);
    ~AttendeeImportInsert();
    AttendeeImportInsert(const AttendeeImportInsert &) = delete;
    AttendeeImportInsert &operator=(const AttendeeImportInsert &) = delete;

    // False when the database refused this row on its own (a constraint):
    // SQLite has undone just this statement and the transaction goes on;
    // *why gets the database's text. A failure that can end the transaction
    // (disk full, I/O, a lock) throws DbError.
    bool insert(const Attendee &a, QString *why = nullptr);

private:
    // A server: the savepoint moved past a row it took.
    bool renewMark();
    struct Impl;
    std::unique_ptr<Impl> d;
};

struct Seat
{
    int kjnNo = 0;
    int tblRow = 0, tblCol = 0, tblRl = 0, sortNo = 0;
};
// Writes the seat of every attendee given (inside the caller's transaction).
void updateSeatRows(int kanriNo, const QList<Seat> &seats);
// Unseats attendees outside a trimmed layout (inside the caller's transaction).
void trimSeatRows(int kanriNo, const LayoutTrim &trim);

// ---------------------------------------------------------------- D_TABNM

struct TableName
{
    int tblRow = 0;
    int tblCol = 0;
    QString tblNm;
};
QList<TableName> loadTableNames(int kanriNo);
// Deletes every name of reception n and inserts `names` (inside the caller's
// transaction).
void replaceTableNameRows(int kanriNo, const QList<TableName> &names);
void deleteTableNameRows(int kanriNo);
void trimTableNameRows(int kanriNo, const LayoutTrim &trim);

// Table assignment's update: the names and the seat of every attendee, in one
// transaction.
void saveSeating(int kanriNo, const QList<TableName> &names, const QList<Seat> &seats);

// ---------------------------------------------------------------- D_TABPOS

struct TablePosition
{
    int tblRow = 0;
    int tblCol = 0;
    int tblPos = 0;
};
QList<TablePosition> loadTablePositions(int kanriNo);
// Deletes every position of reception n and inserts `positions`, in one
// transaction.
void replaceTablePositions(int kanriNo, const QList<TablePosition> &positions);
void replaceTablePositionRows(int kanriNo, const QList<TablePosition> &positions);
void deleteTablePositionRows(int kanriNo);

// The seating editor's update: table names, the seat of every attendee given,
// every table position, and the seats per side and swapped halves of the
// reception, in one transaction.
struct SeatPlanRows
{
    QList<TableName> names;
    QList<Seat> seats;
    QList<TablePosition> positions;
    int seatMax = 4;
    int muko = 0;
};
void saveSeatPlan(int kanriNo, const SeatPlanRows &plan);
void trimTablePositionRows(int kanriNo, const LayoutTrim &trim);

// ---------------------------------------------------------------- D_HINA

struct HeadPerson
{
    QString kata1, kata2, name, keisho;
};
struct HeadTable
{
    QString sinroNm, sinpuNm;
    std::array<HeadPerson, 4> persons; // persons 1..4
};
std::optional<HeadTable> loadHeadTable(int kanriNo);
// Inserts the row, or updates it when reception n has one: never a second
// row, also with another program writing. Texts are stored exactly as given.
void saveHeadTable(int kanriNo, const HeadTable &h);
void deleteHeadTableRows(int kanriNo);

// ---------------------------------------------------------------- D_ATTR

// What the planner knows about a guest. A guest without a stored row has
// every value at its default (as constructed here).
struct GuestAttributes
{
    int kjnNo = 0;
    int side = 0;   // 0 not set (both families), 1 新郎側, 2 新婦側
    int kankei = 0; // relation in seating rank: 0 not set, 1 主賓 … 10 両親
    int party = 0;  // 0 none; the same number sits together
    int age = 0;    // 0 大人, 1 小学生, 2 幼児, 3 乳児
    QString gift;   // gift pattern, empty: none
    int meal = 0;   // 0 通常, 1 お子様, 2 幼児食, 3 不要
    QString allergy;
    int chair = 0;   // 0 none, 1 車椅子, 2 ベビーチェア
    int carfare = 0; // お車代 in yen
    int locked = 0;  // 1: automatic seating keeps the seat
    QString note;

    // Every value but the number at its default.
    bool isDefault() const;
    bool operator==(const GuestAttributes &) const = default;
};

// Longest texts, in Shift_JIS bytes as the other texts are measured.
constexpr int GiftMaxBytes = 2;
constexpr int AllergyMaxBytes = 40;
constexpr int NoteMaxBytes = 60;

// The stored rows of reception n, in attendee-number order.
QList<GuestAttributes> loadAttributes(int kanriNo);
// Stores the attributes of the attendees given, replacing theirs; a row at
// every default is removed; with them the honorifics given (attendee
// number -> KEISHO). In one transaction.
void saveAttributes(int kanriNo, const QList<GuestAttributes> &list, const QList<QPair<int, QString>> &keisho = {});
void saveAttributeRows(int kanriNo, const QList<GuestAttributes> &list);
// Inside the caller's transaction: every row of reception n; the rows of
// attendees reception n no longer has.
void deleteAttributeRows(int kanriNo);
void deleteOrphanAttributeRows(int kanriNo);

// ---------------------------------------------------------------- M_SYSTEM

struct Defaults
{
    int num1 = 0; // do not print the date
    int num2 = 0; // table shape 0..2
    QString str1; // closing sentence
    QString str2; // table picture path
    QString str3; // background picture path
};
std::optional<Defaults> loadDefaults();
// Updates row 1; blank texts are stored as NULL. Returns the rows changed
// (0 when the row is missing: the program never creates it).
int updateDefaults(const Defaults &d);

} // namespace rec
