// The guest CSV import dialog, driven like a user: choose a file, a reception
// and the columns, press " 取　　込", answer, then read the database back.
#include "forms/FrmInpMenberU.h"
#include "forms/FrmSrcKanriU.h"
#include "support/Controls.h"
#include "support/Fixture.h"
#include "support/TestEnv.h"
#include "widgets/TNumberEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStringEncoder>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Collects a combo box's item texts in order, so a whole list can be compared in one assertion.
QStringList items(const QComboBox *c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

// The plain confirmation asked when nothing will be deleted: clearing is off, or the reception has
// no guests. Its line break is \r\n.
const QString Ask = QStringLiteral("出席者を取り込みます。\r\nよろしいですか？");
// The question when the reception's n guests would be deleted first.
QString askClear(int n)
{
    return QStringLiteral("現在の出席者 %1 名を削除してから取り込みます。よろしいですか？").arg(n);
}

// The import dialog's controls, found by their design names.
struct ImportControls
{
    // Each pointer is looked up once here by object name, so an ImportControls is only usable
    // while the form it was built from still exists.
    explicit ImportControls(const QObject &f)
        : nedtKanriNo(control<TNumberEdit>(&f, "nedtKanriNo")), spbKanriSrc(control<QToolButton>(&f, "spbKanriSrc")),
          lblKanriNm(control<QLabel>(&f, "lblKanriNm")), ssbCsvOpen(control<QToolButton>(&f, "ssbCsvOpen")),
          lblFName(control<QLabel>(&f, "lblFName")), cmbKata1(control<QComboBox>(&f, "cmbKata1")),
          cmbKata2(control<QComboBox>(&f, "cmbKata2")), cmbName(control<QComboBox>(&f, "cmbName")),
          cmbKeisho(control<QComboBox>(&f, "cmbKeisho")), cmbText(control<QComboBox>(&f, "cmbText")),
          cbHead(control<QCheckBox>(&f, "cbHead")), cbDelete(control<QCheckBox>(&f, "cbDelete")),
          bbtnUpdate(control<QPushButton>(&f, "bbtnUpdate")), bbtnEnd(control<QPushButton>(&f, "bbtnEnd"))
    {}
    TNumberEdit *nedtKanriNo;
    QToolButton *spbKanriSrc;
    QLabel *lblKanriNm;
    QToolButton *ssbCsvOpen;
    QLabel *lblFName;
    QComboBox *cmbKata1;
    QComboBox *cmbKata2;
    QComboBox *cmbName;
    QComboBox *cmbKeisho;
    QComboBox *cmbText;
    QCheckBox *cbHead;
    QCheckBox *cbDelete;
    QPushButton *bbtnUpdate;
    QPushButton *bbtnEnd;
};

} // namespace

class InpMenberTest : public KivoraTest
{
protected:
    // The dialog keeps its last reception, mapping and qualifier in QSettings, so the "import"
    // group is removed to start every test from an empty memory.
    void SetUp() override
    {
        KivoraTest::SetUp();
        openFreshDatabase();
        // openFreshDatabase may skip the test or fail fatally. Touching settings after that would
        // be pointless.
        if (IsSkipped() || HasFatalFailure())
            return;
        QSettings().remove(QStringLiteral("import")); // no choice left by another test of this process
    }

    void TearDown() override
    {
        // execHook is static, so a hook set by one test would otherwise take over the search
        // dialog in later tests.
        TFrmSrcKanri::execHook = nullptr;
        KivoraTest::TearDown();
    }

