#pragma once
// Reception registration: creates, changes and deletes a reception with its
// tier layout, font, pictures and printer settings.
#include "forms/FrmEditBaseU.h"
#include "store/Records.h"
#include "print/TplSetPrinter.h"

#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QRadioButton;
class TFontNameComboBox;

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

    // Badge.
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
    QToolButton *spbWPaper = nullptr;
    QToolButton *spbClear = nullptr;
    QLabel *lblWPaper = nullptr;
    QWidget *rdgTable = nullptr;
    QButtonGroup *rdgTableGroup = nullptr;
    std::array<QRadioButton *, 3> rdgTableItems{};
    QToolButton *spbTable = nullptr;
    QLabel *lblTable = nullptr;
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

    void LoadDefaults();

    void cmbRowChange();
    void chkLongClick();
    void rdgTableClick();
    void spbWPaperClick();
    void spbClearClick();
    void spbTableClick();
    void bbtnPaperClick();
    void bbtnDeleteClick();
    void bbtnExecuteClick() override;

    // Shows the paper size of the current printer settings.
    void ShowPaperSize();
    int tableShape() const;
    void setTableShape(int index);
    // Files the picture dialogs remember.
    QString wallPaperFile() const { return m_wallPaperFile; }
    QString tableFile() const { return m_tableFile; }

protected:
    void showEvent(QShowEvent *e) override;
    bool checkOnSet(int kanriNo) override;
    void loadInput(int kanriNo) override;
    void resetInputs(bool header) override;
    void resetTagged(QWidget *w, bool header) override;
    bool inputStateForClose() const override;
    QWidget *focusAfterSet() const override;

private:
    // *errorCode: SQLite's code of a failure.
    rec::SetupSaveResult writeReception(int n, int *errorCode);
    void loadExisting(const rec::Reception &r, int n);
    // LoadSettings that warns about a file it cannot use; false: not loaded.
    bool loadPrinterSettings(const QString &path);
    void backToHeader();

    QString m_wallPaperFile;
    QString m_tableFile;
    bool m_defaultsLoaded = false;
};
