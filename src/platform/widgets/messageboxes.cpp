/*
 * Shows modal message boxes and turns the button pressed into an answer. Both methods build the
 * box on the stack, pass the text through boxText() and wait in exec(). The ArrowWhileShown object
 * declared first lives until the method returns, so the cursor is put back after the box has gone.
 */
#include "messageboxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace platform {
namespace {

// While a box is up the arrow shows; the caller's cursor returns afterwards.
class ArrowWhileShown
{
public:
    ArrowWhileShown()
        : m_had(QApplication::overrideCursor() != nullptr)
    {
        // Override cursors form a stack. m_had keeps push and pop paired, so the caller's own
        // entry is not removed.
        if (m_had) {
            QApplication::setOverrideCursor(Qt::ArrowCursor);
        }
    }
    ~ArrowWhileShown()
    {
        if (m_had) {
            QApplication::restoreOverrideCursor();
        }
    }

private:
    bool m_had;
};

QString boxText(QString text)
{
    // Texts are written with CR line breaks as the original's boxes took them.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Only lone CRs are left by now; replacing them first would turn each "\r\n" into two breaks.
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace

void MessageBoxes::show(Kind kind, const QString& caption, const QString& text)
{
    ArrowWhileShown arrow;
    QMessageBox box(QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(caption);
    box.setText(boxText(text));
    switch (kind) {
    case Kind::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Kind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    default:
        box.setIcon(QMessageBox::Information);
        break;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
}

MessageService::Answer MessageBoxes::ask(const QString& caption, const QString& text, Answer defaultAnswer)
{
    ArrowWhileShown arrow;
    QMessageBox box(QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(caption);
    box.setText(boxText(text));
    box.setIcon(QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // Set by hand, so the labels do not depend on Qt's translations being installed.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Igen"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Nem"));
    box.setDefaultButton(defaultAnswer == Answer::No ? QMessageBox::No : QMessageBox::Yes);
    // Escape gives No even when Yes is the default button.
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

} // namespace platform
