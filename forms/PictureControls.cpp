/*
 * Builds the picture controls two forms share, and PictureBlock, which ties them together. Free
 * functions make a plain-text path label, a tool button that never takes focus, the three-button
 * table shape group and a file chooser helper. PictureBlock creates these on its parent widget,
 * lays them out in grid rows and connects the clicks to its handlers. Each path is held twice: the
 * label text is what is read back as the stored path, and m_wallPaperFile / m_tableFile are where
 * the next dialog starts. Choosing a shape other than the picture shape disables the table picture
 * button and clears its label.
 */
#include "forms/PictureControls.h"

#include "forms/FrmOBaseU.h"
#include "print/Prompter.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

namespace picture {

QLabel *makePathLabel(const QString &name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    // Plain text, so a path holding characters such as '<' is not taken as markup.
    l->setTextFormat(Qt::PlainText); // paths are shown and stored as they are
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(300);
    l->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return l;
}

QToolButton *makeButton(const QString &name, const QString &hint, QStyle::StandardPixmap icon, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    // A picture button is clicked, never focused: Tab and Enter pass it by
    // instead of stopping on it (and Enter opening a file dialog).
    b->setFocusPolicy(Qt::NoFocus);
    // The icon comes from the parent's style, so parent must not be null.
    b->setIcon(parent->style()->standardIcon(icon));
    setHint(b, hint);
    return b;
}

TableShapeGroup makeTableShapeGroup(QWidget *parent)
{
    TableShapeGroup g;
    g.box = new QGroupBox(parent);
    g.box->setObjectName(QStringLiteral("rdgTable"));
    setHint(g.box, QStringLiteral("テーブル形状指定"));
    auto *items = new QHBoxLayout(g.box);
    g.group = new QButtonGroup(g.box);
    // The index is each button's id, so checkedId gives 0, 1 or 2 directly.
    static const char *const shapes[3] = {"円型", "四角", "画像"};
    for (int i = 0; i < 3; ++i) {
        auto *r = new QRadioButton(QString::fromUtf8(shapes[i]), g.box);
        r->setObjectName(QStringLiteral("rdgTable%1").arg(i));
        g.group->addButton(r, i);
        items->addWidget(r);
        g.items[size_t(i)] = r;
    }
    // This check happens before PictureBlock connects idToggled, so no rule runs for it; the block
    // disables spbTable itself to match.
    g.items[0]->setChecked(true);
    return g;
}

void choose(const QString &title, const QString &filter, QString &path, QLabel *label)
{
    const QString file = prompter().openFileName(title, path, filter);
    if (file.isEmpty())
        return;
    // path is both where the dialog starts and what it returns; on cancel both path and label stay
    // as they were.
    path = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
    label->setText(path);
}

namespace {
// A path label; the registration form resets it with its other inputs.
QLabel *pathLabel(const QString &name, parts::Reset reset, QWidget *parent)
{
    QLabel *l = makePathLabel(name, parent);
    // Only Reset::WithInputs labels get the filled background and Tag 1; other path labels stay
    // plain.
    if (reset == parts::Reset::WithInputs) {
        l->setAutoFillBackground(true);
        l->setProperty("Tag", 1);
    }
    return l;
}
} // namespace

PictureBlock::PictureBlock(const Style &style, const QString &filter, QWidget *parent)
    : QObject(parent), m_style(style), m_filter(filter)
{
    spbWPaper = makeButton(QStringLiteral("spbWPaper"), QStringLiteral("背景画像指定"), QStyle::SP_DirOpenIcon, parent);
    spbClear =
        makeButton(QStringLiteral("spbClear"), QStringLiteral("背景画像クリア"), QStyle::SP_DialogResetButton, parent);
    lblWPaper = pathLabel(QStringLiteral("lblWPaper"), style.reset, parent);
    m_shapes = makeTableShapeGroup(parent);
    spbTable =
        makeButton(QStringLiteral("spbTable"), QStringLiteral("テーブル画像指定"), QStyle::SP_DirOpenIcon, parent);
    // Disabled because shape 0 is checked at start and the table picture belongs to shape 2 only.
    spbTable->setEnabled(false);
    lblTable = pathLabel(QStringLiteral("lblTable"), style.reset, parent);
    for (QToolButton *b : {spbWPaper, spbClear, spbTable})
        b->setAutoRaise(style.flatButtons);

    // idToggled fires both for the button that turns off and for the one that turns on; acting
    // only on checked runs the rule once per change.
    connect(m_shapes.group, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            rdgTableClick();
    });
    connect(spbWPaper, &QToolButton::clicked, this, &PictureBlock::spbWPaperClick);
    connect(spbClear, &QToolButton::clicked, this, &PictureBlock::spbClearClick);
    connect(spbTable, &QToolButton::clicked, this, &PictureBlock::spbTableClick);
}

