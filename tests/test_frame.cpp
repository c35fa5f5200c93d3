// The base form and the editing-form frame, proven with a small form.
#include "forms/FrmEditBaseU.h"
#include "forms/FrmSrcKanriU.h"
#include "support/Controls.h"
#include "support/Fixture.h"
#include "support/TestEnv.h"
#include "widgets/TNumberEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {
// The frame's own controls, found by their design names; the name is a box
// or a label depending on the settings, the other one is null.
struct FrameControls
{
    // lblKanriNm and edtKanriNm use plain findChild so that the one the settings did not create is
    // simply null. The close button is found under its design name bbtnEnd.
    explicit FrameControls(const QObject &f)
        : pnlKanri(control<QFrame>(&f, "pnlKanri")), nedtKanriNo(control<TNumberEdit>(&f, "nedtKanriNo")),
          lblKanriNm(f.findChild<QLabel *>(QStringLiteral("lblKanriNm"))),
          edtKanriNm(f.findChild<QLineEdit *>(QStringLiteral("edtKanriNm"))),
          bbtnSet(control<QPushButton>(&f, "bbtnSet")), bbtnCancel(control<QPushButton>(&f, "bbtnCancel")),
          bbtnExecute(control<QPushButton>(&f, "bbtnExecute")), bbtnClose(control<QPushButton>(&f, "bbtnEnd"))
    {}
    QFrame *pnlKanri;
    TNumberEdit *nedtKanriNo;
    QLabel *lblKanriNm;
    QLineEdit *edtKanriNm;
    QPushButton *bbtnSet, *bbtnCancel, *bbtnExecute, *bbtnClose;
};

// A form that loads the reception's name into one resettable input.
class TFrmSample : public TFrmEditBase
{
public:
    // The inputs are parented to inputArea(), so they are enabled and disabled with it when the
    // frame switches between header and input state.
    explicit TFrmSample(const EditFormSettings &s = {}) : TFrmEditBase(s)
    {
        edtTitle = new QLineEdit(inputArea());
        edtTitle->setObjectName(QStringLiteral("edtTitle"));
        edtTitle->setProperty("Tag", 1);
        // The hint is split at '|'. StatusBarClockHintsAndKeys expects the part before it as the
        // tool tip and the part after it in status panel 3.
        setHint(edtTitle, QStringLiteral("題名|披露宴の題名です。"));
        memo = new QPlainTextEdit(inputArea());
        auto *l = new QVBoxLayout(inputArea());
        l->addWidget(edtTitle);
        l->addWidget(memo);
    }
    QLineEdit *edtTitle;
    QPlainTextEdit *memo;
    // Initialised after TFrmEditBase(s) but before this constructor's body, so the frame's
    // controls exist by then. It does not look up edtTitle or memo.
    const FrameControls ui{*this};
    // Number passed to the last loadInput call; 0 until the first load.
    int loaded = 0;
    // When non-empty, checkOnSet refuses the set with this text after the base checks pass. Tests
    // use it to stand for a form's own refusal.
    QString extraRefusal;

protected:
    // The base checks run first, so a missing or unknown number is refused with the frame's
    // warning before extraRefusal is looked at. Returning false keeps the header state.
    bool checkOnSet(int n) override
    {
        if (!TFrmEditBase::checkOnSet(n))
            return false;
        if (!extraRefusal.isEmpty()) {
            refuse(extraRefusal);
            return false;
        }
        return true;
    }
    // The D_TABLE count lets a load fail after edtTitle is already filled.
    // UncaughtDatabaseErrorEndsTheActionOnly drops D_TABLE and expects the title emptied again.
    void loadInput(int n) override
    {
        loaded = n;
        TQuery q;
        q << QStringLiteral("SELECT ENTITLE FROM D_HED WHERE KANRINO = :KANRINO");
        q.SetParam(QStringLiteral("KANRINO"), n);
        q.Open();
        edtTitle->setText(q.AsString(QStringLiteral("ENTITLE")));
        // The same TQuery is closed before its SQL text is replaced for the second query.
        q.Close();
        q << QStringLiteral("SELECT COUNT(*) AS N FROM D_TABLE WHERE KANRINO = :KANRINO");
        q.SetParam(QStringLiteral("KANRINO"), n);
        q.Open();
    }
};

