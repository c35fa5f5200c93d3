// The guest attributes form: loading, a value set on many selected rows at
// once, the guesses from title lines, the filter and counts, and saving.
#include "forms/FrmSetAttrU.h"
#include "support/Controls.h"
#include "support/Fixture.h"
#include "support/TestEnv.h"
#include "widgets/TNumberEdit.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

class SetAttr : public KivoraTest
{
protected:
    // SetUp returns early when openFreshDatabase skipped or failed fatally, since the rest needs a
    // database. Otherwise it builds reception 3 with six guests, each with title lines and the
    // honorific 様. It then enters 3 in the form and presses set, leaving the header state.
    void SetUp() override
    {
        KivoraTest::SetUp();
        openFreshDatabase();
        if (IsSkipped() || HasFatalFailure())
            return;
        setDmMAIN(&dm);
        ReceptionBuilder b(3);
        const char *guests[][3] = {
            {"新郎上司", "株式会社サンプル 部長", "青木 一郎"},
            {"新郎友人", "東都大学 同期", "井上 二郎"},
            {"新婦友人", "", "上田 花子"},
            {"新婦叔母", "", "江藤 春子"},
            {"新郎父", "", "青木 太郎"},
            {"株式会社サンプル", "", "小野 三郎"},
        };
        for (const auto &g : guests) {
            rec::Attendee a;
            a.kata1 = QString::fromUtf8(g[0]);
            a.kata2 = QString::fromUtf8(g[1]);
            a.name = QString::fromUtf8(g[2]);
            a.keisho = QStringLiteral("様");
            b.guest(a);
        }
        b.write();
        // Only guest 2 has a stored attribute row, so loadAttributes(3) returns one row until a
        // save.
        rec::GuestAttributes set; // the planner's own value for guest 2
        set.kjnNo = 2;
        set.side = 2;
        rec::saveAttributes(3, {set});
        // The form is created only after setDmMAIN. TearDown destroys the form before clearing the
        // data module.
        form = std::make_unique<TFrmSetAttr>();
        form->show();
        control<TNumberEdit>(form.get(), "nedtKanriNo")->setValue(3);
        control<QPushButton>(form.get(), "bbtnSet")->click();
        ASSERT_FALSE(form->isHeaderState());
        grid = control<QTableWidget>(form.get(), "grdAttr");
    }
    void TearDown() override
    {
        form.reset();
        setDmMAIN(nullptr);
        KivoraTest::TearDown();
    }

    // A field's column is FirstAttrColumn plus its enum value, so the grid columns follow the
    // order of attr::Field.
    QString cell(int row, attr::Field f) const
    {
        return grid->item(row, TFrmSetAttr::FirstAttrColumn + int(f))->text();
    }
    void selectRows(const QList<int> &rows)
    {
        // The selection is cleared first, so each call replaces the earlier selection instead of
        // adding to it.
        grid->clearSelection();
        for (int r : rows)
            grid->selectionModel()->select(grid->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    void setValue(attr::Field f, const QString &value)
    {
        // The field combo index is the enum value. The value is typed as text, so values outside
        // the list, such as "ABC", can be tried.
        control<QComboBox>(form.get(), "cmbField")->setCurrentIndex(int(f));
        control<QComboBox>(form.get(), "cmbValue")->setCurrentText(value);
    }
    void save()
    {
        // The save's confirmation is answered yes. A return to the header state shows that the
        // save finished.
        scripted().answers = {true};
        control<QPushButton>(form.get(), "bbtnExecute")->click();
        ASSERT_TRUE(form->isHeaderState());
    }

    std::unique_ptr<TFrmSetAttr> form;
    QTableWidget *grid = nullptr;
};

} // namespace

// The cases that load and save records, on the file and on the test server.
using SetAttrOnEngines = OnEngines<SetAttr>;
// The TEST_P cases run on both engines, while the TEST_F cases use the fixture's default database.
KIVORA_ON_BOTH_ENGINES(SetAttrOnEngines);

TEST_P(SetAttrOnEngines, ShowsEveryGuestWithStoredValuesAndDefaults)
{
    ASSERT_EQ(grid->rowCount(), 6);
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("青木 一郎"));
    EXPECT_EQ(grid->item(0, 3)->text(), QStringLiteral("株式会社サンプル 部長"));
    EXPECT_FALSE(grid->item(0, 1)->flags() & Qt::ItemIsEditable);
    // Guest 2's stored side of 2 shows as 新婦側. Guest 1 has nothing stored and shows the defaults
    // 未設定 and 通常.
    EXPECT_EQ(cell(1, attr::Field::Side), QStringLiteral("新婦側"));
    EXPECT_EQ(cell(0, attr::Field::Side), QStringLiteral("未設定"));
    EXPECT_EQ(cell(0, attr::Field::Meal), QStringLiteral("通常"));
    EXPECT_TRUE(control<QLabel>(form.get(), "lblCounts")->text().contains(QStringLiteral("新婦側 1")));
}