    // Replaces the member ui with controls of the new form. The wait for an active window is
    // needed because several tests assert which widget has the focus.
    std::unique_ptr<TFrmInpMenber> openForm()
    {
        auto f = std::make_unique<TFrmInpMenber>();
        f->show();
        ui = std::make_unique<ImportControls>(*f);
        f->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f.get()));
        return f;
    }

    // A Shift_JIS file, as a spreadsheet saves it (raw bytes when given).
    QString csvFile(const QString &name, const QString &content, const QByteArray &raw = {})
    {
        // When raw bytes are given they are written unchanged. This allows a PDF header, UTF-8
        // text or an unreadable byte to be used in place of encoded text.
        QFile f(home->path() + QLatin1Char('/') + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        QStringEncoder e("windows-31j");
        f.write(raw.isEmpty() ? QByteArray(e.encode(content)) : raw);
        return f.fileName();
    }

    // Queues the path for the scripted file dialog and presses the file button. Clicking with
    // nothing queued behaves as a cancelled dialog.
    void choose(TFrmInpMenber &f, const QString &path)
    {
        // This local set shadows the member ui, so choose() works on whatever form it is given,
        // not only the last one opened.
        const ImportControls ui(f);
        scripted().files.push_back(path);
        ui.ssbCsvOpen->click();
    }

    // Stored guests of reception n: "KJNNO KATA1|KATA2|NAME|KEISHO".
    QStringList guests(int n)
    {
        QStringList out;
        for (const rec::Attendee &a : rec::loadAttendees(n))
            out << QStringLiteral("%1 %2|%3|%4|%5").arg(a.kjnNo).arg(a.kata1, a.kata2, a.name, a.keisho);
        return out;
    }

    // The preview's rows: "KATA1|KATA2|NAME|KEISHO".
    static QStringList previewRows(const TFrmInpMenber &f)
    {
        // A cell without an item reads "(none)", which tells a missing item apart from a blank
        // one.
        const auto *t = control<QTableWidget>(&f, "lstvPreview");
        QStringList rows;
        for (int r = 0; r < t->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < t->columnCount(); ++c)
                cells << (t->item(r, c) ? t->item(r, c)->text() : QStringLiteral("(none)"));
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    // The controls of the dialog openForm() opened last.
    std::unique_ptr<ImportControls> ui;
};

// The cases that load and save records, on the file and on the test server.
using InpMenberTestOnEngines = OnEngines<InpMenberTest>;
// Registers the parameterised cases, so each TEST_P below runs once per engine with the same
// expectations.
KIVORA_ON_BOTH_ENGINES(InpMenberTestOnEngines);

TEST_F(InpMenberTest, PlainDialogWithItsControls)
{
    auto f = openForm();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("出席者取込"));
    // Equal minimum and maximum sizes mean the user cannot resize the dialog.
    EXPECT_EQ(f->minimumSize(), f->maximumSize()); // fixed size
    // The dialog must have no child widget named "stb".
    EXPECT_EQ(f->findChild<QWidget *>(QStringLiteral("stb")), nullptr);
    QStringList texts;
    for (const QLabel *l : f->findChildren<QLabel *>())
        texts << l->text();
    for (const char *t : {"出席者ＣＳＶファイルを指定して下さい。", "CSVの各項目を下記のどの項目とするかを設定します。",
                          "CSV側に対象項目がない場合「対象項目無し」を選択して下さい。", "管理番号", "肩書き１",
                          "肩書き２", "名　前", "敬    称", "テキスト区切記号"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
    EXPECT_EQ(ui->bbtnUpdate->text(), QStringLiteral(" 取　　込"));
    EXPECT_EQ(ui->bbtnEnd->text(), QStringLiteral("キャンセル"));
    EXPECT_EQ(ui->cbHead->text(), QStringLiteral("ヘッダー有り"));
    EXPECT_EQ(ui->cbDelete->text(), QStringLiteral("現在の出席者をクリアしてから取込"));
    EXPECT_EQ(ui->cmbName->toolTip(), QStringLiteral("名前"));
    EXPECT_EQ(ui->spbKanriSrc->toolTip(), QStringLiteral("管理番号検索"));

    // The reset on show.
    EXPECT_TRUE(ui->cbDelete->isChecked());
    EXPECT_FALSE(ui->cbHead->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), ui->nedtKanriNo);
    // The column lists stay empty until a file has been chosen.
    for (QComboBox *c : {ui->cmbKata1, ui->cmbKata2, ui->cmbName, ui->cmbKeisho, ui->cmbText})
        EXPECT_EQ(c->count(), 0) << c->objectName().toStdString();
    // Only the qualifier list is editable, so the user can type a qualifier it does not offer.
    EXPECT_FALSE(ui->cmbKata1->isEditable());
    EXPECT_TRUE(ui->cmbText->isEditable());
}

TEST_F(InpMenberTest, ChoosingAFileFillsTheListsOrIsRefused)
{
    auto f = openForm();
    const QString good =
        csvFile(QStringLiteral("guests.csv"), QStringLiteral("肩書,会社,\"氏 名\",敬称\r\n新郎友人,,山田,様\r\n"));
    choose(*f, good);
    // The scripted file dialog records its caption and filter as "caption | filter".
    EXPECT_EQ(scripted().texts(QStringLiteral("open")),
              QStringList{QStringLiteral("相手先ＣＳＶ指定 | 相手先ＣＳＶ (*.csv)")});
    EXPECT_EQ(ui->lblFName->text(), QDir::toNativeSeparators(good));
    const QStringList labels = {QStringLiteral("肩書"), QStringLiteral("会社"), QStringLiteral("氏 名"),
                                QStringLiteral("敬称")};
    for (QComboBox *c : {ui->cmbKata1, ui->cmbKata2, ui->cmbName}) {
        // Item 0 of each list means the field gets no column, so a CSV column's item index is its
        // column number plus one (氏 名, the third column, is item 3).
        EXPECT_EQ(items(c), QStringList{QStringLiteral("対象項目無し")} + labels);
        EXPECT_EQ(c->currentIndex(), 0);
    }
    // The honorific list has 様 as item 0 instead of the "no column" item. Choosing it gives every
    // guest 様.
    EXPECT_EQ(items(ui->cmbKeisho), QStringList{QStringLiteral("様")} + labels);
    EXPECT_EQ(items(ui->cmbText), (QStringList{QString(), QStringLiteral("\""), QStringLiteral("'")}));
    // The qualifier starts with nothing selected (index -1), not with the blank item 0.
    EXPECT_EQ(ui->cmbText->currentIndex(), -1);
    EXPECT_EQ(ui->cmbText->currentText(), QString());

    // Refused files are forgotten; the lists keep what they had.
    ui->cbHead->setChecked(true);
    struct Case
    {
        QString file;
        QString warning;
    } cases[] = {
        {csvFile(QStringLiteral("one.csv"), QStringLiteral("a,b,c\r\n")), QStringLiteral("ヘッダのみのデータです。")},
        {csvFile(QStringLiteral("blank.csv"), QStringLiteral(" \t\r\nx,y\r\n")), QStringLiteral("空データです。")},
        {csvFile(QStringLiteral("empty.csv"), QString()), QStringLiteral("空のCSVファイルです。")},
        {csvFile(QStringLiteral("book.csv"), QString(), QByteArray("%PDF-1.7\n")),
         QStringLiteral("指定されたファイルはCSVファイルではありません。\n%1\n(PDF ファイルです。)")
             .arg(home->path() + QStringLiteral("/book.csv"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.warning.toStdString());
        // Loading the good file first means each refusal has something to forget. The file name is
        // dropped, while the lists keep the good file's labels.
        choose(*f, good);
        scripted().clear();
        choose(*f, c.file);
        EXPECT_EQ(scripted().texts(QStringLiteral("warning")), QStringList{c.warning});
        EXPECT_EQ(ui->lblFName->text(), QString());
        EXPECT_EQ(f->fileName(), QString());
        EXPECT_EQ(items(ui->cmbKata1).mid(1), labels);
    }

    // Cancelling the file dialog changes nothing.
    choose(*f, good);
    // The test changes a choice before cancelling, to prove that a cancelled file dialog does not
    // reload the file or reset the mapping.
    ui->cmbName->setCurrentIndex(3);
    ui->cmbName->setFocus();
    ui->ssbCsvOpen->click();
    EXPECT_EQ(ui->lblFName->text(), QDir::toNativeSeparators(good));
    EXPECT_EQ(ui->cmbName->currentIndex(), 3);
}

TEST_P(InpMenberTestOnEngines, ImportAppendsOrClearsAndCloses)
{
    // The existing guest has number 17, so the appended lines must become 18 and 19, not 1 and 2.
    ReceptionBuilder(3).guest(rec::Attendee{17, 0, 0, 0, 0, " ", " ", "前の出席者", "様"}).write();
    const QString file =
        csvFile(QStringLiteral("g.csv"),
                QStringLiteral("肩書,氏名,敬称,備考\r\n新郎友人,'山田 太郎',くん\r\n新婦友人,\"佐藤 花子\",\r\n"));
    {
        // Appended after the highest number, header skipped, single quotes stripped.
        auto f = openForm();
        ui->nedtKanriNo->setValue(3);
        choose(*f, file);
        // Item 1 is 肩書, item 2 is 氏名 and item 3 is 敬称. Qualifier item 2 is the single quote.
        ui->cmbKata1->setCurrentIndex(1);
        ui->cmbName->setCurrentIndex(2);
        ui->cmbKeisho->setCurrentIndex(3);
        ui->cmbText->setCurrentIndex(2);
        ui->cbHead->setChecked(true);
        ui->cbDelete->setChecked(false);
        // The scripted question box answers Yes once.
        scripted().answers = {true};
        ui->bbtnUpdate->click();
        EXPECT_EQ(scripted().all(), (QStringList{QStringLiteral("open: 相手先ＣＳＶ指定 | 相手先ＣＳＶ (*.csv)"),
                                                 QStringLiteral("question: ") + Ask,
                                                 QStringLiteral("progress: 出席者を取り込んでいます…"),
                                                 QStringLiteral("information: 2 名を取り込みました。")}));
        EXPECT_EQ(f->result(), QDialog::Accepted);
        EXPECT_FALSE(f->isVisible());
        // '山田 太郎' is one field with its space; the qualifier strips the quotes.
        EXPECT_EQ(guests(3),
                  (QStringList{QStringLiteral("17  | |前の出席者|様"), QStringLiteral("18 新郎友人| |山田 太郎|くん"),
                               QStringLiteral("19 新婦友人| |佐藤 花子| ")}));
    }
    scripted().clear();
    {
        // Cleared first and numbered from 1; without a header the labels are a guest;
        // item 0 of the honorific list gives 様.
        // The header's names and the last import's qualifier are offered; the user declines both.
        auto f = openForm();
        // The number comes back from the remembered settings, not from the form's defaults.
        EXPECT_EQ(ui->nedtKanriNo->value(), 3); // the reception imported into last is proposed
        choose(*f, file);
        ui->cbHead->setChecked(false);
        // Item 0 is 様, so every guest gets 様 even though the file has an honorific column.
        ui->cmbKeisho->setCurrentIndex(0);
        // Without a qualifier '山田 太郎' keeps its single quotes, while the expected rows show "佐藤
        // 花子" still losing its double quotes.
        ui->cmbText->setEditText(QString());
        ui->cmbName->setCurrentIndex(2);
        scripted().answers = {true};
        ui->bbtnUpdate->click();
        // Three guests exist after the first block, so the clearing question names 3.
        EXPECT_EQ(scripted().texts(QStringLiteral("question")), QStringList{askClear(3)});
        EXPECT_EQ(scripted().texts(QStringLiteral("information")),
                  QStringList{QStringLiteral("3 名を取り込みました。")});
        // With no header, the label line is imported as the first guest, named 氏名.
        EXPECT_EQ(guests(3), (QStringList{QStringLiteral("1  | |氏名|様"), QStringLiteral("2  | |'山田 太郎'|様"),
                                          QStringLiteral("3  | |佐藤 花子|様")}));
    }
}

TEST_P(InpMenberTestOnEngines, RefusalsBeforeAndAtTheQuestionChangeNothing)
{
    ReceptionBuilder(3).guest(QStringLiteral("前の出席者")).write();
    const QStringList before = guests(3);
    auto f = openForm();

    // Pressing import with no file chosen only warns.
    ui->bbtnUpdate->click();
    EXPECT_EQ(scripted().texts(QStringLiteral("warning")),
              QStringList{QStringLiteral("CSVファイルが指定されていません。")});

    const QString file = csvFile(QStringLiteral("g.csv"), QStringLiteral("a,b\r\n"));
    choose(*f, file);
    // 0 is never a reception and 4 was never written. The focus starts on another control to prove
    // that the warning moves it back to the number box.
    for (int n : {0, 4}) {
        scripted().clear();
        ui->nedtKanriNo->setValue(n);
        ui->cbDelete->setFocus();
        ui->bbtnUpdate->click();
        EXPECT_EQ(scripted().all(), QStringList{QStringLiteral("warning: 存在しない管理番号です。")}) << n;
        EXPECT_EQ(QApplication::focusWidget(), ui->nedtKanriNo);
    }

    // The file is read again on import: emptied or gone since it was chosen.
    ui->nedtKanriNo->setValue(3);
    // Emptying the file after it was chosen must be caught, because import reads the file again
    // instead of using the loaded copy.
    ASSERT_TRUE(QFile::resize(file, 0));
    scripted().clear();
    ui->bbtnUpdate->click();
    EXPECT_EQ(scripted().all(), QStringList{QStringLiteral("warning: 空のCSVファイルです。")});
    ASSERT_TRUE(QFile::remove(file));
    scripted().clear();
    ui->bbtnUpdate->click();
    // A file that is gone gives one warning that contains its path. The rest of the message is not
    // fixed here.
    ASSERT_EQ(scripted().texts(QStringLiteral("warning")).size(), 1);
    EXPECT_TRUE(scripted().texts(QStringLiteral("warning")).first().contains(file));

    // No to the question: the dialog stays with its settings.
    csvFile(QStringLiteral("g.csv"), QStringLiteral("a,b\r\n"));
    scripted().clear();
    scripted().answers = {false};
    ui->bbtnUpdate->click();
    EXPECT_EQ(scripted().all(), QStringList{QStringLiteral("question: ") + askClear(1)});
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(guests(3), before);
}

TEST_P(InpMenberTestOnEngines, HeaderCheckedAfterChoosingAOneLineFileClearsOnly)
{
    ReceptionBuilder(3).guest(QStringLiteral("前の出席者")).write();
    auto f = openForm();
    ui->nedtKanriNo->setValue(3);
    choose(*f, csvFile(QStringLiteral("one.csv"), QStringLiteral("a,b,c")));
    // Checking the header after loading makes the only line a header. The import still runs,
    // clears the old guest, adds 0 guests and accepts the dialog.
    ui->cbHead->setChecked(true);
    scripted().answers = {true};
    ui->bbtnUpdate->click();
    EXPECT_EQ(scripted().texts(QStringLiteral("information")), QStringList{QStringLiteral("0 名を取り込みました。")});
    EXPECT_TRUE(guests(3).isEmpty());
    EXPECT_EQ(f->result(), QDialog::Accepted);
}

TEST_P(InpMenberTestOnEngines, RefusedLineAndDamagedBytesAreReported)
{
    ReceptionBuilder(3).write();
    refuse(QStringLiteral("refuse_ng"), QStringLiteral("INSERT"), QStringLiteral("D_TABLE"),
           QStringLiteral("NEW.NAME = 'NG'"));
    auto f = openForm();
    ui->nedtKanriNo->setValue(3);
    choose(*f, csvFile(QStringLiteral("g.csv"), QString(), QByteArray("ok1\nNG\nx\x80y\n")));
    ui->cmbName->setCurrentIndex(1);
    scripted().clear();
    scripted().answers = {true};
    ui->bbtnUpdate->click();
    // The refused insert shows an error first. The summary then lists the refused line and the
    // line with replaced characters by their file line numbers.
    EXPECT_EQ(
        scripted().all(),
        (QStringList{QStringLiteral("question: ") + Ask, QStringLiteral("progress: 出席者を取り込んでいます…"),
                     QStringLiteral("error: その他ＤＢオープンエラー"),
                     QStringLiteral("information: 2 名を取り込みました。\r\n取り込めなかった行: 1 行（2 行目）\r\n"
                                    "読めない文字を「\uFFFD」にして取り込んだ行: 1 行（3 行目）")}));
    // The refused line keeps its number.
    EXPECT_EQ(guests(3), (QStringList{QStringLiteral("1  | |ok1|様"), QStringLiteral("3  | |x\uFFFDy|様")}));
}

TEST_P(InpMenberTestOnEngines, CancellingTheProgressKeepsTheOldGuests)
{
    ReceptionBuilder(3).guest(QStringLiteral("前の出席者")).write();
    const QStringList before = guests(3);
    QString lines;
    // 250 lines, enough for the progress callback to run several times (at 0, 100 and 200 here).
    for (int i = 1; i <= 250; ++i)
        lines += QStringLiteral("名前%1\r\n").arg(i);
    auto f = openForm();
    ui->nedtKanriNo->setValue(3);
    choose(*f, csvFile(QStringLiteral("g.csv"), lines));
    ui->cmbName->setCurrentIndex(1);
    QList<int> seen;
    scripted().clear();
    scripted().answers = {true};
    scripted().onProgress = [&](int done, int total) {
        EXPECT_EQ(total, 250);
        seen << done;
        // Returning false when the count reaches 200 cancels the import. Everything already done
        // is rolled back, so the old guest remains.
        return done < 200;
    };
    ui->bbtnUpdate->click();
    EXPECT_EQ(seen, (QList<int>{0, 100, 200}));
    EXPECT_EQ(scripted().texts(QStringLiteral("information")),
              QStringList{QStringLiteral("取込を中止しました。出席者は変更されていません。")});
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(guests(3), before);
    // The busy cursor must be removed on cancel too, not only when the import finishes.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(InpMenberTest, KeyboardLookupAndSearch)
{
    // The name is stored with blanks around it so the label can be shown to trim them.
    ReceptionBuilder(3).with([](rec::Reception &r) { r.kanriNm = QStringLiteral("  山田家・佐藤家 "); }).write();
    ReceptionBuilder(8).write();
    auto f = openForm();

    // Typing a number and leaving the box shows the name without its blanks;
    // Enter moves on, and presses the file button once it has the focus.
    QTest::keyClicks(ui->nedtKanriNo, QStringLiteral("3"));
    // Enter leaves the number box, which looks up the name and moves the focus to the file button.
    QTest::keyClick(ui->nedtKanriNo, Qt::Key_Return);
    EXPECT_EQ(ui->lblKanriNm->text(), QStringLiteral("山田家・佐藤家"));
    EXPECT_EQ(QApplication::focusWidget(), ui->ssbCsvOpen);
    // Nothing is queued, so the file dialog counts as cancelled and the focus stays on the button.
    QTest::keyClick(ui->ssbCsvOpen, Qt::Key_Return);
    EXPECT_EQ(scripted().texts(QStringLiteral("open")).size(), 1);
    EXPECT_EQ(QApplication::focusWidget(), ui->ssbCsvOpen); // cancelled: stays
    scripted().files.push_back(csvFile(QStringLiteral("g.csv"), QStringLiteral("a,b\r\n")));
    QTest::keyClick(ui->ssbCsvOpen, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), ui->cmbKata1); // chosen: on to the mapping
    ui->cmbKeisho->setFocus();
    // From the honorific list, Enter goes to the qualifier and then to the attribute toggle.
    QTest::keyClick(ui->cmbKeisho, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), ui->cmbText);
    QTest::keyClick(ui->cmbText, Qt::Key_Return);
    // The folded attribute section's toggle is passed by Enter, never opened by it.
    auto *attrToggle = control<QToolButton>(f.get(), "tbtnAttr");
    EXPECT_EQ(QApplication::focusWidget(), attrToggle);
    // Enter moves past the toggle without checking it, so the attribute section stays folded.
    QTest::keyClick(attrToggle, Qt::Key_Return);
    EXPECT_FALSE(attrToggle->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), ui->cbHead);
    // Enter on the header box moves on without checking it.
    QTest::keyClick(ui->cbHead, Qt::Key_Return);
    EXPECT_FALSE(ui->cbHead->isChecked()); // moved on, not toggled
    EXPECT_EQ(QApplication::focusWidget(), ui->cbDelete);

    // An unknown number empties the name.
    ui->nedtKanriNo->setFocus();
    ui->nedtKanriNo->clear();
    QTest::keyClicks(ui->nedtKanriNo, QStringLiteral("5"));
    QTest::keyClick(ui->nedtKanriNo, Qt::Key_Tab);
    // Reception 5 does not exist, so leaving the box clears the name instead of keeping 3's name.
    EXPECT_EQ(ui->lblKanriNm->text(), QString());

    // The search dialog: a choice sets the number and goes to the first list.
    TFrmSrcKanri::execHook = [](TFrmSrcKanri &dlg) {
        dlg.loadRows();
        control<QTableView>(&dlg, "DBGKanri")->selectRow(1);
        dlg.bbtnExecuteClick();
        return dlg.result();
    };
    ui->spbKanriSrc->click();
    EXPECT_EQ(ui->nedtKanriNo->value(), 8);
    // The name comes from what ReceptionBuilder(8) wrote to the database.
    EXPECT_EQ(ui->lblKanriNm->text(), QStringLiteral("披露宴8"));
    EXPECT_EQ(QApplication::focusWidget(), ui->cmbKata1);
    TFrmSrcKanri::execHook = [](TFrmSrcKanri &dlg) {
        // A rejected search keeps the number and returns the focus to the number box.
        dlg.reject();
        return dlg.result();
    };
    ui->spbKanriSrc->click();
    EXPECT_EQ(ui->nedtKanriNo->value(), 8);
    EXPECT_EQ(QApplication::focusWidget(), ui->nedtKanriNo);

    // Esc closes at once, without a question.
    scripted().clear();
    // Esc rejects the dialog without asking anything, so no scripted box is recorded.
    QTest::keyClick(ui->nedtKanriNo, Qt::Key_Escape);
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->result(), QDialog::Rejected);
    EXPECT_TRUE(scripted().all().isEmpty());
}