// ASSERT_TRUE in a void helper returns only from this helper on failure, and the calling test goes
// on. Key and focus checks need the window active.
void showAndActivate(QWidget &w)
{
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}
} // namespace

// Writes two receptions. Number 12 has a title and a name padded with blanks, and number 3 has no
// name. Tests use them for trimming, NULL names and, with numbers such as 77 or 99, unregistered
// ones.
class Frame : public KivoraTest
{
protected:
    void SetUp() override
    {
        KivoraTest::SetUp();
        openFreshDatabase();
        ReceptionBuilder(12)
            .bare()
            .named(QStringLiteral("  O'Brien 様  "))
            .with([](rec::Reception &r) { r.enTitle = QStringLiteral("御結婚披露宴"); })
            .write();
        ReceptionBuilder(3).bare().write(); // no name
    }
};

// In the header state only the number panel and the set button work, and the inputs are silver. In
// the input state the panel is disabled, the inputs are white, and cancel and execute are shown.
TEST_F(Frame, HeaderAndInputStates)
{
    TFrmSample f;
    showAndActivate(f);
    EXPECT_TRUE(f.isHeaderState());
    EXPECT_TRUE(f.ui.bbtnSet->isVisible());
    EXPECT_FALSE(f.ui.bbtnCancel->isVisible());
    EXPECT_FALSE(f.ui.bbtnExecute->isVisible());
    EXPECT_FALSE(f.inputArea()->isEnabled());
    EXPECT_EQ(TFrmEditBase::inputColor(f.edtTitle), TFrmEditBase::Silver);
    EXPECT_EQ(TFrmEditBase::inputColor(f.ui.nedtKanriNo), TFrmEditBase::White);
    EXPECT_EQ(f.ui.bbtnCancel->text(), QStringLiteral(" ｷｬﾝｾﾙ "));
    EXPECT_EQ(f.ui.bbtnCancel->statusTip(), QStringLiteral("入力をキャンセルします。"));
    EXPECT_EQ(f.ui.bbtnCancel->focusPolicy() & Qt::TabFocus, 0); // skipped by Tab

    // Refusals keep the header state and focus the number box.
    struct Case
    {
        int number;
        QString extra;
        QString warning;
    } refusals[] = {
        {0, {}, QStringLiteral("管理番号が入力されていません。")},
        {99, {}, QStringLiteral("登録されていない管理番号です。")},
        {12, QStringLiteral("出席者が登録されていません。"), QStringLiteral("出席者が登録されていません。")},
    };
    // The log is cleared for each case, so exactly one warning is expected. 0 is refused as
    // missing and 99 as unregistered. 12 exists, so it is refused only through extraRefusal, which
    // shows a form's own refusal keeps the header state and the focus the same way.
    for (const Case &c : refusals) {
        scripted().asked.clear();
        f.extraRefusal = c.extra;
        f.ui.nedtKanriNo->setValue(c.number);
        f.ui.bbtnSet->click();
        EXPECT_EQ(scripted().texts(QStringLiteral("warning")), QStringList{c.warning});
        EXPECT_TRUE(f.isHeaderState());
        EXPECT_EQ(QApplication::focusWidget(), f.ui.nedtKanriNo);
    }
    // Cleared so the following set of 12 passes checkOnSet.
    f.extraRefusal.clear();

    f.ui.nedtKanriNo->setValue(12);
    f.ui.bbtnSet->click();
    EXPECT_FALSE(f.isHeaderState());
    EXPECT_EQ(f.loaded, 12);
    EXPECT_EQ(f.edtTitle->text(), QStringLiteral("御結婚披露宴"));
    // On entering the input state the colours swap: the inputs turn white and the number box
    // silver.
    EXPECT_EQ(TFrmEditBase::inputColor(f.edtTitle), TFrmEditBase::White);
    EXPECT_EQ(TFrmEditBase::inputColor(f.ui.nedtKanriNo), TFrmEditBase::Silver);
    EXPECT_FALSE(f.ui.bbtnSet->isVisible());
    EXPECT_TRUE(f.ui.bbtnCancel->isVisible());
    EXPECT_TRUE(f.ui.bbtnExecute->isVisible());
    EXPECT_FALSE(f.ui.pnlKanri->isEnabled());
    EXPECT_TRUE(f.inputArea()->isEnabled());

    // Cancel: No keeps everything, Yes returns to the header emptied.
    f.edtTitle->setText(QStringLiteral("typed"));
    scripted().asked.clear();
    // Two answers for two clicks. The first question gets No and nothing changes; the second gets
    // Yes and empties the inputs.
    scripted().answers = {false, true};
    f.ui.bbtnCancel->click();
    EXPECT_FALSE(f.isHeaderState());
    EXPECT_EQ(f.edtTitle->text(), QStringLiteral("typed"));
    f.ui.bbtnCancel->click();
    EXPECT_EQ(
        scripted().texts(QStringLiteral("question")),
        (QStringList{QStringLiteral("管理番号入力に戻りますか？"), QStringLiteral("管理番号入力に戻りますか？")}));
    EXPECT_TRUE(f.isHeaderState());
    // The reception just left is proposed again.
    EXPECT_EQ(f.ui.nedtKanriNo->value(), 12);
    // The label shows the name trimmed of the blanks it was stored with.
    EXPECT_EQ(f.ui.lblKanriNm->text(), QStringLiteral("O'Brien 様"));
    EXPECT_TRUE(f.edtTitle->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), f.ui.nedtKanriNo);
}

