/*
 * Edits the head table of one reception: the couple's names and, for four people, two title lines,
 * a name and an honorific each. fields() pairs each stored column name with its widget, and
 * fieldOf pairs the same name with a member of rec::HeadTable, so loadInput and bbtnExecuteClick
 * are each a single loop over fields(). storedText stores blanks as one space, and loading trims
 * that off again, so an empty box comes back empty. buildPerson fills the members of one person
 * through arrays of pointers to the member fields, indexed by position 0 to 3.
 */
#include "forms/FrmSetHinadanU.h"

#include "base/TextRules.h"
#include "forms/FormParts.h"
#include "print/Prompter.h"
#include "store/DbError.h"
#include "store/DbFailure.h"
#include "store/Records.h"
#include "widgets/ByteLimit.h"
#include "widgets/TNumberEdit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
EditFormSettings hinadanSettings()
{
    EditFormSettings s;
    s.executeHint = QStringLiteral("雛壇の情報を更新します。");
    return s;
}

// Every text of the head table is a 30-byte column, emptied with the form.
constexpr int TextBytes = 30;
constexpr parts::Reset Reset = parts::Reset::WithInputs;

QComboBox *makeKeisho(const QString &name, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(true);
    // NoInsert keeps typed honorifics out of the list, so the three offered items stay the only
    // ones.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems({QStringLiteral("様"), QStringLiteral("くん"), QStringLiteral("ちゃん")});
    // Starts with no item selected and no text, the same state resetInputs leaves it in.
    c->setCurrentIndex(-1);
    c->clearEditText();
    ByteLimit::apply(c, 6);
    return c;
}
} // namespace

// Each fields() entry sets exactly one of edit and combo. A combo gives its edit text, so a typed
// honorific that is not in the list is kept.
QString TFrmSetHinadan::Field::text() const { return edit ? edit->text() : combo->currentText(); }

void TFrmSetHinadan::Field::setText(const QString &t) const
{
    if (edit)
        edit->setText(t);
    else
        combo->setEditText(t);
}

// Example: an empty box is stored as " " and 「様」 as itself; loadInput's trimRight turns the blank
// back into an empty box.
QString TFrmSetHinadan::storedText(const QString &typed) { return typed.isEmpty() ? QStringLiteral(" ") : typed; }

TFrmSetHinadan::TFrmSetHinadan(QWidget *parent) : TFrmEditBase(hinadanSettings(), parent)
{
    setObjectName(QStringLiteral("FrmSetHinadan"));
    setWindowTitle(QStringLiteral("雛壇設定"));
    setStatusTitle(QStringLiteral("雛壇設定"));
    setHint(bbtnClose, QStringLiteral("終了します。"));
    buildLayout();
    setTabOrders();

    // Both rows of buttons take their room before the size is fixed.
    bbtnExecute->setVisible(true);
    bbtnCancel->setVisible(true);
    setFixedSize(sizeHint());
}

QGroupBox *TFrmSetHinadan::buildPerson(int i)
{
    // These are pointers to the member fields of each position, so one body builds person i (0 to
    // 3) and stores its widgets in that position's members.
    QLineEdit **kata1[4] = {&edtKata11, &edtKata21, &edtKata31, &edtKata41};
    QLineEdit **kata2[4] = {&edtKata12, &edtKata22, &edtKata32, &edtKata42};
    QLineEdit **names[4] = {&edtName1, &edtName2, &edtName3, &edtName4};
    QComboBox **keisho[4] = {&cmbKeisho1, &cmbKeisho2, &cmbKeisho3, &cmbKeisho4};
    static const char *const captions[4] = {"　左から１番目　", "　左から２番目　", "　左から３番目　",
                                            "　左から４番目　"};

    // Numbers are 1-based: i = 2 gives grpHina3, edtKata31, edtKata32, edtName3 and cmbKeisho3,
    // matching the members of that position.
    const QString n = QString::number(i + 1);
    // The captions are UTF-8 literals, so they are read with fromUtf8.
    auto *g = new QGroupBox(QString::fromUtf8(captions[i]), inputArea());
    g->setObjectName(QStringLiteral("grpHina") + n);
    *kata1[i] =
        parts::edit(QStringLiteral("edtKata") + n + QLatin1Char('1'), QStringLiteral("肩書き１"), TextBytes, g, Reset);
    *kata2[i] =
        parts::edit(QStringLiteral("edtKata") + n + QLatin1Char('2'), QStringLiteral("肩書き２"), TextBytes, g, Reset);
    *names[i] = parts::edit(QStringLiteral("edtName") + n, QStringLiteral("名前"), TextBytes, g, Reset);
    *keisho[i] = makeKeisho(QStringLiteral("cmbKeisho") + n, g);
    auto *grid = new QGridLayout(g);
    grid->addWidget(new QLabel(QStringLiteral("肩書き１"), g), 0, 0);
    // Both title lines span two columns; the name and honorific share the third row.
    grid->addWidget(*kata1[i], 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("肩書き２"), g), 1, 0);
    grid->addWidget(*kata2[i], 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("名　　前"), g), 2, 0);
    grid->addWidget(*names[i], 2, 1);
    grid->addWidget(*keisho[i], 2, 2);
    (*names[i])->setMinimumWidth(180);
    (*keisho[i])->setMinimumWidth(80);
    return g;
}