TEST_P(InpMenberTestOnEngines, ClearingAsksWithTheNumberOfGuests)
{
    const QString file = csvFile(QStringLiteral("g.csv"), QStringLiteral("友人,田中 太郎,様\r\n"));
    const QStringList typed = {QStringLiteral("1  | |一|様"), QStringLiteral("2  | |二|様"),
                               QStringLiteral("3  | |三|様"), QStringLiteral("4  | |四|様"),
                               QStringLiteral("5  | |五|様"), QStringLiteral("6  | |六|様")};
    // %1 is the guest number: 1 when the old guests are cleared, 7 when appended after the six
    // typed ones.
    const QString imported = QStringLiteral("%1 友人| |田中 太郎|様");
    struct Case
    {
        const char *what;
        int n;
        bool withGuests;
        bool clear;
        bool answer;
        QString question;
        QStringList after;
    } cases[] = {
        {"six guests, clearing, No", 10, true, true, false, askClear(6), typed},
        {"six guests, clearing, Yes", 11, true, true, true, askClear(6), {imported.arg(1)}},
        {"six guests, adding", 12, true, false, true, Ask, typed + QStringList{imported.arg(7)}},
        {"no guests, clearing", 13, false, true, true, Ask, {imported.arg(1)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case uses its own reception number (10 to 13) in the same database, so the cases
        // cannot see each other's guests.
        ReceptionBuilder b(c.n);
        if (c.withGuests)
            for (const char *name : {"一", "二", "三", "四", "五", "六"})
                b.guest(QString::fromUtf8(name));
        b.write();
        auto f = openForm();
        // The clearing box is checked again on every show, whatever the previous case left.
        EXPECT_TRUE(ui->cbDelete->isChecked()); // whatever the last dialog had
        ui->nedtKanriNo->setValue(c.n);
        choose(*f, file);
        ui->cmbKata1->setCurrentIndex(1);
        ui->cmbName->setCurrentIndex(2);
        ui->cbDelete->setChecked(c.clear);
        scripted().clear();
        scripted().answers = {c.answer};
        ui->bbtnUpdate->click();
        EXPECT_EQ(scripted().texts(QStringLiteral("question")), QStringList{c.question});
        EXPECT_EQ(guests(c.n), c.after);
        // Yes closes the dialog after importing. No leaves it open, with clearing still checked.
        EXPECT_EQ(f->isVisible(), !c.answer); // No: the dialog stays as it was
        if (!c.answer) {
            EXPECT_TRUE(ui->cbDelete->isChecked());
        }
    }
}

TEST_F(InpMenberTest, PreviewFollowsTheHeaderAndTheMappingAndIsRemembered)
{
    // Reception 3 exists with no guests, so this import asks no clearing question.
    ReceptionBuilder(3).write();
    // UTF-8 without a byte-order mark, as most tools write it today.
    const QString file =
        csvFile(QStringLiteral("u.csv"), QString(),
                QStringLiteral("肩書き１,会社名,氏名,敬称,備考\n"
                               "新郎友人,株式会社キボラ第一営業部第二課課長補佐,田中 太郎,ちゃんさま,x\n"
                               "新婦友人,,'佐藤 花子',,\n")
                    .toUtf8());
    {
        auto f = openForm();
        ui->nedtKanriNo->setValue(3);
        // Known header names (肩書き１, 会社名, 氏名, 敬称) pick the columns and check the header box without
        // the user.
        choose(*f, file);
        // The header's names chose the columns and marked the first line as a header.
        EXPECT_TRUE(ui->cbHead->isChecked());
        EXPECT_EQ((QList<int>{ui->cmbKata1->currentIndex(), ui->cmbKata2->currentIndex(), ui->cmbName->currentIndex(),
                              ui->cmbKeisho->currentIndex()}),
                  (QList<int>{1, 2, 3, 4}));
        // As stored: cut to 30 and 6 bytes, a missing value one blank.
        EXPECT_EQ(previewRows(*f),
                  (QStringList{QStringLiteral("新郎友人|株式会社キボラ第一営業部第二課|田中 太郎|ちゃん"),
                               QStringLiteral("新婦友人| |'佐藤 花子'| ")}));
        // 備考 names the guests' note too.
        EXPECT_EQ(control<QLabel>(f.get(), "lblPreview")->text(),
                  QStringLiteral("ファイルの行数：3 行　文字コード：UTF-8　属性の列：備考"));
        const auto *table = control<QTableWidget>(f.get(), "lstvPreview");
        EXPECT_EQ((QStringList{table->verticalHeaderItem(0)->text(), table->verticalHeaderItem(1)->text()}),
                  (QStringList{QStringLiteral("2"), QStringLiteral("3")})); // the file's line numbers

        // The preview follows every change of the mapping and the qualifier.
        ui->cmbKata2->setCurrentIndex(0);
        // Setting the single-quote qualifier strips the quotes from '佐藤 花子' in the preview at
        // once.
        ui->cmbText->setEditText(QStringLiteral("'"));
        EXPECT_EQ(previewRows(*f), (QStringList{QStringLiteral("新郎友人| |田中 太郎|ちゃん"),
                                                QStringLiteral("新婦友人| |佐藤 花子| ")}));
        // With the header box unchecked, the label line comes back as the first preview row.
        ui->cbHead->setChecked(false);
        EXPECT_EQ(previewRows(*f).first(), QStringLiteral("肩書き１| |氏名|敬称"));
        ui->cbHead->setChecked(true);

        scripted().clear();
        scripted().answers = {true};
        ui->bbtnUpdate->click();
        EXPECT_EQ(scripted().texts(QStringLiteral("information")),
                  QStringList{QStringLiteral("2 名を取り込みました。")});
        EXPECT_EQ(guests(3), (QStringList{QStringLiteral("1 新郎友人| |田中 太郎|ちゃん"),
                                          QStringLiteral("2 新婦友人| |佐藤 花子| ")}));
    }
    {
        // The next dialog offers the last mapping and qualifier for a file without names.
        auto f = openForm();
        // The remembered mapping and qualifier are offered because this file has no known names.
        // The header box stays unchecked.
        choose(*f, csvFile(QStringLiteral("s.csv"), QStringLiteral("友人,x,'山田 一郎',くん\r\n")));
        EXPECT_FALSE(ui->cbHead->isChecked());
        EXPECT_EQ((QList<int>{ui->cmbKata1->currentIndex(), ui->cmbKata2->currentIndex(), ui->cmbName->currentIndex(),
                              ui->cmbKeisho->currentIndex()}),
                  (QList<int>{1, 0, 3, 4}));
        EXPECT_EQ(ui->cmbText->currentText(), QStringLiteral("'"));
        EXPECT_EQ(previewRows(*f), QStringList{QStringLiteral("友人| |山田 一郎|くん")});
        EXPECT_EQ(control<QLabel>(f.get(), "lblPreview")->text(),
                  QStringLiteral("ファイルの行数：1 行　文字コード：Shift_JIS"));

        // A column the shorter file lacks falls back to the first item.
        choose(*f, csvFile(QStringLiteral("t.csv"), QStringLiteral("友人,山田 一郎\r\n")));
        EXPECT_EQ(
            (QList<int>{ui->cmbKata1->currentIndex(), ui->cmbName->currentIndex(), ui->cmbKeisho->currentIndex()}),
            (QList<int>{1, 0, 0}));
        // Known names alone are a header without guests, even with the box unchecked.
        scripted().clear();
        // A line made only of known names counts as a header, even with the unchecked box and with
        // ASCII 1 in 肩書き1, so the file is refused.
        choose(*f, csvFile(QStringLiteral("h.csv"), QStringLiteral("肩書き1,氏名\r\n")));
        EXPECT_EQ(scripted().texts(QStringLiteral("warning")), QStringList{QStringLiteral("ヘッダのみのデータです。")});
        EXPECT_EQ(f->fileName(), QString());
        EXPECT_TRUE(previewRows(*f).isEmpty());
    }
}

TEST_P(InpMenberTestOnEngines, DatabaseFailuresAreSaidInJapanese)
{
    ReceptionBuilder(3).guest(QStringLiteral("前の出席者")).write();
    const QString file = csvFile(QStringLiteral("g.csv"), QStringLiteral("友人,田中 太郎\r\n"));
    const QString said =
        QStringLiteral("その他ＤＢオープンエラー\r\n原因：データベースの処理が予期せず失敗しました。\r\n"
                       "出席者は変更されていません。");
    struct Case
    {
        const char *what;
        // The damage statement renames one table to GONE. Its third word is the table name, which
        // the restore step below uses.
        const char *damage; // a table gone: SQLite's "no such table", a code with no cause of its own
        // Renaming D_HED also makes the lookup on leaving the number box fail, so an error appears
        // there first.
        bool atLookup;      // the name lookup on leaving the number box fails too
    } cases[] = {
        {"reception lookup", "ALTER TABLE D_HED RENAME TO GONE", true},
        {"count of the guests to delete", "ALTER TABLE D_TABLE RENAME TO GONE", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto f = openForm();
        ui->nedtKanriNo->setValue(3);
        choose(*f, file);
        ui->cmbName->setCurrentIndex(2);
        exec(QString::fromUtf8(c.damage));
        scripted().clear();
        // The slot is called directly to run the lookup without moving the focus.
        f->nedtKanriNoExit();
        EXPECT_EQ(scripted().texts(QStringLiteral("error")), c.atLookup ? QStringList{said} : QStringList{});
        scripted().clear();
        ui->bbtnUpdate->click();
        EXPECT_EQ(scripted().all(), QStringList{QStringLiteral("error: ") + said});
        EXPECT_TRUE(f->isVisible());
        // section(' ', 2, 2) takes the third word, D_HED or D_TABLE, so the table gets its name
        // back before the guests are read.
        exec(QStringLiteral("ALTER TABLE GONE RENAME TO ") + QString::fromUtf8(c.damage).section(' ', 2, 2));
        EXPECT_EQ(guests(3), QStringList{QStringLiteral("1  | |前の出席者|様")});
    }
}

TEST_P(InpMenberTestOnEngines, AttributeColumnsChosenByHandAreImportedAndRemembered)
{
    ReceptionBuilder(4).write();
    // No name the dialog knows: every column is chosen by hand.
    const QString file =
        csvFile(QStringLiteral("a.csv"), QStringLiteral("田中 太郎,新郎側,友人,7\r\n佐藤 花子,新婦側,親族,\r\n"));
    // Builds the list's object name from its field, for example cmbAttrSIDE.
    const auto attrList = [](const TFrmInpMenber &f, const char *column) {
        return control<QComboBox>(&f, (QByteArrayLiteral("cmbAttr") + column).constData());
    };
    {
        auto f = openForm();
        ui->nedtKanriNo->setValue(4);
        choose(*f, file);
        // Folded at first; opening the section grows the dialog to show its lists.
        auto *section = control<QWidget>(f.get(), "pnlAttr");
        EXPECT_FALSE(section->isVisible());
        const int folded = f->height();
        // Space opens the folded section, while Enter only passes the toggle (see the keyboard
        // test).
        QTest::keyClick(control<QToolButton>(f.get(), "tbtnAttr"), Qt::Key_Space);
        EXPECT_TRUE(section->isVisible());
        EXPECT_GT(f->height(), folded);
        // With no header, the first row's values become the items after "no column".
        EXPECT_EQ(items(attrList(*f, "SIDE")),
                  (QStringList{QStringLiteral("対象項目無し"), QStringLiteral("田中 太郎"), QStringLiteral("新郎側"),
                               QStringLiteral("友人"), QStringLiteral("7")}));

        ui->cmbName->setCurrentIndex(1);
        // SIDE takes 新郎側/新婦側, KANKEI takes 友人/親族 and PARTY takes the number, which is empty on the
        // second line.
        attrList(*f, "SIDE")->setCurrentIndex(2);
        attrList(*f, "KANKEI")->setCurrentIndex(3);
        attrList(*f, "PARTY")->setCurrentIndex(4);
        EXPECT_EQ(control<QLabel>(f.get(), "lblPreview")->text(),
                  QStringLiteral("ファイルの行数：2 行　文字コード：Shift_JIS　属性の列：側、間柄、同席"));
        scripted().answers = {true};
        ui->bbtnUpdate->click();
        EXPECT_EQ(scripted().texts(QStringLiteral("warning")), QStringList{});
    }
    const QList<rec::GuestAttributes> stored = rec::loadAttributes(4);
    ASSERT_EQ(stored.size(), 2);
    // The stored values are codes, not text: the expected lists map 新郎側 to 1, 新婦側 to 2, 友人 to 6
    // and 親族 to 8. Party 7 is kept, and an empty party becomes 0.
    EXPECT_EQ((QList<int>{stored[0].side, stored[0].kankei, stored[0].party}), (QList<int>{1, 6, 7}));
    EXPECT_EQ((QList<int>{stored[1].side, stored[1].kankei, stored[1].party}), (QList<int>{2, 8, 0}));
    {
        // The next file without names is offered the same attribute columns; one it lacks stays at none.
        auto f = openForm();
        choose(*f, csvFile(QStringLiteral("b.csv"), QStringLiteral("山田 一郎,新郎側,上司\r\n")));
        // PARTY was column 4, which the three-column file lacks, so it falls back to 0. GIFT was
        // never chosen.
        EXPECT_EQ((QList<int>{attrList(*f, "SIDE")->currentIndex(), attrList(*f, "KANKEI")->currentIndex(),
                              attrList(*f, "PARTY")->currentIndex(), attrList(*f, "GIFT")->currentIndex()}),
                  (QList<int>{2, 3, 0, 0}));
    }
}
