#pragma once

#include "common/printing.h"
#include "editordialog.h"
#include "report/listprint.h"
#include "report/report.h"

#include <QList>
#include <QString>

#include <utility>

class QCheckBox;

// The print dialog of a list: its check boxes come from an option table (the setting in
// the per-user section "Nyomtatás", the box's object name, the default), are ticked from
// the settings when the dialog shows and stored on OK; then the list the derived dialog
// builds goes to the preview, and the dialog closes once it was printed. A new list print
// is its .ui (the boxes), its table and buildReport():
//
//     TValamiNyomtForm::TValamiNyomtForm(Adatok a, QWidget* parent)
//         : ListPrintDialog(u"ValamiNyomtForm"_s, common::listPrintOptions(u"Valami"_s), parent)
//     {
//         m_ui->setupUi(body());
//         setWindowTitle(u"Valami lista nyomtatása"_s);
//         setHelpTopic(u"valami_nyomtatas.htm"_s);
//     }
//     report::Report TValamiNyomtForm::buildReport()
//     {
//         return ValamiListaNyomtatas(m_adatok, listOptions(u"Valami"_s));
//     }
//
// A register opens it with RegisterDialog::printList.
class ListPrintDialog : public EditorDialog
{
    Q_OBJECT
public:
    ~ListPrintDialog() override;

    // The state of an option's box.
    bool option(const QString& key) const;

protected:
    ListPrintDialog(const QString& formName, QList<common::PrintOption> options, QWidget* parent);

    // The three options every list has (date, grid lines, shading) under their prefix, with
    // the session's shading colour.
    report::ListOptions listOptions(const QString& prefix) const;
    // The company settings "Lista 1.sor" and "Lista 2.sor" (empty when missing).
    using ListLines = std::pair<QString, QString>;
    ListLines listLines();
    // Checks the options before anything is stored; false keeps the dialog open.
    virtual bool optionsAccepted() { return true; }
    // The list as the options stand.
    virtual report::Report buildReport() { return {}; }
    // Shows it (or them) in the preview; true when it was printed.
    virtual bool preview();

    void FormShow() override;
    bool Adatmentes() override;

private:
    QCheckBox* box(const common::PrintOption& o) const;
    QList<common::PrintOption> m_options;
};
