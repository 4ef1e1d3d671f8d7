#pragma once

#include "basedialog.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace Ui {
class TNevjegyForm;
}

// The about box; the administrator changes this computer's data source here.
class TNevjegyForm : public BaseDialog
{
    Q_OBJECT
public:
    explicit TNevjegyForm(QWidget* parent = nullptr);
    ~TNevjegyForm() override;

    // The program's command line (the running program's by default).
    QStringList Arguments;
    // Ends the program after a saved change.
    std::function<void(int)> endProgram;

    void CsatlakozasInfoClick();
    void ButtonSaveClick();
    void ButtonCancelClick();

protected:
    void FormShow() override;

private:
    void AdatForrasButtonsRefresh(bool editing);

    std::unique_ptr<Ui::TNevjegyForm> m_ui;
};
