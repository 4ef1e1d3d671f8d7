/*
 * Shows a modal save dialog built from the request and opens local documents through the desktop,
 * keeping no state between calls.
 */
#include "filedialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QUrl>

namespace platform {

QString QtFileDialogs::saveFileName(const SaveFileRequest& request)
{
    QFileDialog dialog(QApplication::activeWindow(), request.caption, request.folder, request.filters.join(u";;"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // Qt's option is the negative one, hence the inversion.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return QDir::cleanPath(dialog.selectedFiles().first());
}

bool QtFileDialogs::openDocument(const QString& path)
{
    // fromLocalFile() keeps a drive letter or a # in the path from being read as URL syntax.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace platform
