/*
 * Shows the About dialog: a bold product-name label, a version label and a default OK button that
 * accepts. The caller sets the name with setProductName before exec, as the menu does, and the
 * layout fixes the size to fit the labels.
 */
#include "app/FrmVerU.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFrmVer::TFrmVer(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmVer"));
    setWindowTitle(QStringLiteral("バージョン情報"));
    // Removes the context-help button that Windows adds to dialog title bars.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    lblProduct = new QLabel(this);
    lblProduct->setObjectName(QStringLiteral("lblProduct"));
    QFont f = lblProduct->font();
    f.setBold(true);
    lblProduct->setFont(f);
    lblVersion = new QLabel(QStringLiteral("[ Version 1.1.1 ]"), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    // The build's own version replaces the placeholder.
    lblVersion->setText(versionText());

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblProduct);
    layout->addWidget(lblVersion);
    layout->addWidget(ok, 0, Qt::AlignRight);
    // A fixed size lets the dialog grow or shrink with the product name's length.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFrmVer::setProductName(const QString &name) { lblProduct->setText(name); }

// KIVORA_VERSION must expand to a string literal, which is joined to "Version " at compile time.
QString TFrmVer::versionText() { return QStringLiteral("Version " KIVORA_VERSION); }