int PictureBlock::addTo(QGridLayout *grid, int row, int span)
{
    // The constructor passed parent to QObject, so parent() is that widget and the captions are
    // created on it too.
    auto *parent = static_cast<QWidget *>(this->parent());
    const auto addRow = [&](const QString &caption, std::initializer_list<QWidget *> controls, QLabel *path) {
        grid->addWidget(new QLabel(caption, parent), row, 0);
        auto *line = new QHBoxLayout;
        for (QWidget *w : controls)
            line->addWidget(w);
        // With pathsBelow each entry takes two grid rows, else one: addTo(grid, 3, 2) returns 7
        // with it and 5 without.
        if (m_style.pathsBelow) {
            line->addStretch(1);
            grid->addLayout(line, row++, 1, 1, span);
            grid->addWidget(path, row++, 1, 1, span);
        } else {
            line->addWidget(path, 1);
            grid->addLayout(line, row++, 1, 1, span);
        }
    };
    addRow(QStringLiteral("背景画像"), {spbWPaper, spbClear}, lblWPaper);
    addRow(QStringLiteral("ﾃｰﾌﾞﾙ形状"), {m_shapes.box, spbTable}, lblTable);
    return row;
}

// checkedId is -1 when no button is checked; qMax turns that into 0, the round shape.
int PictureBlock::tableShape() const { return qMax(0, m_shapes.group->checkedId()); }

void PictureBlock::setTableShape(int index)
{
    // Out-of-range values are clamped: 5 checks the picture shape, -1 the round one.
    QRadioButton *item = m_shapes.items[size_t(qBound(0, index, 2))];
    // Checking a radio that is already checked emits no toggle, so the rule is called directly.
    if (item->isChecked())
        rdgTableClick(); // loading the same shape still applies its rule
    else
        item->setChecked(true);
}

void PictureBlock::setShapeEnabled(bool enabled) { m_shapes.box->setEnabled(enabled); }

QString PictureBlock::wallPaperPath() const { return lblWPaper->text(); }

// Reads the label, so after a non-picture shape has cleared it this is empty even though
// m_tableFile still holds the last file.
QString PictureBlock::tablePath() const { return lblTable->text(); }

void PictureBlock::showWallPaper(const QString &path)
{
    m_wallPaperFile = path;
    lblWPaper->setText(path);
}

void PictureBlock::showTable(const QString &path)
{
    m_tableFile = path;
    lblTable->setText(path);
}

void PictureBlock::rdgTableClick()
{
    const bool picture = tableShape() == 2;
    spbTable->setEnabled(picture);
    // Only the label is cleared; m_tableFile is kept, so choosing the picture shape again starts
    // the dialog at the last file.
    if (!picture)
        lblTable->clear();
}

void PictureBlock::spbWPaperClick() { choose(QStringLiteral("背景画像指定"), m_filter, m_wallPaperFile, lblWPaper); }

// Clearing goes through showWallPaper, so the next dialog also starts from an empty path.
void PictureBlock::spbClearClick() { showWallPaper(QString()); }

void PictureBlock::spbTableClick() { choose(QStringLiteral("テーブル画像指定"), m_filter, m_tableFile, lblTable); }

} // namespace picture
