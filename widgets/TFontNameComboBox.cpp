#include "widgets/TFontNameComboBox.h"

#include <QFontDatabase>

const QString TFontNameComboBox::InitialFont = QStringLiteral("ＭＳ Ｐ明朝");

namespace {
QFont faceOf(const QString &family)
{
    QFont f(family);
    // Keep the list readable even when a symbol font is picked.
    f.setStyleStrategy(QFont::PreferDefault);
    return f;
}

// The stored name of an item; the shown text may say more.
constexpr int NameRole = Qt::UserRole;
} // namespace

TFontNameComboBox::TFontNameComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(16);
    reloadFonts();
    setFontName(InitialFont);
}

bool TFontNameComboBox::isInstalled(const QString &family) { return QFontDatabase::families().contains(family); }

bool TFontNameComboBox::drawsJapanese(const QString &family)
{
    return isInstalled(family) && QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese);
}

QString TFontNameComboBox::printedFamily(const QString &family)
{
    if (isInstalled(family))
        return family;
    // Qt keeps substitutes in lower case; the list names them as installed.
    const QStringList installed = QFontDatabase::families();
    for (const QString &standIn : QFont::substitutes(family))
        for (const QString &name : installed)
            if (name.compare(standIn, Qt::CaseInsensitive) == 0)
                return name;
    return QString();
}

QString TFontNameComboBox::shownText(const QString &family)
{
    if (drawsJapanese(family))
        return family;
    if (isInstalled(family))
        return QStringLiteral("%1（日本語を印刷できません）").arg(family);
    const QString printed = printedFamily(family);
    if (printed.isEmpty())
        return QStringLiteral("%1（このコンピュータにありません）").arg(family);
    return QStringLiteral("%1 → %2で印刷").arg(family, printed);
}

QString TFontNameComboBox::fontName() const
{
    const int i = currentIndex();
    return i < 0 ? QString() : itemData(i, NameRole).toString();
}

void TFontNameComboBox::reloadFonts()
{
    const QString keep = fontName();
    blockSignals(true);
    clear();
    // A family that cannot draw Japanese would print every name as boxes.
    for (const QString &family : QFontDatabase::families(QFontDatabase::Japanese)) {
        if (QFontDatabase::isPrivateFamily(family))
            continue;
        addItem(family, family);
        setItemData(count() - 1, faceOf(family), Qt::FontRole);
    }
    blockSignals(false);
    if (!keep.isEmpty())
        setFontName(keep);
}

void TFontNameComboBox::setFontName(const QString &stored)
{
    // A face is never stored empty; an empty one means "not chosen yet".
    const QString name = stored.isEmpty() ? InitialFont : stored;
    int i = findData(name, NameRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i < 0) {
        // Not in the list here: show it as stored, at the top of the list,
        // in the face that prints it.
        insertItem(0, shownText(name), name);
        const QString printed = printedFamily(name);
        setItemData(0, faceOf(printed.isEmpty() ? name : printed), Qt::FontRole);
        i = 0;
    }
    setCurrentIndex(i);
}
