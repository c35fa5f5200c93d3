#pragma once
// System-wide defaults a new reception starts with (M_SYSTEM row 1).
#include "forms/FrmOBaseU.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
namespace picture {
class PictureBlock;
}

class TFrmDefault : public TFrmOBase
{
    Q_OBJECT
public:
    explicit TFrmDefault(QWidget *parent = nullptr);

    // Loads M_SYSTEM row 1 into the controls (done when shown).
    void FormShow();
    void bbtnExecuteClick();

    int tableShape() const;
    void setTableShape(int index);
    QString wallPaperFile() const;
    QString tableFile() const;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void buildInputs(QGridLayout *grid);
    QLayout *buildButtons();
    void connectSignals();

    QLabel *lblBanner = nullptr;
    QCheckBox *chkDateOut = nullptr;
    picture::PictureBlock *m_pictures = nullptr;
    QLineEdit *edtEndStr = nullptr;
    QPushButton *bbtnExecute = nullptr;
    QPushButton *bbtnClose = nullptr;
};
