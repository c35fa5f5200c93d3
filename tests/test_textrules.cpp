/*
 * Checks the text rules used for Japanese input: blank detection, trimming, Shift-JIS byte
 * counting and cutting, the data-folder path rule, the clamped number box and the byte-limited
 * line edit. Each pure function is driven by a case table, with SCOPED_TRACE naming the failing
 * input. The widget tests then use a real window or edit and feed it keys or input-method commits,
 * so focus and editing run as they would for a user.
 */
#include "base/TextRules.h"
#include "store/DataFolder.h"
#include "support/TestEnv.h"
#include "widgets/ByteLimit.h"
#include "widgets/TNumberEdit.h"

#include <QSignalSpy>
#include <QTest>

TEST(TextRules, BlankTrimAndByteLength)
{
    struct Case
    {
        QString in;
        bool blank;
        QString trimmed;
        // Expected trimRight result: only trailing whitespace is removed, so "  山田 " keeps its two
        // leading spaces.
        QString right;
        // Expected sjisLength: "  山田 " counts 2 + 2×2 + 1 = 7 bytes, while half-width kana count
        // one byte each.
        int bytes;
    } cases[] = {
        {QString(), true, QString(), QString(), 0},
        {QStringLiteral(" \t\r\n"), true, QString(), QString(), 4},
        {QStringLiteral("　"), false, QStringLiteral("　"), QStringLiteral("　"), 2}, // full-width space stays
        {QStringLiteral("  山田 "), false, QStringLiteral("山田"), QStringLiteral("  山田"), 7},
        {QStringLiteral("O'Brien"), false, QStringLiteral("O'Brien"), QStringLiteral("O'Brien"), 7},
        {QStringLiteral("ｶﾀｶﾅ"), false, QStringLiteral("ｶﾀｶﾅ"), QStringLiteral("ｶﾀｶﾅ"), 4}, // half-width kana 1 byte
        {QStringLiteral("ちゃん"), false, QStringLiteral("ちゃん"), QStringLiteral("ちゃん"), 6},
        {QStringLiteral("𠮷田"), false, QStringLiteral("𠮷田"), QStringLiteral("𠮷田"), 4}, // outside cp932: 2
        {QStringLiteral("髙﨑"), false, QStringLiteral("髙﨑"), QStringLiteral("髙﨑"), 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(text::isBlank(c.in), c.blank);
        EXPECT_EQ(text::trim(c.in), c.trimmed);
        EXPECT_EQ(text::trimRight(c.in), c.right);
        EXPECT_EQ(text::sjisLength(c.in), c.bytes);
    }
}

TEST(TextRules, CutNeverSplitsACharacter)
{
    struct Case
    {
        QString in;
        int max;
        QString out;
    } cases[] = {
        {QStringLiteral("abc"), 5, QStringLiteral("abc")},
        {QStringLiteral("aあい"), 2, QStringLiteral("a")}, // あ would need bytes 2..3
        {QStringLiteral("aあい"), 3, QStringLiteral("aあ")},
        {QStringLiteral("𠮷田"), 1, QString()}, // surrogate pair kept whole or not at all
        {QStringLiteral("𠮷田"), 3, QStringLiteral("𠮷")},
        {QStringLiteral("ｱｲｳ"), 2, QStringLiteral("ｱｲ")},
        {QStringLiteral("あ"), 0, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in.toStdString() + " / " + std::to_string(c.max));
        // sjisCut keeps whole characters only. For "aあい" with max 2, a takes 1 byte and あ would
        // end at byte 3, so only "a" remains; a surrogate pair is likewise kept whole or dropped.
        EXPECT_EQ(text::sjisCut(c.in, c.max), c.out);
    }
}

TEST(DataFolderRule, AppendsKivoraWithOneSeparator)
{
    // The result ends in "Kivora/" with exactly one separator before it, whether or not the input
    // ends in one.
    EXPECT_EQ(dataFolderFrom(QStringLiteral("/home/u/.local/share")), QStringLiteral("/home/u/.local/share/Kivora/"));
    EXPECT_EQ(dataFolderFrom(QStringLiteral("/home/u/.local/share/")), QStringLiteral("/home/u/.local/share/Kivora/"));
    // A Windows path with backslashes, with and without the trailing one.
    EXPECT_EQ(dataFolderFrom(QStringLiteral("C:\\Users\\u\\AppData\\Roaming")),
              QStringLiteral("C:\\Users\\u\\AppData\\Roaming/Kivora/"));
    // A trailing backslash counts as the separator, so no slash is added before Kivora, but the
    // ending is still a forward slash.
    EXPECT_EQ(dataFolderFrom(QStringLiteral("C:\\Users\\u\\AppData\\Roaming\\")),
              QStringLiteral("C:\\Users\\u\\AppData\\Roaming\\Kivora/"));
}

TEST(NumberBox, ClampsAndRedisplaysOnLeaving)
{
    struct Case
    {
        const char *typed;
        int value;
    } cases[] = {{"", 0},   {"0", 0},     {"12", 12}, {"99999999", 99999999}, {"123456789", 99999999},
                 {"-5", 0}, {"12.9", 12}, {"-", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // valueOf clamps to 0..99999999: nine digits saturate, a minus sign or empty text gives 0,
        // and "12.9" keeps only 12.
        EXPECT_EQ(TNumberEdit::valueOf(QString::fromLatin1(c.typed)), c.value);
    }

    QWidget window;
    auto *box = new TNumberEdit(&window);
    auto *other = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    box->clear();
    QTest::keyClicks(box, QStringLiteral("123456789"));
    // The spy is attached after typing, so it counts only the exit caused by moving focus to the
    // other edit.
    QSignalSpy exited(box, &TNumberEdit::exited);
    other->setFocus();
    // Leaving the box redisplays the clamped value in place of the nine typed digits.
    EXPECT_EQ(box->text(), QStringLiteral("99999999"));
    EXPECT_EQ(box->value(), 99999999);
    EXPECT_GE(exited.count(), 1);
}

TEST(ByteLimitEdit, TypingAndPastingStopAtTheLimit)
{
    // The rule: the inserted part is cut to what fits, the rest stays.
    EXPECT_EQ(ByteLimit::fit(QStringLiteral("ab"), QStringLiteral("abあいう"), 6), QStringLiteral("abあい"));
    EXPECT_EQ(ByteLimit::fit(QStringLiteral("ちゃ"), QStringLiteral("ちゃん"), 6), QStringLiteral("ちゃん"));
    EXPECT_EQ(ByteLimit::fit(QStringLiteral("ちゃん"), QStringLiteral("ちゃんだ"), 6), QStringLiteral("ちゃん"));
    EXPECT_EQ(ByteLimit::fit(QStringLiteral("a"), QStringLiteral("a𠮷𠮷𠮷"), 6), QStringLiteral("a𠮷𠮷"));
    // Only the inserted "あい" is cut: a and c already use 2 of the 4 bytes, which leaves room for あ
    // alone.
    EXPECT_EQ(ByteLimit::fit(QStringLiteral("ac"), QStringLiteral("aあいc"), 4), QStringLiteral("aあc"));
    // A text loaded longer than the limit: deleting works, inserting does not.
    EXPECT_EQ(ByteLimit::fit(QStringLiteral("あいうえ"), QStringLiteral("あいう"), 4), QStringLiteral("あいう"));
    // When the old text already exceeds the limit, an insertion is refused and the old text is
    // returned unchanged, while a shorter new text is accepted, as in the previous case.
    EXPECT_EQ(ByteLimit::fit(QStringLiteral("あいうえ"), QStringLiteral("あいうxえ"), 4), QStringLiteral("あいうえ"));

    // Typed through the input method, as Japanese text arrives.
    QLineEdit edit;
    ByteLimit::apply(&edit, 6);
    commitText(&edit, QStringLiteral("ちゃんだ"));
    EXPECT_EQ(edit.text(), QStringLiteral("ちゃん"));
    edit.clear();
    // 𠮷, 田 and 様 take 2 bytes each and fill the 6, so the trailing x is dropped.
    commitText(&edit, QStringLiteral("𠮷田様x"));
    EXPECT_EQ(edit.text(), QStringLiteral("𠮷田様"));
    // Text loaded by the program is kept even when longer.
    edit.setText(QStringLiteral("あいうえお"));
    // The 10-byte text given through setText stays whole despite the 6-byte limit.
    EXPECT_EQ(edit.text(), QStringLiteral("あいうえお"));
    // ... and editing it keeps what was loaded: typing in the middle adds
    // nothing, Backspace removes one character.
    edit.setFocus();
    edit.setCursorPosition(2);
    commitText(&edit, QStringLiteral("か"));
    // Inserting か at position 2 would grow a text already over the limit, so the edit keeps the
    // loaded text.
    EXPECT_EQ(edit.text(), QStringLiteral("あいうえお"));
    edit.setCursorPosition(5);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    // Backspace at the end shortens the text, and shortening is accepted even while the text is
    // still over the limit.
    EXPECT_EQ(edit.text(), QStringLiteral("あいうえ"));
}
