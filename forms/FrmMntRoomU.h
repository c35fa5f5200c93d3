#pragma once
// Reception registration: creates, changes and deletes a reception with its
// tier layout, font, pictures and printer settings.
#include "forms/FrmEditBaseU.h"
#include "print/TplSetPrinter.h"
#include "store/Records.h"

#include <array>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class TFontNameComboBox;
namespace picture {
class PictureBlock;
}

// The layout trimming rule and the settings file names live with the stored
// records; the form and its tests use them by these names.
using rec::LayoutTrim;
using rec::layoutTrim;
using rec::legacyPrinterSettingsPath;
using rec::printerSettingsPath;

// Paper size in whole millimetres for a label; empty when the printer gives
// no values.
QString paperSizeText(int dots, int dpi);

class TFrmMntRoom : public TFrmEditBase
{
    Q_OBJECT
public:
    explicit TFrmMntRoom(QWidget *parent = nullptr);
    ~TFrmMntRoom() override;

    static const QString PictureFilter;

    // Loads the defaults of M_SYSTEM row 1 (done when first shown).
    void LoadDefaults();

    void cmbRowChange();
    void chkLongClick();
    void bbtnPaperClick();
    void bbtnDeleteClick();
    void bbtnExecuteClick() override;

    // Shows the paper size of the current printer settings.
    void ShowPaperSize();
    int tableShape() const;
    void setTableShape(int index);
    // Files the picture dialogs remember.
    QString wallPaperFile() const;
    QString tableFile() const;

    // The reception's printer settings, as the paper setup changes them.
    TplSetPrinter &printerSettings() { return plSetPrinter; }
    // Whether the reception set last is a new one, and its table counts per
    // tier as loaded (list indexes, -1 for none).
    bool isNewReception() const { return IsNewReception; }
    // A new reception is not stored until " 更 新 ": leaving it loses it.
    bool hasUnsavedChange() const override { return IsNewReception || TFrmEditBase::hasUnsavedChange(); }
    const std::array<int, 5> &loadedTableCounts() const { return LoadedTableCounts; }

protected:
    void showEvent(QShowEvent *e) override;
    bool checkOnSet(int kanriNo) override;
    void loadInput(int kanriNo) override;
    void resetInputs(bool header) override;
    void resetTagged(QWidget *w, bool header) override;
    bool inputStateForClose() const override;
    QWidget *focusAfterSet() const override;

private:
    void buildHeader();
    void buildTitleRows(QGridLayout *grid, int &row);
    void buildLayoutRows(QGridLayout *grid, int &row);
    void buildPaperRow(QGridLayout *grid, int &row);
    void buildDeleteButton();
    void connectSignals();

    // *errorCode: SQLite's code of a failure.
    rec::SetupSaveResult writeReception(int n, int *errorCode);
    void loadExisting(const rec::Reception &r, int n);
    // LoadSettings that warns about a file it cannot use; false: not loaded.
    bool loadPrinterSettings(const QString &path);
    void backToHeader();

    // Badge "登録" / "修正" in the header.
    QLabel *pnlUpdKbn = nullptr;
    // Input panel pnlSeki.
    QLineEdit *edtSinro = nullptr;
    QLineEdit *edtSinpu = nullptr;
    QLineEdit *edtTitle = nullptr;
    QDateEdit *dtpHDate = nullptr;
    QCheckBox *chkDateOut = nullptr;
    QComboBox *cmbRow = nullptr;
    QCheckBox *chkLong = nullptr;
    std::array<QLabel *, 5> lblDan{};
    std::array<QComboBox *, 5> cmbCol{};
    TFontNameComboBox *cmbFont = nullptr;
    picture::PictureBlock *m_pictures = nullptr;
    QPushButton *bbtnPaper = nullptr;
    QLabel *lblPHeight = nullptr;
    QLabel *lblPWidth = nullptr;
    QPushButton *bbtnDelete = nullptr;

    TplSetPrinter plSetPrinter;
    bool IsNewReception = false;
    std::array<int, 5> LoadedTableCounts{-1, -1, -1, -1, -1};
    // Defaults of M_SYSTEM row 1.
    bool defDateOut = false;
    int defTableShape = 0;
    QString defEndStr, defTablePath, defBackPath;
    bool m_defaultsLoaded = false;
};
