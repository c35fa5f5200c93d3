#include "forms/FrmPrnMenberU.h"

#include "chart/AttendeeList.h"
#include "forms/CsvSave.h"
#include "forms/FormParts.h"
#include "import/CsvExport.h"
#include "print/Prompter.h"
#include "store/DbError.h"
#include "store/Records.h"
#include "store/Snapshot.h"
#include "widgets/TNumberEdit.h"

#include <QPushButton>

namespace {
EditFormSettings prnMenberSettings()
{
    EditFormSettings s;
    s.holdsLease = false; // reads and prints only
    s.executeCaption = QStringLiteral(" 印 刷 ");
    s.executeHint = QStringLiteral("出席者一覧を印刷します。");
    s.closeButtonName = QStringLiteral("bbtnEnd");
    s.inputAreaName = QStringLiteral("pnlSeki");
    s.inputCloseText = QStringLiteral("印刷されていません。\r\n終了しますか？");
    s.resetByTag = false; // the form has no inputs
    return s;
}
} // namespace

TFrmPrnMenber::TFrmPrnMenber(QWidget *parent) : TFrmEditBase(prnMenberSettings(), parent)
{
    setObjectName(QStringLiteral("FrmPrnMenber"));
    setWindowTitle(QStringLiteral("出席者一覧表"));
    setStatusTitle(QStringLiteral("出席者一覧"));
    setHint(bbtnClose, QStringLiteral("終了します。"));
    setMinimumSize(640, 450);
    resize(640, 450);

    plPrev1.setPrinter(&plSetPrinter1);
    plPrev1.setTitle(QStringLiteral("出席者一覧表"));

    bbtnShopCsv = parts::button(QStringLiteral("bbtnShopCsv"), QStringLiteral("印刷会社用CSV"), centralArea(),
                                QStringLiteral("印刷会社用CSV|出席者全員を席と属性とともにCSVファイルに保存します。"));
    addBottomButton(bbtnShopCsv);
    bbtnShopCsv->setVisible(false); // shown with the reception set
    connect(bbtnShopCsv, &QPushButton::clicked, this, [this] { bbtnShopCsvClick(); });
}

bool TFrmPrnMenber::needsNewPage(int y, const DeviceValues &dv) { return attendeelist::needsNewPage(y, dv); }

bool TFrmPrnMenber::checkOnSet(int n)
{
    if (!TFrmEditBase::checkOnSet(n))
        return false;

    if (!rec::hasAttendees(n)) {
        refuse(attendeelist::msg::noAttendees());
        return false;
    }

    // The reception may have gone since the lookup; checked here so that a
    // refused close leaves the form in the header state, not on a ghost.
    if (!rec::receptionExists(n)) {
        prompter().warning(QStringLiteral("データ異常が発生しました。処理を中断します。"));
        close();
        return false;
    }
    return true;
}

QWidget *TFrmPrnMenber::focusAfterSet() const { return bbtnExecute; }

void TFrmPrnMenber::resetInputs(bool header)
{
    TFrmEditBase::resetInputs(header);
    bbtnShopCsv->setVisible(!header);
}

std::optional<rec::ReceptionSnapshot> TFrmPrnMenber::storedReception()
{
    // Drawn and written from the reception as it is stored now.
    std::optional<rec::ReceptionSnapshot> s;
    try {
        s = rec::loadSnapshot(kanriNo());
    } catch (const DbError &e) {
        prompter().error(e.message());
        return std::nullopt;
    }
    if (!s) // deleted meanwhile: nobody to list
        prompter().warning(attendeelist::msg::noAttendees());
    return s;
}

QString TFrmPrnMenber::bbtnShopCsvClick()
{
    const std::optional<rec::ReceptionSnapshot> s = storedReception();
    if (!s)
        return QString();
    // The guest CSV as kivora-tool export writes it by default (UTF-8, so
    // every name arrives as written).
    const QString what = QStringLiteral("印刷会社用CSV");
    return csvsave::saveAs(what, csvsave::proposedName(s->reception.kanriNm, QStringLiteral("出席者一覧")),
                           csv::exportGuests(*s, false), what);
}

void TFrmPrnMenber::bbtnExecuteClick()
{
    if (!prompter().question(QStringLiteral("印刷します。\r\nよろしいですか？")))
        return;
    const std::optional<rec::ReceptionSnapshot> s = storedReception();
    if (!s)
        return;

    // The list is laid out and broken into pages on the form's own printer.
    const attendeelist::Result r = attendeelist::draw(*s, plPrev1, plSetPrinter1.deviceValues());
    switch (r.status) {
    case attendeelist::Status::Done:
        plPrev1.ShowPreview();
        SetHeaderState(true);
        nedtKanriNo->setFocus();
        return;
    case attendeelist::Status::Interrupted:
        // What was drawn is still shown; the error comes after, and the form
        // stays where it was.
        plPrev1.ShowPreview();
        prompter().error(r.message);
        return;
    case attendeelist::Status::NoAttendees:
    case attendeelist::Status::Stopped:
        prompter().warning(r.message);
        return;
    }
}