TEST_F(SetAttr, GuessFillsOnlyWhatIsNotSetAndSaysHowMany)
{
    // Five guests get something filled. Rows 0, 2, 3 and 4 get a side and a relation, and row 1
    // gets only a relation because its side was already stored. Row 5's title line yields no
    // guess.
    form->guessFromTitles();
    EXPECT_EQ(scripted().texts(QStringLiteral("information")),
              QStringList{QStringLiteral("5 人の側・間柄を肩書きから推定しました。")});
    const QStringList sides = {QStringLiteral("新郎側"), QStringLiteral("新婦側"), QStringLiteral("新婦側"),
                               QStringLiteral("新婦側"), QStringLiteral("新郎側"), QStringLiteral("未設定")};
    const QStringList relations = {QStringLiteral("上司"), QStringLiteral("友人"), QStringLiteral("友人"),
                                   QStringLiteral("親族"), QStringLiteral("両親"), QStringLiteral("未設定")};
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(cell(row, attr::Field::Side), sides[row]); // row 1 keeps the planner's 新婦側
        EXPECT_EQ(cell(row, attr::Field::Kankei), relations[row]);
    }
}

// Gift B goes to rows 0, 2 and 3, which are guests 1, 3 and 4, so the counts show B 3 and none 3.
// Party 7 goes to rows 4 and 5, which are guests 5 and 6.
TEST_P(SetAttrOnEngines, AValueSetOnSelectedRowsAtOnceIsSaved)
{
    selectRows({0, 2, 3});
    setValue(attr::Field::Gift, QStringLiteral("B"));
    ASSERT_TRUE(form->applyToSelection());
    selectRows({4, 5});
    setValue(attr::Field::Party, QStringLiteral("7"));
    ASSERT_TRUE(form->applyToSelection());
    EXPECT_TRUE(control<QLabel>(form.get(), "lblCounts")->text().contains(QStringLiteral("引出物：B 3、なし 3")))
        << control<QLabel>(form.get(), "lblCounts")->text().toStdString();

    // A value the column does not take changes nothing.
    setValue(attr::Field::Gift, QStringLiteral("ABC"));
    EXPECT_FALSE(form->applyToSelection());
    EXPECT_EQ(scripted().texts(QStringLiteral("warning")),
              QStringList{QStringLiteral("引出物 に「ABC」は設定できません。")});
    EXPECT_EQ(cell(4, attr::Field::Gift), QString());

    save();
    QList<int> gifts, parties;
    for (const rec::GuestAttributes &a : rec::loadAttributes(3)) {
        if (a.gift == QLatin1String("B"))
            gifts << a.kjnNo;
        if (a.party == 7)
            parties << a.kjnNo;
    }
    EXPECT_EQ(gifts, (QList<int>{1, 3, 4}));
    EXPECT_EQ(parties, (QList<int>{5, 6}));
    // Five guests got new values and guest 2 already had a row, which makes six rows.
    EXPECT_EQ(rec::loadAttributes(3).size(), 6); // guest 2 kept his side, the others got values
}