// The couple's names above the four people, two on each side, and the notes.
void TFrmSetHinadan::buildLayout()
{
    QWidget *area = inputArea();
    edtSinroNm = parts::edit(QStringLiteral("edtSinroNm"), QStringLiteral("新郎名前|新郎の名前を入力してください。"),
                             TextBytes, area, Reset);
    edtSinpuNm = parts::edit(QStringLiteral("edtSinpuNm"), QStringLiteral("新婦名前|新婦の名前を入力してください。"),
                             TextBytes, area, Reset);
    QGroupBox *groups[4];
    for (int i = 0; i < 4; ++i)
        groups[i] = buildPerson(i);

    auto *couple = new QGridLayout;
    couple->addWidget(new QLabel(QStringLiteral("新郎名前"), area), 0, 0);
    couple->addWidget(edtSinroNm, 0, 1);
    couple->addWidget(new QLabel(QStringLiteral("新婦名前"), area), 0, 2);
    couple->addWidget(edtSinpuNm, 0, 3);
    // Persons 1 and 2 fill the first row under the couple, and 3 and 4 the second.
    couple->addWidget(groups[0], 1, 0, 1, 2);
    couple->addWidget(groups[1], 1, 2, 1, 2);
    couple->addWidget(groups[2], 2, 0, 1, 2);
    couple->addWidget(groups[3], 2, 2, 1, 2);

    auto *note1 = new QLabel(QStringLiteral("新郎新婦の左側に１、２ 右側に３、４が位置します。　"), area);
    note1->setObjectName(QStringLiteral("lblNote1"));
    auto *note2 = new QLabel(QStringLiteral("雛壇に新郎新婦以外いなければ入力は不要です。"), area);
    note2->setObjectName(QStringLiteral("lblNote2"));

    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(couple);
    layout->addWidget(note1);
    layout->addWidget(note2);
}

// The couple, then each person's titles, name and honorific, then " 更 新 ".
void TFrmSetHinadan::setTabOrders()
{
    QWidget *order[] = {edtSinroNm, edtSinpuNm, edtKata11,  edtKata12,  edtName1,   cmbKeisho1, edtKata21,
                        edtKata22,  edtName2,   cmbKeisho2, edtKata31,  edtKata32,  edtName3,   cmbKeisho3,
                        edtKata41,  edtKata42,  edtName4,   cmbKeisho4, bbtnExecute};
    // Each widget is chained to the next: 19 widgets give 18 setTabOrder calls, and i + 1 < size
    // stops before the last one would be paired past the end.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
}

TFrmSetHinadan::~TFrmSetHinadan() = default;

