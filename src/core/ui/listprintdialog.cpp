/*
 * Shows a list's print options as tick boxes, stores them and opens the preview. FormShow fills
 * the boxes from the stored settings; Adatmentes writes them back before the report is built.
 */
#include "listprintdialog.h"

#include "common/settings.h"
#include "nyomtpreview.h"

#include <QCheckBox>
#include <QToolButton>

ListPrintDialog::ListPrintDialog(const QString& formName, QList<common::PrintOption> options, QWidget* parent)
    : EditorDialog(formName, parent, QStringLiteral("&Rendben"))
    , m_options(std::move(options))
{}

ListPrintDialog::~ListPrintDialog() = default;

// Finds the box by its object name in the body; the result is null when there is none, so callers
// check it.
QCheckBox* ListPrintDialog::box(const common::PrintOption& o) const
{
    return body()->findChild<QCheckBox*>(o.box);
}

// An unknown key or an option without a box counts as off.
bool ListPrintDialog::option(const QString& key) const
{
    for (const common::PrintOption& o : m_options) {
        if (o.key == key) {
            const QCheckBox* b = box(o);
            return b && b->isChecked();
        }
    }
    return false;
}

// The prefix selects one list's keys: "X" reads "X_dátum", "X_rácsozás" and "X_satírozás".
report::ListOptions ListPrintDialog::listOptions(const QString& prefix) const
{
    report::ListOptions o;
    o.date = option(prefix + QStringLiteral("_dátum"));
    o.gridLines = option(prefix + QStringLiteral("_rácsozás"));
    o.shading = option(prefix + QStringLiteral("_satírozás"));
    o.shade = common::listShadeColour();
    return o;
}

ListPrintDialog::ListLines ListPrintDialog::listLines()
{
    ListLines lines;
    dbWork([&] {
        const QSqlDatabase db = database(Database::Company);
        lines.first = common::CegBeallitasOlvas(db, QStringLiteral("Lista 1.sor"), QString());
        lines.second = common::CegBeallitasOlvas(db, QStringLiteral("Lista 2.sor"), QString());
    });
    return lines;
}

void ListPrintDialog::FormShow()
{
    for (const common::PrintOption& o : m_options) {
        if (QCheckBox* b = box(o)) {
            b->setChecked(common::readPrintOption(o));
        }
    }
    saveButton()->setFocus();
}

// A refusal by optionsAccepted leaves the stored settings untouched. Once accepted, they stay
// stored even if the preview returns false.
bool ListPrintDialog::Adatmentes()
{
    if (!optionsAccepted()) {
        return false;
    }
    for (const common::PrintOption& o : m_options) {
        if (const QCheckBox* b = box(o)) {
            common::writePrintOption(o, b->isChecked());
        }
    }
    return preview();
}

bool ListPrintDialog::preview()
{
    return TPreviewForm::Elonezet(buildReport(), this);
}
