#pragma once

#include "abevelonezetsorok.h"
#include "listprintdialog.h"

#include <memory>

namespace Ui {
class TAbevElonezetNyomtForm;
}

// "Összesített ÁFA analitika": the three options, then the lines of the analytics window's
// view in the shared preview. It closes once the preview printed.
class TAbevElonezetNyomtForm : public ListPrintDialog
{
    Q_OBJECT
public:
    // The window's lines in its view and order, and its header caption.
    TAbevElonezetNyomtForm(QList<taxreturns::AbevSor> sorok, QString felirat, QWidget* parent = nullptr);
    ~TAbevElonezetNyomtForm() override;

    static const QString FormNev;

protected:
    report::Report buildReport() override;

private:
    std::unique_ptr<Ui::TAbevElonezetNyomtForm> m_ui;
    QList<taxreturns::AbevSor> m_sorok;
    QString m_felirat;
};
