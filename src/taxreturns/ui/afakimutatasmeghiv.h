#pragma once

#include "abevidoszakrules.h"

#include <QString>

#include <functional>

class QWidget;

// The main window's VAT and A60 launcher: the period dialog, the questions about titles
// without a return line and (VAT only) settlements without an invoice, and then the return
// window.

// The VAT analytics window registers how it opens on a chosen period; until one is
// registered the launcher ends after its questions. Its "Bevallás" hands the return over
// through AbevFeladasBevallas (abevfeladas.h).
using AbevElonezetMegnyito = std::function<void(QWidget* parent, const taxreturns::AbevIdoszak& idoszak)>;
void setAbevElonezetMegnyito(AbevElonezetMegnyito f);
const AbevElonezetMegnyito& abevElonezetMegnyito();

// AFAKimutatasMeghiv with "ÁFA" or "A60"; the caller has checked the right
// "AFAANALITIKA_BELEP".
void AFAKimutatasMeghiv(QWidget* parent, const QString& mode);

// The main window's "ÁFA analitika" and "A60-as összesítő nyilatkozat".
void registerAfaKimutatas();
