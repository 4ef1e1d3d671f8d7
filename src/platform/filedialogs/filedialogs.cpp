/*
 * Keeps a plain pointer to the installed service and picks the fallback at each call, so a swap
 * takes effect at the next fileDialogs().
 */
#include "filedialogs.h"

namespace platform {

namespace {

class Cancelling final : public FileDialogService
{
public:
    QString saveFileName(const SaveFileRequest&) override { return {}; }
    bool openDocument(const QString&) override { return false; }
};

// Not owned: replacing it deletes nothing, so the installer keeps the object alive.
FileDialogService* g_current = nullptr;

} // namespace

FileDialogService& fileDialogs()
{
    static Cancelling cancelling;
    return g_current ? *g_current : cancelling;
}

FileDialogService* setFileDialogService(FileDialogService* next)
{
    FileDialogService* previous = g_current;
    g_current = next;
    return previous;
}

} // namespace platform
