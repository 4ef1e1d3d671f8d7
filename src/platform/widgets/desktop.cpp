/*
 * Gives the program one replaceable object for file dialogs and for opening addresses. desktop()
 * returns the installed service, or the Qt-backed one while g_current is null, and
 * setDesktopService() swaps that pointer. The pointer is neither locked nor owned, so an installed
 * service must outlive its use here.
 */
#include "desktop.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>

namespace platform {

namespace {

class RealDesktop final : public DesktopService
{
public:
    QString saveFileName(QWidget* parent,
                         const QString& caption,
                         const QString& startPath,
                         const QString& filter,
                         const QString& defaultSuffix) override
    {
        QFileDialog dialog(parent, caption, startPath, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(defaultSuffix);
        // An existing folder as the start path is left as the constructor took it. Any other path
        // is split, so "/tmp/a.xlsx" opens "/tmp" with "a.xlsx" already filled in.
        const QFileInfo start(startPath);
        if (!start.isDir()) {
            dialog.setDirectory(start.absolutePath());
            dialog.selectFile(start.fileName());
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return {};
        }
        return dialog.selectedFiles().constFirst();
    }

    QString
    openFileName(QWidget* parent, const QString& caption, const QString& startPath, const QString& filter) override
    {
        return QFileDialog::getOpenFileName(parent, caption, startPath, filter);
    }

    QString existingDirectory(QWidget* parent, const QString& caption, const QString& startPath) override
    {
        return QFileDialog::getExistingDirectory(parent, caption, startPath);
    }

    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

RealDesktop g_real;
DesktopService* g_current = nullptr;

} // namespace

DesktopService& desktop()
{
    return g_current ? *g_current : g_real;
}

DesktopService* setDesktopService(DesktopService* next)
{
    // Null here means the built-in service was in force, so handing the returned pointer back
    // later restores the former state in either case.
    DesktopService* previous = g_current;
    g_current = next;
    return previous;
}

} // namespace platform
