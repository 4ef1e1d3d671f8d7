#pragma once

#include "abevelonezetsorok.h"
#include "afaanalnyomtrules.h"
#include "listprintdialog.h"

#include <memory>

namespace Ui {
class TAfaanalNyomtForm;
}

// "Részletes ÁFA analitika": the order of the items, the options and the output. On the
// screen it shows the report in the shared preview and closes once that printed; into a
// spreadsheet it writes the file, opens it and stays open.
class TAfaanalNyomtForm : public ListPrintDialog
{
    Q_OBJECT
public:
    // The analytics window's lines in its view and order, and its header caption.
    TAfaanalNyomtForm(QList<taxreturns::AbevSor> sorok, QString felirat, QWidget* parent = nullptr);
    ~TAfaanalNyomtForm() override;

    static const QString FormNev;

Q_SIGNALS:
    // The spreadsheet was written: the analytics window goes back to its first line.
    void excelMentve();

protected:
    void FormShow() override;
    bool Adatmentes() override;
    bool preview() override;
    report::Report buildReport() override;

private:
    // The lines with their items in the chosen order; nullopt after a shown error.
    std::optional<QList<taxreturns::ReszletesSor>> reszletek();
    void excelbeMentes(const QList<taxreturns::ReszletesSor>& sorok);

    std::unique_ptr<Ui::TAfaanalNyomtForm> m_ui;
    QList<taxreturns::AbevSor> m_sorok;
    QString m_felirat;
    QList<taxreturns::ReszletesSor> m_reszletek;
};
