/*
 * Form that edits the system-wide defaults: whether the date is printed, the table and wallpaper
 * pictures, and a closing text. The constructor builds the controls and connects the buttons.
 * Every show reloads the stored defaults through FormShow, and the update button writes them back
 * with rec::updateDefaults after the user confirms. A PictureBlock handles the pictures, and the
 * form's picture accessors pass straight through to it.
 */
#include "forms/FrmDefaultU.h"

#include "base/TextRules.h"
#include "forms/FormParts.h"
#include "forms/FrmMntRoomU.h"
#include "forms/PictureControls.h"
#include "print/Prompter.h"
#include "store/DbError.h"
#include "store/DbFailure.h"
#include "store/Records.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmDefault::TFrmDefault(QWidget *parent) : TFrmOBase(parent)
{
    setObjectName(QStringLiteral("FrmDefault"));
    setWindowTitle(QStringLiteral("キボラ"));
    setStatusTitle(QStringLiteral("初期値設定"));
    stb()->setPanelWidth(2, 110);

    auto *outer = new QVBoxLayout;
    lblBanner = new QLabel(QStringLiteral("■　初期値設定処理　■"), centralArea());
    lblBanner->setObjectName(QStringLiteral("lblBanner"));
    lblBanner->setAlignment(Qt::AlignCenter);
    outer->addWidget(lblBanner);
    auto *grid = new QGridLayout;
    buildInputs(grid);
    outer->addLayout(grid);
    outer->addStretch(1);
    outer->addLayout(buildButtons());
    setCentralLayout(outer);
    connectSignals();
}

// The date option, the pictures and the closing text.
void TFrmDefault::buildInputs(QGridLayout *grid)
{
    QWidget *area = centralArea();
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("日　付"), area), row, 0);
    chkDateOut = new QCheckBox(QStringLiteral("日付を印字しない場合チェック"), area);
    chkDateOut->setObjectName(QStringLiteral("chkDateOut"));
    setHint(chkDateOut, QStringLiteral("日付を印字しない場合チェック"));
    auto *line = new QHBoxLayout;
    line->addWidget(chkDateOut);
    line->addStretch(1);
    grid->addLayout(line, row++, 1, 1, 2);

    // The picture block takes its file filter from the room maintenance form, so both forms accept
    // the same picture types.
    m_pictures = new picture::PictureBlock({.pathsBelow = true, .flatButtons = true}, TFrmMntRoom::PictureFilter, area);
    // addTo returns the grid row after the block's own rows, and the closing text is placed in
    // that row.
    row = m_pictures->addTo(grid, row, 2);

    grid->addWidget(new QLabel(QStringLiteral("末尾文"), area), row, 0);
    // The box takes at most 120 bytes, the space the closing text has when it is stored.
    edtEndStr = parts::edit(QStringLiteral("edtEndStr"), QStringLiteral("末尾文"), 120, area);
    edtEndStr->setMinimumWidth(400);
    grid->addWidget(edtEndStr, row++, 1, 1, 2);
}

QLayout *TFrmDefault::buildButtons()
{
    bbtnExecute = parts::button(QStringLiteral("bbtnExecute"), QStringLiteral(" 更 新 "), centralArea(),
                                QStringLiteral("席次表情報を更新します。"));
    bbtnClose = parts::button(QStringLiteral("bbtnClose"), QStringLiteral("閉じる"), centralArea(),
                              QStringLiteral("処理を終了します。"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(bbtnExecute);
    bottom->addWidget(bbtnClose);
    return bottom;
}

void TFrmDefault::connectSignals()
{
    connect(bbtnExecute, &QPushButton::clicked, this, &TFrmDefault::bbtnExecuteClick);
    connect(bbtnClose, &QPushButton::clicked, this, [this] { close(); });
}

void TFrmDefault::showEvent(QShowEvent *e)
{
    TFrmOBase::showEvent(e);
    // FormShow runs after the base handling on every show, so the controls are refreshed from the
    // stored row each time the form appears.
    FormShow();
}

int TFrmDefault::tableShape() const { return m_pictures->tableShape(); }

void TFrmDefault::setTableShape(int index) { m_pictures->setTableShape(index); }

QString TFrmDefault::wallPaperFile() const { return m_pictures->wallPaperFile(); }

QString TFrmDefault::tableFile() const { return m_pictures->tableFile(); }

void TFrmDefault::FormShow()
{
    setWindowTitle(QStringLiteral("キボラ"));
    setStatusTitle(QStringLiteral("初期値設定"));
    const std::optional<rec::Defaults> d = rec::loadDefaults();
    if (!d)
        return; // no row: the controls keep their design state
    // Any nonzero num1 counts as checked; a save writes back only 0 or 1.
    chkDateOut->setChecked(d->num1 != 0);
    setTableShape(d->num2);
    edtEndStr->setText(d->str1);
    // The table picture is loaded only for shape index 2; with any other shape the stored str2 is
    // ignored and no table picture is shown.
    m_pictures->showTable(tableShape() == 2 ? d->str2 : QString());
    m_pictures->showWallPaper(d->str3);
}

void TFrmDefault::bbtnExecuteClick()
{
    if (!prompter().question(QStringLiteral("この内容で更新します。\r\nよろしいですか？")))
        return;
    rec::Defaults d;
    d.num1 = chkDateOut->isChecked() ? 1 : 0;
    d.num2 = tableShape();
    // Only trailing blanks are trimmed before storing; leading blanks stay.
    d.str1 = text::trimRight(edtEndStr->text());
    // Full paths are stored, and FormShow hands them back to showTable and showWallPaper on the
    // next show.
    d.str2 = m_pictures->tablePath();
    d.str3 = m_pictures->wallPaperPath();
    // The program never creates row 1; without it nothing was saved, which
    // must not be reported as an update. The form stays as it is.
    int rows = 0;
    try {
        rows = rec::updateDefaults(d);
    } catch (const DbError &e) {
        // Nothing was written; the form keeps the entries for another try.
        prompter().error(dbfail::withCause(QStringLiteral("初期値書込みエラー"), e));
        return;
    }
    if (rows == 0) {
        prompter().warning(QStringLiteral("初期値データが登録されていないため、更新できませんでした。"));
        return;
    }
    // Only a write that changed a row is reported as an update and closes the form.
    prompter().information(QStringLiteral("更新しました。"));
    close();
}
