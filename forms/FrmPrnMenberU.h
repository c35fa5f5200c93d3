#pragma once
// The attendee list: every attendee of one reception, one line each, ordered
// by seat, printed page by page through the preview window.
#include "forms/FrmEditBaseU.h"

#include "print/TplPrev.h"
#include "print/TplSetPrinter.h"
#include "store/Snapshot.h"

#include <optional>

class QPushButton;

class TFrmPrnMenber : public TFrmEditBase
{
    Q_OBJECT
public:
    explicit TFrmPrnMenber(QWidget *parent = nullptr);

    // The list is laid out on the default printer; it is never loaded from a
    // reception's settings file.
    TplSetPrinter plSetPrinter1;
    TplPrev plPrev1;

    void bbtnExecuteClick() override;
    // 印刷会社用CSV: every guest with his seat and attributes, the file
    // kivora-tool export writes; the path written, empty when none.
    QString bbtnShopCsvClick();

    // The page-break rule of the list (attendeelist::needsNewPage).
    static bool needsNewPage(int y, const DeviceValues &dv);

protected:
    bool checkOnSet(int kanriNo) override;
    // The form has no inputs: after a set the print button takes the focus.
    QWidget *focusAfterSet() const override;
    void resetInputs(bool header) override;

private:
    // The reception as stored now; nullopt (said to the user) when it cannot
    // be read or has gone.
    std::optional<rec::ReceptionSnapshot> storedReception();

    QPushButton *bbtnShopCsv = nullptr;
};