TEST_F(SetAttr, FilterAndSortWorkOnAnyColumnAndBulkSetSkipsHiddenRows)
{
    // The filter matches any column. Row 1 matches through its side cell, and rows 2 and 3 match
    // through their first title line.
    control<QLineEdit>(form.get(), "edtFilter")->setText(QStringLiteral("新婦"));
    QList<int> visible;
    for (int row = 0; row < grid->rowCount(); ++row)
        if (!grid->isRowHidden(row))
            visible << row;
    EXPECT_EQ(visible, (QList<int>{1, 2, 3})); // row 1 by its side, 2 and 3 by their titles

    selectRows({0, 1, 2, 3, 4, 5});
    setValue(attr::Field::Meal, QStringLiteral("不要"));
    // All six rows are selected, but only the visible ones change. Row 0 keeps 通常 while row 2 gets
    // 不要.
    ASSERT_TRUE(form->applyToSelection());
    EXPECT_EQ(cell(0, attr::Field::Meal), QStringLiteral("通常"));
    EXPECT_EQ(cell(2, attr::Field::Meal), QStringLiteral("不要"));

    control<QLineEdit>(form.get(), "edtFilter")->clear();
    // Sorting descending by the number column gives 6, 5, 4, 3, 2, 1, so row 3 now holds guest 3.
    grid->sortByColumn(0, Qt::DescendingOrder);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("6"));
    EXPECT_EQ(grid->item(5, 0)->text(), QStringLiteral("1"));
    EXPECT_EQ(cell(3, attr::Field::Meal), QStringLiteral("不要")); // guest 3's row moved with him
    save();
    rec::GuestAttributes third;
    for (const rec::GuestAttributes &a : rec::loadAttributes(3))
        if (a.kjnNo == 3)
            third = a;
    // The meal 不要 is stored as 3.
    EXPECT_EQ(third.meal, 3);
}

TEST_P(SetAttrOnEngines, ACellThatIsNotUnderstoodStopsTheSave)
{
    // Row 2 is guest 3. The text cannot be read as a carfare, so the save stops before writing:
    // the form stays out of the header state and only SetUp's single stored row remains.
    grid->item(2, TFrmSetAttr::FirstAttrColumn + int(attr::Field::Carfare))->setText(QStringLiteral("たくさん"));
    control<QPushButton>(form.get(), "bbtnExecute")->click();
    EXPECT_FALSE(form->isHeaderState());
    EXPECT_EQ(scripted().texts(QStringLiteral("warning")),
              QStringList{QStringLiteral("番号 3 のお車代「たくさん」は設定できません。")});
    EXPECT_EQ(rec::loadAttributes(3).size(), 1);
}

TEST_F(SetAttr, ClosingAsksOnlyWhenAValueWasChanged)
{
    const QString unsaved = QStringLiteral("現在更新中のデータは保存されません。\r\n終了しますか？");
    // Sorting and filtering change nothing that would be lost.
    control<QLineEdit>(form.get(), "edtFilter")->setText(QStringLiteral("新婦"));
    grid->sortByColumn(1, Qt::DescendingOrder);
    scripted().answers = {false};
    // Filtering and sorting alone let the form close without a question.
    form->close();
    EXPECT_EQ(scripted().texts(QStringLiteral("question")), QStringList());
    EXPECT_FALSE(form->isVisible());

    // The form is shown again after the first close, and the filter is cleared so row 0 is visible
    // to take the value.
    form->show();
    control<QLineEdit>(form.get(), "edtFilter")->clear();
    selectRows({0});
    setValue(attr::Field::Gift, QStringLiteral("B"));
    ASSERT_TRUE(form->applyToSelection());
    scripted().answers = {false};
    form->close();
    EXPECT_EQ(scripted().texts(QStringLiteral("question")), QStringList{unsaved});
    EXPECT_TRUE(form->isVisible()); // No keeps the form and the value
    EXPECT_EQ(cell(0, attr::Field::Gift), QStringLiteral("B"));
}