// nedtKanriNoExit is called directly, so no window or focus change is needed. 12 gives the trimmed
// name, 3 gives empty for its NULL name, and 77 clears even a label preset to x.
TEST_F(Frame, NumberLookupOnLeavingTheBox)
{
    TFrmSample plain;
    EditFormSettings editable;
    // With editableName the form has edtKanriNm instead of lblKanriNm, which is why FrameControls
    // looks up both.
    editable.editableName = true;
    TFrmSample registration(editable);

    plain.ui.nedtKanriNo->setValue(12);
    plain.nedtKanriNoExit();
    EXPECT_EQ(plain.ui.lblKanriNm->text(), QStringLiteral("O'Brien 様")); // blanks around removed
    plain.ui.nedtKanriNo->setValue(3);
    plain.nedtKanriNoExit();
    EXPECT_TRUE(plain.ui.lblKanriNm->text().isEmpty()); // NULL name
    plain.ui.lblKanriNm->setText(QStringLiteral("x"));
    plain.ui.nedtKanriNo->setValue(77);
    plain.nedtKanriNoExit();
    EXPECT_TRUE(plain.ui.lblKanriNm->text().isEmpty()); // unregistered

    // The registration form keeps what was typed on a miss.
    registration.ui.edtKanriNm->setText(QStringLiteral("新しい披露宴"));
    registration.ui.nedtKanriNo->setValue(77);
    registration.nedtKanriNoExit();
    EXPECT_EQ(registration.ui.edtKanriNm->text(), QStringLiteral("新しい披露宴"));
    registration.ui.nedtKanriNo->setValue(12);
    registration.nedtKanriNoExit();
    EXPECT_EQ(registration.ui.edtKanriNm->text(), QStringLiteral("O'Brien 様"));
}

