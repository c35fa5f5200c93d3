#pragma once
// Controls the reception form and the defaults form share: the table shape
// choice and the picture buttons with their path labels.
#include "forms/FormParts.h"

#include <QObject>
#include <QString>
#include <QStyle>
#include <array>

class QButtonGroup;
class QGridLayout;
class QGroupBox;
class QLabel;
class QRadioButton;
class QToolButton;
class QWidget;

namespace picture {

// A sunken label showing a picture's path exactly as it is stored.
QLabel *makePathLabel(const QString &name, QWidget *parent);

// A picture button: clicked, never focused.
QToolButton *makeButton(const QString &name, const QString &hint, QStyle::StandardPixmap icon, QWidget *parent);

// The table shape group "rdgTable": 円型, 四角, 画像 with ids 0, 1, 2 (the
// NUM2 / TBLPTN value), 円型 checked.
struct TableShapeGroup
{
    QGroupBox *box = nullptr;
    QButtonGroup *group = nullptr;
    std::array<QRadioButton *, 3> items{};
};
TableShapeGroup makeTableShapeGroup(QWidget *parent);

// Asks for a picture file, starting at path. When one is chosen, path
// becomes its absolute native path and label shows it; a cancel changes
// nothing.
void choose(const QString &title, const QString &filter, QString &path, QLabel *label);

// The background picture and table shape rows both forms show, with their
// rules: the table picture belongs to the picture shape only, and a picture
// dialog starts at the file chosen last.
class PictureBlock : public QObject
{
    Q_OBJECT
public:
    struct Style
    {
        bool pathsBelow = false;               // each path on a row of its own under its buttons
        bool flatButtons = false;              // picture buttons without a frame
        parts::Reset reset = parts::Reset::No; // the paths are inputs the form resets
    };

    // Creates the controls (spbWPaper, spbClear, lblWPaper, rdgTable,
    // spbTable, lblTable) on `parent`; `filter` is the dialogs' file filter.
    PictureBlock(const Style &style, const QString &filter, QWidget *parent);

    // Lays the rows out from `row` on: captions in column 0, the controls
    // over `span` columns from column 1. Returns the next free row.
    int addTo(QGridLayout *grid, int row, int span);

    // NUM2 / TBLPTN: 0 round, 1 square, 2 picture.
    int tableShape() const;
    // Checks a shape and applies its rule, also when it is checked already.
    void setTableShape(int index);
    void setShapeEnabled(bool enabled);

    // The paths as stored, which are what the labels show.
    QString wallPaperPath() const;
    QString tablePath() const;
    // Shows a stored path, which the next dialog then starts from.
    void showWallPaper(const QString &path);
    void showTable(const QString &path);
    // The files the dialogs start from.
    QString wallPaperFile() const { return m_wallPaperFile; }
    QString tableFile() const { return m_tableFile; }

    void rdgTableClick();
    void spbWPaperClick();
    void spbClearClick();
    void spbTableClick();

private:
    Style m_style;
    QString m_filter;
    QToolButton *spbWPaper = nullptr;
    QToolButton *spbClear = nullptr;
    QLabel *lblWPaper = nullptr;
    TableShapeGroup m_shapes;
    QToolButton *spbTable = nullptr;
    QLabel *lblTable = nullptr;
    QString m_wallPaperFile;
    QString m_tableFile;
};

} // namespace picture