namespace {

// The honorifics of reception 3 are listed in the order loadAttendees returns the guests.
QStringList storedHonorifics()
{
    QStringList list;
    for (const rec::Attendee &a : rec::loadAttendees(3))
        list << a.keisho;
    return list;
}

} // namespace

class SetAttrHonor : public SetAttr
{
protected:
    // SetUp marks rows 2 and 5 as children and row 4 as a parent. This gives suggestions on those
    // three rows and none on rows 0, 1 and 3.
    void SetUp() override
    {
        SetAttr::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Guests 3 and 6 children, guest 5 a parent; guest 1 gets no suggestion.
        selectRows({2, 5});
        setValue(attr::Field::Age, QStringLiteral("小学生"));
        ASSERT_TRUE(form->applyToSelection());
        selectRows({4});
        setValue(attr::Field::Kankei, QStringLiteral("両親"));
        ASSERT_TRUE(form->applyToSelection());
    }
    QString honor(int row) const { return grid->item(row, TFrmSetAttr::HonorColumn)->text(); }
};

// The cases that load and save records, on the file and on the test server.
using SetAttrHonorOnEngines = OnEngines<SetAttrHonor>;
KIVORA_ON_BOTH_ENGINES(SetAttrHonorOnEngines);

TEST_P(SetAttrHonorOnEngines, SuggestionIsOfferedAndAppliedOnlyToTheChosenRowsThenSaved)
{
    const QStringList offered = {QString(),
                                 QString(),
                                 QStringLiteral("くん／ちゃん"),
                                 QString(),
                                 QStringLiteral("なし"),
                                 QStringLiteral("くん／ちゃん")};
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(grid->item(row, TFrmSetAttr::SuggestColumn)->text(), offered[row]) << row;
    EXPECT_EQ(honor(2), QStringLiteral("様")); // offered, not forced

    // Row 0 has no suggestion, so the question lists only the two people from rows 2 and 4. The
    // children's choice ちゃん replaces 様, and なし leaves the cell empty.
    selectRows({0, 2, 4});
    control<QComboBox>(form.get(), "cmbChildHonor")->setCurrentText(QStringLiteral("ちゃん"));
    scripted().answers = {true};
    control<QPushButton>(form.get(), "btnHonor")->click();
    EXPECT_EQ(scripted().texts(QStringLiteral("question")),
              QStringList{QStringLiteral("次の 2 人の敬称を変更します。\r\n上田 花子　様 → ちゃん\r\n"
                                         "青木 太郎　様 → なし\r\nよろしいですか？")});
    EXPECT_EQ(honor(2), QStringLiteral("ちゃん"));
    EXPECT_EQ(honor(4), QString());
    EXPECT_EQ(honor(5), QStringLiteral("様")); // a child not chosen keeps his

    // Once applied there is nothing left to offer on those rows.
    EXPECT_FALSE(form->applyHonorifics());
    EXPECT_EQ(scripted().texts(QStringLiteral("information")),
              QStringList{QStringLiteral("選択した行に、敬称の提案はありません。")});

    save();
    // The emptied honorific of guest 5 is stored as a single space. The four attribute rows are
    // guest 2's row plus guests 3, 5 and 6.
    EXPECT_EQ(storedHonorifics(), (QStringList{QStringLiteral("様"), QStringLiteral("様"), QStringLiteral("ちゃん"),
                                               QStringLiteral("様"), QStringLiteral(" "), QStringLiteral("様")}));
    EXPECT_EQ(rec::loadAttributes(3).size(), 4); // the attributes went with them
}

TEST_P(SetAttrHonorOnEngines, DecliningChangesNothing)
{
    // All three selected rows have suggestions. Answering no keeps every honorific at 様, in the
    // grid and after the save.
    selectRows({2, 4, 5});
    scripted().answers = {false};
    EXPECT_FALSE(form->applyHonorifics());
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(honor(row), QStringLiteral("様")) << row;
    save();
    EXPECT_EQ(storedHonorifics(), QStringList(6, QStringLiteral("様")));
}