TEST_F(Frame, CloseQuestionOnlyWhenSomethingWouldBeLost)
{
    EditFormSettings list;
    // Replaces the unsaved-data question. The cases show it is asked in the input state even when
    // nothing changed, but not in the header state.
    list.inputCloseText = QStringLiteral("印刷されていません。\r\n終了しますか？");
    EditFormSettings print;
    // An emptied inputCloseText makes the form ask the plain 終了しますか？ in every state, the header
    // included.
    print.inputCloseText.clear();
    const QString unsaved = QStringLiteral("現在更新中のデータは保存されません。\r\n終了しますか？");
    struct Case
    {
        EditFormSettings settings;
        QString header, changed, unchanged; // the question asked; empty: closes at once
    } cases[] = {
        {EditFormSettings{}, QString(), unsaved, QString()},
        // A form's own reminder is asked whether or not anything changed.
        {list, QString(), QStringLiteral("印刷されていません。\r\n終了しますか？"),
         QStringLiteral("印刷されていません。\r\n終了しますか？")},
        // A form that always asks the plain question keeps asking it.
        {print, QStringLiteral("終了しますか？"), QStringLiteral("終了しますか？"), QStringLiteral("終了しますか？")},
    };
    // What is done in the input state before 閉じる, and whether it is a change.
    const struct
    {
        const char *what;
        std::function<void(TFrmSample &)> act;
        bool change;
    } edits[] = {
        {"nothing", [](TFrmSample &) {}, false},
        {"typed back",
         [](TFrmSample &f) {
             f.edtTitle->setText(QStringLiteral("x"));
             f.edtTitle->setText(QStringLiteral("御結婚披露宴"));
         },
         false},
        {"title", [](TFrmSample &f) { f.edtTitle->setText(QStringLiteral("unsaved")); }, true},
        {"memo", [](TFrmSample &f) { f.memo->setPlainText(QStringLiteral("note")); }, true},
    };
    // For each settings case, the header state is checked once, then each edit on a fresh form set
    // to reception 12.
    for (const Case &c : cases) {
        {
            // The header state holds nothing: Esc closes at once.
            TFrmSample f(c.settings);
            showAndActivate(f);
            scripted().asked.clear();
            // A yes is queued for the case that asks, then cleared so it cannot answer a question
            // in the next form.
            scripted().answers = {true};
            QTest::keyClick(f.ui.nedtKanriNo, Qt::Key_Escape);
            EXPECT_FALSE(f.isVisible());
            EXPECT_EQ(scripted().texts(QStringLiteral("question")),
                      c.header.isEmpty() ? QStringList() : QStringList{c.header});
            scripted().answers.clear();
        }
        for (const auto &e : edits) {
            TFrmSample f(c.settings);
            showAndActivate(f);
            f.ui.nedtKanriNo->setValue(12);
            f.ui.bbtnSet->click();
            e.act(f);
            const QString expected = e.change ? c.changed : c.unchanged;
            const QString before = f.edtTitle->text();
            scripted().asked.clear();
            // No, then Yes: the close click gets No, and the Esc that follows gets Yes. So each
            // case that asks records its question twice.
            scripted().answers = {false, true};
            f.ui.bbtnClose->click();
            // An empty expected question means the first click closes at once, with no question
            // recorded.
            if (expected.isEmpty()) {
                EXPECT_FALSE(f.isVisible()) << e.what;
                EXPECT_TRUE(scripted().asked.isEmpty()) << e.what;
                continue;
            }
            // No keeps the form as it was; Yes closes.
            EXPECT_TRUE(f.isVisible()) << e.what;
            EXPECT_EQ(f.edtTitle->text(), before) << e.what;
            // Esc from an input asks the same question as the close button, and this time the
            // answer is Yes.
            QTest::keyClick(f.edtTitle, Qt::Key_Escape);
            EXPECT_FALSE(f.isVisible()) << e.what;
            EXPECT_EQ(scripted().texts(QStringLiteral("question")), (QStringList{expected, expected})) << e.what;
        }
    }
}