std::array<TFrmSetHinadan::Field, 18> TFrmSetHinadan::fields() const
{
    // The column names are the ones fieldOf understands. These eighteen entries, not the tab
    // order, decide what is loaded and saved.
    return {{{QStringLiteral("KATA11"), edtKata11, nullptr},
             {QStringLiteral("KATA12"), edtKata12, nullptr},
             {QStringLiteral("KATA21"), edtKata21, nullptr},
             {QStringLiteral("KATA22"), edtKata22, nullptr},
             {QStringLiteral("KATA31"), edtKata31, nullptr},
             {QStringLiteral("KATA32"), edtKata32, nullptr},
             {QStringLiteral("KATA41"), edtKata41, nullptr},
             {QStringLiteral("KATA42"), edtKata42, nullptr},
             {QStringLiteral("NAME1"), edtName1, nullptr},
             {QStringLiteral("NAME2"), edtName2, nullptr},
             {QStringLiteral("NAME3"), edtName3, nullptr},
             {QStringLiteral("NAME4"), edtName4, nullptr},
             {QStringLiteral("SINRONM"), edtSinroNm, nullptr},
             {QStringLiteral("SINPUNM"), edtSinpuNm, nullptr},
             {QStringLiteral("KEISHO1"), nullptr, cmbKeisho1},
             {QStringLiteral("KEISHO2"), nullptr, cmbKeisho2},
             {QStringLiteral("KEISHO3"), nullptr, cmbKeisho3},
             {QStringLiteral("KEISHO4"), nullptr, cmbKeisho4}}};
}

void TFrmSetHinadan::resetInputs(bool header)
{
    TFrmEditBase::resetInputs(header); // the eighteen text boxes
    // The base reset does not cover the honorific combos, so here they are coloured Silver with
    // header true and White otherwise, and emptied to no item and no text.
    for (QComboBox *c : {cmbKeisho1, cmbKeisho2, cmbKeisho3, cmbKeisho4}) {
        setInputColor(c, header ? Silver : White);
        c->setCurrentIndex(-1);
        c->clearEditText();
    }
}

namespace {
// The field of a head-table record behind a column name (KATA11 … KEISHO4).
QString &fieldOf(rec::HeadTable &h, const QString &column)
{
    if (column == QLatin1String("SINRONM"))
        return h.sinroNm;
    if (column == QLatin1String("SINPUNM"))
        return h.sinpuNm;
    // KATAnl: person n, title line l; NAMEn and KEISHOn: person n.
    if (column.startsWith(QLatin1String("KATA"))) {
        // Example: for KATA32, character 4 is 3, giving persons[2], and character 5 is 2, giving
        // kata2.
        rec::HeadPerson &p = h.persons[size_t(column.at(4).digitValue() - 1)];
        return column.at(5) == QLatin1Char('1') ? p.kata1 : p.kata2;
    }
    // The last digit picks the person: KEISHO4 gives persons[3].keisho and NAME1 gives
    // persons[0].name. Only the names listed in fields() are passed in.
    rec::HeadPerson &p = h.persons[size_t(column.back().digitValue() - 1)];
    return column.startsWith(QLatin1String("NAME")) ? p.name : p.keisho;
}
} // namespace

void TFrmSetHinadan::loadInput(int n)
{
    // With no stored record the boxes stay as reset. Otherwise each box gets its column trimmed on
    // the right, which removes storedText's blank.
    if (std::optional<rec::HeadTable> h = rec::loadHeadTable(n)) {
        for (const Field &f : fields())
            f.setText(text::trimRight(fieldOf(*h, f.column)));
    }
}

// The input area is enabled only after loading, so the focus is given here.
QWidget *TFrmSetHinadan::focusAfterSet() const { return edtSinroNm; }

void TFrmSetHinadan::bbtnExecuteClick()
{
    // Nothing is built or written before the planner agrees.
    if (!prompter().question(QStringLiteral("更新します。\r\nよろしいですか？")))
        return;
    const int n = kanriNo();

    // A fresh record is built from all eighteen boxes, so every column is written, with blanks
    // stored as one space.
    rec::HeadTable h;
    for (const Field &f : fields())
        fieldOf(h, f.column) = storedText(f.text());
    try {
        rec::saveHeadTable(n, h);
    } catch (const DbError &e) {
        // A database error is shown with its cause, and then the form is closed.
        prompter().error(dbfail::withCause(QStringLiteral("雛壇情報書込みエラー"), e));
        close();
        return;
    }
    prompter().information(QStringLiteral("正常に更新されました。"));
    SetHeaderState(true);
    nedtKanriNo->setFocus();
}
