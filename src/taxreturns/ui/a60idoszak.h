#pragma once

#include "abevidoszak.h"

// "A60-as összesítő nyilatkozat": the period of the A60 statement. The VAT return's period
// dialog with the years 2021 to 2026, the four frequencies of the statement ("Negyedéves"
// when none is stored), no carry-over and no special cases, and its keys "A60 bevallás ...".
class Ta60idoszakForm : public TAbevIdoszakForm
{
    Q_OBJECT
public:
    explicit Ta60idoszakForm(QWidget* parent = nullptr);
};