// The last reception set is remembered beyond any one form. Each new form proposes it in the
// number box with its name and the focus.
TEST_F(Frame, TheLastReceptionIsProposedToTheNextForm)
{
    {
        TFrmSample first;
        showAndActivate(first);
        EXPECT_EQ(first.ui.nedtKanriNo->value(), 0); // nothing worked on yet
        first.ui.nedtKanriNo->setValue(12);
        first.ui.bbtnSet->click();
        ASSERT_FALSE(first.isHeaderState());
        first.close();
    }
    TFrmSample next;
    showAndActivate(next);
    EXPECT_EQ(next.ui.nedtKanriNo->value(), 12);
    EXPECT_EQ(next.ui.lblKanriNm->text(), QStringLiteral("O'Brien 様"));
    EXPECT_EQ(QApplication::focusWidget(), next.ui.nedtKanriNo);
    EXPECT_EQ(next.ui.nedtKanriNo->selectedText(), QStringLiteral("12")); // typing replaces it
    // Enter goes on: to " 設 定 ", which the next Enter presses.
    QTest::keyClick(next.ui.nedtKanriNo, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), next.ui.bbtnSet);
    QTest::keyClick(next.ui.bbtnSet, Qt::Key_Return);
    EXPECT_FALSE(next.isHeaderState());
    EXPECT_EQ(next.loaded, 12);

    // Another number typed over the proposal becomes the next proposal.
    scripted().answers = {true};
    next.bbtnCancelClick();
    EXPECT_EQ(next.ui.nedtKanriNo->value(), 12);
    // After the cancel the focus is back in the number box with its text selected, so typing 3
    // replaces the 12.
    QTest::keyClicks(next.ui.nedtKanriNo, QStringLiteral("3"));
    EXPECT_EQ(next.ui.nedtKanriNo->value(), 3);
    next.ui.bbtnSet->click();
    // Setting 3 makes it the proposal, as the third form shows.
    EXPECT_EQ(next.loaded, 3);
    next.close();
    TFrmSample third;
    showAndActivate(third);
    EXPECT_EQ(third.ui.nedtKanriNo->value(), 3);
    third.close();

    // The registration form proposes it too; a new number typed over it
    // does not take the proposed name along.
    {
        EditFormSettings editable;
        editable.editableName = true;
        TFrmSample registration(editable);
        showAndActivate(registration);
        EXPECT_EQ(registration.ui.nedtKanriNo->value(), 3);
        registration.ui.nedtKanriNo->setValue(12);
        registration.ui.bbtnSet->click();
        ASSERT_FALSE(registration.isHeaderState());
        registration.close();
    }
    {
        EditFormSettings editable;
        editable.editableName = true;
        TFrmSample registration(editable);
        showAndActivate(registration);
        ASSERT_EQ(registration.ui.nedtKanriNo->value(), 12);
        EXPECT_EQ(registration.ui.edtKanriNm->text(), QStringLiteral("O'Brien 様"));
        // Leaving the box with the unknown 78 clears the proposed name. In
        // NumberLookupOnLeavingTheBox, by contrast, a name the user typed was kept on a miss.
        registration.ui.nedtKanriNo->setValue(78);
        registration.nedtKanriNoExit();
        EXPECT_TRUE(registration.ui.edtKanriNm->text().isEmpty());
    }

    // A reception deleted since is not proposed.
    exec(QStringLiteral("DELETE FROM D_HED WHERE KANRINO = 12"));
    TFrmSample fourth;
    showAndActivate(fourth);
    EXPECT_EQ(fourth.ui.nedtKanriNo->value(), 0);
    EXPECT_TRUE(fourth.ui.lblKanriNm->text().isEmpty());
}

TEST_F(Frame, SearchPicksANumber)
{
    TFrmSample f;
    showAndActivate(f);
    // execHook is handed the dialog that spbKanriSrcClick opens, and its return value is the
    // result the caller sees. The lambda drives the dialog instead of a user.
    TFrmSrcKanri::execHook = [](TFrmSrcKanri &dlg) {
        dlg.loadRows();
        EXPECT_EQ(dlg.rowCount(), 2);
        // The rows come with 3 first and 12 second, as SearchDialogRowsButtonsAndColumns checks,
        // so row 1 picks 12.
        control<QTableView>(&dlg, "DBGKanri")->selectRow(1);
        dlg.bbtnExecuteClick();
        return dlg.result();
    };
    f.spbKanriSrcClick();
    EXPECT_EQ(f.ui.nedtKanriNo->value(), 12);
    EXPECT_EQ(f.ui.lblKanriNm->text(), QStringLiteral("O'Brien 様"));
    // After a choice the focus goes to the set button. After a cancel it returns to the number
    // box, as below.
    EXPECT_EQ(QApplication::focusWidget(), f.ui.bbtnSet);

    TFrmSrcKanri::execHook = [](TFrmSrcKanri &dlg) {
        dlg.reject();
        return dlg.result();
    };
    f.spbKanriSrcClick();
    EXPECT_EQ(f.ui.nedtKanriNo->value(), 12); // unchanged
    EXPECT_EQ(QApplication::focusWidget(), f.ui.nedtKanriNo);
}

