// Guest attribute values: the guesses from the title lines, and values read
// from words and numbers.
#include "store/GuestRules.h"
#include "support/TestEnv.h"

namespace {

// Each case pairs two title lines with the expected side and kankei. 叔父, 伯母 and 従兄 must give 8,
// although they contain 父, 母 and 兄, and 父 or 母 alone give 10.
TEST(GuestRules, TitleLinesGiveSideAndRelation)
{
    struct Case
    {
        const char *kata1, *kata2;
        int side, kankei;
    };
    const Case cases[] = {
        {"新郎友人", "東都大学 同期", 1, 6}, // the first line's relation wins
        {"新婦上司", "株式会社サンプル 営業部長", 2, 2},
        {"新郎叔父", "", 1, 8}, // not 父
        {"新婦伯母", "", 2, 8}, // not 母
        {"新郎従兄", "", 1, 8}, // not 兄
        {"新郎祖母", "", 1, 9},
        {"新婦妹", "", 2, 9},
        {"新郎父", "", 1, 10},
        {"新婦母", "", 2, 10},
        {"新郎恩師", "東都大学 教授", 1, 3},
        {"株式会社サンプル", "新婦 先輩", 2, 4}, // both found on the second line
        {"主賓", "", 0, 1},
        {"新婦同僚", "", 2, 5},
        {"新郎後輩", "", 1, 7},
        {"", "", 0, 0},
        {"株式会社サンプル", "営業部", 0, 0},
        {" 新郎 ", "", 1, 0},
    };
    for (const Case &c : cases) {
        // Labels any failure with the two lines of its case.
        SCOPED_TRACE(std::string(c.kata1) + " / " + c.kata2);
        const attr::Guess g = attr::guess(QString::fromUtf8(c.kata1), QString::fromUtf8(c.kata2));
        EXPECT_EQ(g.side, c.side);
        EXPECT_EQ(g.kankei, c.kankei);
    }
}

// Only values still at their default are filled. The count is of guests with at least one value
// filled: guests 0, 1 and 2 make 3, and guest 3 already had both values.
TEST(GuestRules, FillingNeverOverwritesASetValueAndCountsTheGuestsChanged)
{
    QList<rec::GuestAttributes> list(4);
    list[1].side = 2;   // set by the planner: stays although the title says 新郎
    list[2].kankei = 1; // likewise
    list[3].side = 1;
    list[3].kankei = 6;
    const QList<QPair<QString, QString>> titles = {
        {QStringLiteral("新郎上司"), QString()},
        {QStringLiteral("新郎友人"), QString()},
        {QStringLiteral("新婦友人"), QString()},
        {QStringLiteral("新婦父"), QString()},
    };
    EXPECT_EQ(attr::fillFromTitles(list, titles), 3);
    EXPECT_EQ(list[0].side, 1);
    EXPECT_EQ(list[0].kankei, 2);
    EXPECT_EQ(list[1].side, 2);
    EXPECT_EQ(list[1].kankei, 6);
    EXPECT_EQ(list[2].side, 2);
    EXPECT_EQ(list[2].kankei, 1);
    EXPECT_EQ(list[3].side, 1);
    EXPECT_EQ(list[3].kankei, 6);
    // A second run finds every value set, so nothing changes and the count is 0.
    EXPECT_EQ(attr::fillFromTitles(list, titles), 0);
}

// set accepts a field's word or its number. A refused text returns false and leaves the default,
// shown as 未設定 for choice fields and empty for Party and Gift. The Gift cases accept AB and あ but
// refuse ABC and あい.
TEST(GuestRules, ValuesAreReadFromWordsOrNumbersAndBadOnesLeaveTheDefault)
{
    struct Case
    {
        attr::Field field;
        const char *text;
        bool ok;
        const char *shown; // the value as shown afterwards
    };
    using F = attr::Field;
    const Case cases[] = {
        {F::Side, "新婦側", true, "新婦側"},
        {F::Side, "1", true, "新郎側"},
        {F::Side, "", true, "未設定"},
        {F::Side, "3", false, "未設定"},
        {F::Side, "左", false, "未設定"},
        {F::Kankei, "両親", true, "両親"},
        {F::Kankei, "11", false, "未設定"},
        {F::Age, "乳児", true, "乳児"},
        {F::Meal, " お子様 ", true, "お子様"},
        {F::Chair, "2", true, "ベビーチェア"},
        {F::Party, "12", true, "12"},
        {F::Party, "-1", false, ""},
        {F::Carfare, "10000", true, "10000"},
        {F::Locked, "固定", true, "固定"},
        {F::Gift, "B", true, "B"},
        {F::Gift, "AB", true, "AB"},
        {F::Gift, "ABC", false, ""},
        {F::Gift, "あ", true, "あ"},
        {F::Gift, "あい", false, ""},
        {F::Note, "車で来場", true, "車で来場"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(attr::label(c.field).toStdString() + " " + c.text);
        rec::GuestAttributes a;
        EXPECT_EQ(attr::set(a, c.field, QString::fromUtf8(c.text)), c.ok);
        EXPECT_EQ(attr::shown(a, c.field), QString::fromUtf8(c.shown));
    }
}

// A parent (kankei 10) gets a list holding one empty string, which differs from the empty list a
// default guest gets. A child with age 1 gets くん and ちゃん.
TEST(GuestRules, HonorificsAreSuggestedForParentsAndChildren)
{
    rec::GuestAttributes parent;
    parent.kankei = 10;
    rec::GuestAttributes child;
    child.age = 1;
    EXPECT_EQ(attr::suggestedHonorifics(parent), QStringList{QString()});
    EXPECT_EQ(attr::suggestedHonorifics(child), (QStringList{QStringLiteral("くん"), QStringLiteral("ちゃん")}));
    EXPECT_TRUE(attr::suggestedHonorifics(rec::GuestAttributes()).isEmpty());
}

} // namespace
