/*
 * Stands in for the desktop service so that tests run without real file dialogs. Save, open and
 * folder dialogs all draw on one queue of answers, so a test must queue its paths in the order the
 * dialogs will appear. Each call is recorded before it is answered, and a cancelled dialog is
 * therefore listed too.
 */
#pragma once

#include "widgets/desktop.h"

#include <QList>
#include <QQueue>
#include <QStringList>

// Installs itself for its scope: answers save dialogs from its script (none left: cancel)
// and records every dialog's caption, start path and filter and every file handed on.
class ScriptedDesktop final : public platform::DesktopService
{
public:
    // Fields that a kind of dialog does not have stay empty: a folder dialog records neither
    // filter nor suffix.
    struct Dialog
    {
        QString caption;
        QString startPath;
        QString filter;
        QString defaultSuffix;
    };

    // The replaced service is put back on destruction, so nested instances must end in reverse
    // order.
    ScriptedDesktop() { m_previous = platform::setDesktopService(this); }
    ~ScriptedDesktop() override { platform::setDesktopService(m_previous); }

    void answerNext(const QString& path) { m_answers.enqueue(path); }
    const QList<Dialog>& dialogs() const { return m_dialogs; }
    const QList<QUrl>& opened() const { return m_opened; }

    QString saveFileName(QWidget*,
                         const QString& caption,
                         const QString& startPath,
                         const QString& filter,
                         const QString& defaultSuffix) override
    {
        m_dialogs.append({caption, startPath, filter, defaultSuffix});
        return m_answers.isEmpty() ? QString() : m_answers.dequeue();
    }
    QString openFileName(QWidget*, const QString& caption, const QString& startPath, const QString& filter) override
    {
        m_dialogs.append({caption, startPath, filter, {}});
        return m_answers.isEmpty() ? QString() : m_answers.dequeue();
    }
    QString existingDirectory(QWidget*, const QString& caption, const QString& startPath) override
    {
        m_dialogs.append({caption, startPath, {}, {}});
        return m_answers.isEmpty() ? QString() : m_answers.dequeue();
    }
    bool openUrl(const QUrl& url) override
    {
        // Nothing is launched; the caller is told that opening succeeded.
        m_opened.append(url);
        return true;
    }

private:
    platform::DesktopService* m_previous = nullptr;
    QQueue<QString> m_answers;
    QList<Dialog> m_dialogs;
    QList<QUrl> m_opened;
};