TEST_F(Frame, SearchDialogRowsButtonsAndColumns)
{
    {
        TFrmSrcKanri dlg;
        // A fixed size gives the grid a definite width to split between its two columns.
        dlg.resize(434, 300);
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("管理番号選択"));
        EXPECT_EQ(dlg.statusTitle(), QStringLiteral("管理番号選択"));
        EXPECT_EQ(dlg.rowCount(), 2);
        EXPECT_TRUE(control<QPushButton>(&dlg, "bbtnExecute")->isEnabled());
        QTableView *grid = control<QTableView>(&dlg, "DBGKanri");
        EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral("3"));
        EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QString()); // NULL name
        EXPECT_EQ(grid->model()->index(1, 1).data().toString(), QStringLiteral("  O'Brien 様  "));
        // Checked against the grid's actual width, which depends on the dialog's layout, rather
        // than against fixed numbers.
        const auto [c1, c2] = TFrmSrcKanri::columnWidths(grid->width());
        EXPECT_EQ(grid->columnWidth(0), c1);
        EXPECT_EQ(grid->columnWidth(1), c2);
        EXPECT_EQ(dlg.minimumSize(), QSize(300, 200));
        QTest::keyClick(grid, Qt::Key_Escape); // Esc = Cancel, no question
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_EQ(dlg.selectedNo(), 0);
        EXPECT_TRUE(scripted().asked.isEmpty());
    }
    // Both pairs hold a 1:4 ratio and sum to less than the width given: 300 of 334 and 65 of 100.
    EXPECT_EQ(TFrmSrcKanri::columnWidths(334), (std::pair<int, int>{60, 240}));
    EXPECT_EQ(TFrmSrcKanri::columnWidths(100), (std::pair<int, int>{13, 52}));

    // With both receptions deleted the dialog opens empty. Execute is disabled, and calling its
    // handler directly neither picks a number nor closes the dialog.
    for (int n : {3, 12})
        rec::deleteReception(n);
    TFrmSrcKanri empty;
    empty.show();
    EXPECT_EQ(empty.rowCount(), 0);
    EXPECT_FALSE(control<QPushButton>(&empty, "bbtnExecute")->isEnabled());
    empty.bbtnExecuteClick(); // a double click on an empty grid does nothing
    EXPECT_EQ(empty.selectedNo(), 0);
    EXPECT_TRUE(empty.isVisible());

    // A query that fails is shown with the database's text; nothing to choose.
    exec(QStringLiteral("DROP TABLE D_HED"));
    TFrmSrcKanri failing;
    failing.show();
    const QStringList errors = scripted().texts(QStringLiteral("error"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("D_HED"))) << errors[0].toStdString();
    EXPECT_EQ(failing.rowCount(), 0);
    EXPECT_FALSE(control<QPushButton>(&failing, "bbtnExecute")->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Timer1TimerAt is driven with fixed times, so the clock checks do not depend on the real clock.
// Minutes are shown without seconds: 23:59:59 shows 23:59, and one second past midnight rolls the
// date to 2027/01/01.
TEST_F(Frame, StatusBarClockHintsAndKeys)
{
    TFrmSample f;
    showAndActivate(f);
    EXPECT_EQ(f.stb()->panel(0)->width(), 80);
    EXPECT_EQ(f.stb()->panel(1)->width(), 50);
    EXPECT_EQ(f.stb()->panel(2)->width(), 100);
    EXPECT_GE(f.stb()->panel(3)->width(), 200);
    EXPECT_EQ(f.stb()->panelText(0), QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
    f.Timer1TimerAt(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
    EXPECT_EQ(f.stb()->panelText(0), QStringLiteral("2026/12/31"));
    EXPECT_EQ(f.stb()->panelText(1), QStringLiteral("23:59"));
    f.Timer1TimerAt(QDateTime(QDate(2027, 1, 1), QTime(0, 0, 1)));
    EXPECT_EQ(f.stb()->panelText(0), QStringLiteral("2027/01/01"));
    EXPECT_EQ(f.stb()->panelText(1), QStringLiteral("00:00"));

    // The long hint of the control under the mouse reaches panel 3.
    QStatusTipEvent tip(f.edtTitle->statusTip());
    QApplication::sendEvent(f.edtTitle, &tip);
    EXPECT_EQ(f.stb()->panelText(3), QStringLiteral("披露宴の題名です。"));
    EXPECT_EQ(f.edtTitle->toolTip(), QStringLiteral("題名"));

    // Enter moves on, except in a multi-line editor.
    f.ui.nedtKanriNo->setValue(12);
    f.ui.bbtnSet->click();
    f.edtTitle->setFocus();
    QTest::keyClick(f.edtTitle, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.memo);
    // Return in the QPlainTextEdit inserts a newline and keeps the focus there.
    QTest::keyClick(f.memo, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.memo);
    EXPECT_EQ(f.memo->toPlainText(), QStringLiteral("\n"));
}

// Right after a message box the form may not be the active window yet (no
// window manager gives it back); Enter still presses the form's own button.
TEST_F(Frame, EnterActsOnTheFormsFocusWhileAnotherWindowIsActive)
{
    TFrmSample f;
    showAndActivate(f);
    f.ui.nedtKanriNo->setValue(12);
    f.ui.bbtnSet->setFocus();
    QLineEdit other;
    showAndActivate(other);
    ASSERT_TRUE(!QApplication::focusWidget() || QApplication::focusWidget()->window() != &f);
    // The key event goes straight to bbtnSet while the other window is active, and it still sets
    // reception 12.
    QTest::keyClick(f.ui.bbtnSet, Qt::Key_Return);
    EXPECT_FALSE(f.isHeaderState());
}

// A failing database call must be reported and end only the action in progress. The form stays
// open and keeps a consistent state.
TEST_F(Frame, UncaughtDatabaseErrorEndsTheActionOnly)
{
    TFrmSample f;
    showAndActivate(f);
    exec(QStringLiteral("DROP TABLE D_HED"));
    f.ui.nedtKanriNo->setValue(12);
    // Through the application's event handling: the lookup on leaving the
    // number box and the set itself both fail and are both reported.
    QTest::mouseClick(f.ui.bbtnSet, Qt::LeftButton);
    const QStringList errors = scripted().texts(QStringLiteral("error"));
    ASSERT_FALSE(errors.isEmpty());
    for (const QString &e : errors)
        EXPECT_TRUE(e.contains(QStringLiteral("D_HED"))) << e.toStdString();
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.isHeaderState());

    // A load that fails half-way leaves the whole form in the header state.
    scripted().asked.clear();
    // D_HED is recreated with just the three columns the sample reads, and 12 is re-inserted.
    // D_TABLE is then dropped, so the load fails at its second query, after the title was filled.
    exec(QStringLiteral("CREATE TABLE D_HED (KANRINO INTEGER PRIMARY KEY, KANRINM TEXT, ENTITLE TEXT)"));
    exec(QStringLiteral("INSERT INTO D_HED VALUES (12, 'x', '題')"));
    exec(QStringLiteral("DROP TABLE D_TABLE"));
    QTest::mouseClick(f.ui.bbtnSet, Qt::LeftButton);
    // Exactly one error this time: the number lookup works, and only the load fails.
    ASSERT_EQ(scripted().texts(QStringLiteral("error")).size(), 1);
    EXPECT_TRUE(f.isHeaderState());
    EXPECT_TRUE(f.ui.bbtnSet->isVisible());
    EXPECT_FALSE(f.ui.bbtnExecute->isVisible());
    EXPECT_TRUE(f.ui.pnlKanri->isEnabled());
    EXPECT_FALSE(f.inputArea()->isEnabled());
    // The title filled before the failure is emptied again. The frame is back in the header state,
    // with the number kept and the box white.
    EXPECT_TRUE(f.edtTitle->text().isEmpty());
    EXPECT_EQ(TFrmEditBase::inputColor(f.ui.nedtKanriNo), TFrmEditBase::White);
    EXPECT_EQ(f.ui.nedtKanriNo->value(), 12);
}
