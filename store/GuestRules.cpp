/*
 * Turns guest attributes into words and back, and guesses side and relation from a guest's two
 * title lines. A facts table indexed by Field gives each field's label, column and limits.
 * numberOf and textOf find the member that holds a field, and words gives a coded field its
 * vocabulary, so shown and set handle every field through these three. guess prefers the first
 * title line and falls back to the second for whatever the first leaves at 0. fillFromTitles
 * applies guess only to unset values.
 */
#include "store/GuestRules.h"

#include "base/TextRules.h"

namespace attr {

namespace {

struct Rule
{
    const char *word;
    // The relation code for the word, an index into words(Field::Kankei); for example, 2 is 上司.
    int kankei;
};

// Searched in this order, so that a longer word wins over one it holds
// (叔父 before 父, 従兄 before 兄, 祖母 before 母).
constexpr Rule Relations[] = {
    {"主賓", 1}, {"上司", 2},   {"社長", 2}, {"専務", 2}, {"常務", 2}, {"取締役", 2}, {"部長", 2}, {"課長", 2},
    {"係長", 2}, {"支店長", 2}, {"所長", 2}, {"院長", 2}, {"恩師", 3}, {"先生", 3},   {"教授", 3}, {"担任", 3},
    {"先輩", 4}, {"同僚", 5},   {"同期", 5}, {"友人", 6}, {"親友", 6}, {"知人", 6},   {"後輩", 7}, {"叔父", 8},
    {"伯父", 8}, {"叔母", 8},   {"伯母", 8}, {"従兄", 8}, {"従姉", 8}, {"従弟", 8},   {"従妹", 8}, {"いとこ", 8},
    {"甥", 8},   {"姪", 8},     {"義兄", 8}, {"義姉", 8}, {"義弟", 8}, {"義妹", 8},   {"親族", 8}, {"親戚", 8},
    {"祖父", 9}, {"祖母", 9},   {"兄", 9},   {"姉", 9},   {"弟", 9},   {"妹", 9},     {"家族", 9}, {"両親", 10},
    {"父", 10},  {"母", 10},
};

int relationIn(const QString &line)
{
    // The first table word found anywhere in the line wins. 社長の叔父 gives 2, because 社長 comes before
    // 叔父. A line with no word gives 0.
    for (const Rule &r : Relations)
        if (line.contains(QString::fromUtf8(r.word)))
            return r.kankei;
    return 0;
}

int sideIn(const QString &line)
{
    // Only the start of the trimmed line counts. " 新郎友人" gives 1, while 新郎 later in the line gives
    // 0.
    const QString t = line.trimmed();
    if (t.startsWith(QStringLiteral("新郎")))
        return 1;
    if (t.startsWith(QStringLiteral("新婦")))
        return 2;
    return 0;
}

struct FieldFacts
{
    Field field;
    const char *label;
    const char *column;
    int maxNumber; // coded and number fields: the largest value
    int maxBytes;  // text fields: the longest in Shift_JIS bytes, else 0
};

// Rows must stay in the order of Field, because factsOf indexes this array by the enum's value.
constexpr FieldFacts AllFieldFacts[] = {
    {Field::Side, "側", "SIDE", 2, 0},
    {Field::Kankei, "間柄", "KANKEI", 10, 0},
    {Field::Party, "同席", "PARTY", 99999, 0},
    {Field::Age, "年齢", "AGE", 3, 0},
    {Field::Gift, "引出物", "GIFT", 0, rec::GiftMaxBytes},
    {Field::Meal, "料理", "MEAL", 3, 0},
    {Field::Allergy, "アレルギー", "ALLERGY", 0, rec::AllergyMaxBytes},
    {Field::Chair, "椅子", "CHAIR", 2, 0},
    {Field::Carfare, "お車代", "CARFARE", 9999999, 0},
    {Field::Locked, "席固定", "LOCKED", 1, 0},
    {Field::Note, "備考", "NOTE", 0, rec::NoteMaxBytes},
};

const FieldFacts &factsOf(Field f) { return AllFieldFacts[int(f)]; }

int *numberOf(rec::GuestAttributes &a, Field f)
{
    switch (f) {
    case Field::Side:
        return &a.side;
    case Field::Kankei:
        return &a.kankei;
    case Field::Party:
        return &a.party;
    case Field::Age:
        return &a.age;
    case Field::Meal:
        return &a.meal;
    case Field::Chair:
        return &a.chair;
    case Field::Carfare:
        return &a.carfare;
    case Field::Locked:
        return &a.locked;
    default:
        return nullptr;
    }
}

QString *textOf(rec::GuestAttributes &a, Field f)
{
    switch (f) {
    case Field::Gift:
        return &a.gift;
    case Field::Allergy:
        return &a.allergy;
    case Field::Note:
        return &a.note;
    default:
        return nullptr;
    }
}

QStringList list(std::initializer_list<const char *> items)
{
    QStringList out;
    for (const char *i : items)
        out << QString::fromUtf8(i);
    return out;
}

} // namespace

const QStringList &words(Field f)
{
    // Each list is built on the first call and kept for the life of the program, so the returned
    // references stay valid.
    static const QStringList side = list({"未設定", "新郎側", "新婦側"});
    static const QStringList kankei =
        list({"未設定", "主賓", "上司", "恩師", "先輩", "同僚", "友人", "後輩", "親族", "家族", "両親"});
    static const QStringList age = list({"大人", "小学生", "幼児", "乳児"});
    static const QStringList meal = list({"通常", "お子様", "幼児食", "不要"});
    static const QStringList chair = list({"なし", "車椅子", "ベビーチェア"});
    static const QStringList locked = list({"", "固定"});
    static const QStringList none;
    switch (f) {
    case Field::Side:
        return side;
    case Field::Kankei:
        return kankei;
    case Field::Age:
        return age;
    case Field::Meal:
        return meal;
    case Field::Chair:
        return chair;
    case Field::Locked:
        return locked;
    default:
        return none;
    }
}

QString label(Field f) { return QString::fromUtf8(factsOf(f).label); }
QString columnName(Field f) { return QString::fromUtf8(factsOf(f).column); }

QString shown(const rec::GuestAttributes &a, Field f)
{
    rec::GuestAttributes m = a; // the accessors hand out writable fields
    if (const QString *t = textOf(m, f))
        return *t;
    const int v = *numberOf(m, f);
    const QStringList &w = words(f);
    if (!w.isEmpty())
        return v >= 0 && v < w.size() ? w[v] : QString::number(v);
    // A plain number field shows 0 as blank, so a party or carfare of 0 reads as unset.
    return v == 0 ? QString() : QString::number(v);
}

bool set(rec::GuestAttributes &a, Field f, const QString &text)
{
    const FieldFacts &s = factsOf(f);
    const QString t = text.trimmed();
    if (QString *target = textOf(a, f)) {
        // The trimmed text is measured in Shift_JIS bytes. Text that is too long is refused, and
        // the field is left unchanged.
        if (text::sjisLength(t) > s.maxBytes)
            return false;
        *target = t;
        return true;
    }
    int value = 0;
    const QStringList &w = words(f);
    // Blank stores 0. A word is tried before a number, so for Age both 小学生 and 1 store 1. A number
    // must lie in 0..maxNumber, so 4 is refused for Age, whose limit is 3.
    if (t.isEmpty()) {
        value = 0;
    } else if (const qsizetype i = w.indexOf(t); i >= 0) {
        value = int(i);
    } else {
        bool ok = false;
        value = t.toInt(&ok);
        if (!ok || value < 0 || value > s.maxNumber)
            return false;
    }
    *numberOf(a, f) = value;
    return true;
}

Guess guess(const QString &kata1, const QString &kata2)
{
    Guess g;
    // Side and relation fall back to the second line separately. Title lines 上司 and 新婦側 give side
    // 2 and kankei 2.
    g.side = sideIn(kata1);
    if (g.side == 0)
        g.side = sideIn(kata2);
    g.kankei = relationIn(kata1);
    if (g.kankei == 0)
        g.kankei = relationIn(kata2);
    return g;
}

int fillFromTitles(QList<rec::GuestAttributes> &list, const QList<QPair<QString, QString>> &titles)
{
    int changed = 0;
    // The loop stops at the shorter list, so guests beyond the titles are left alone. A guest
    // counts once even when both values were filled.
    for (qsizetype i = 0; i < list.size() && i < titles.size(); ++i) {
        rec::GuestAttributes &a = list[i];
        const Guess g = guess(titles[i].first, titles[i].second);
        const bool side = a.side == 0 && g.side != 0;
        const bool kankei = a.kankei == 0 && g.kankei != 0;
        if (side)
            a.side = g.side;
        if (kankei)
            a.kankei = g.kankei;
        changed += side || kankei ? 1 : 0;
    }
    return changed;
}

QStringList suggestedHonorifics(const rec::GuestAttributes &a)
{
    // Parents (relation 10) get a list holding one empty text, which differs from the empty list
    // meaning nothing to suggest. Any age code from 1 up offers くん and ちゃん.
    if (a.kankei == 10)
        return {QString()};
    if (a.age >= 1)
        return {QStringLiteral("くん"), QStringLiteral("ちゃん")};
    return {};
}

} // namespace attr
