// A second process for the platform tests: what one program does while another does the
// same, or what a program that is killed halfway leaves behind.
#include "localinstance/localinstance.h"
#include "process/process.h"
#include "secrets/secrets.h"

#include <QCoreApplication>
#include <QTextStream>

#include <sys/prctl.h>
#include <sys/resource.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

// create-instance <base folder> <instance> <superuser> <password>
int createInstance(const QStringList& a)
{
    QString error;
    if (!platform::LocalInstance(a.value(0), a.value(1)).create(a.value(2), a.value(3), &error)) {
        QTextStream(stderr) << error << Qt::endl;
        return 1;
    }
    return 0;
}

// protect <key folder> <value> <threads>: says "ready", waits for a line on its input so
// that several processes begin together, then protects "<value>#<n>" on every thread at
// once and prints each stored value on a line of its own.
int protect(const QStringList& a)
{
    const QString folder = a.value(0);
    const QString value = a.value(1);
    const int threads = a.value(2).toInt();
    std::cout << "ready" << std::endl;
    std::string go;
    std::getline(std::cin, go);
    std::vector<QString> stored(static_cast<size_t>(threads));
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) {
        workers.emplace_back(
            [&, i] { stored[size_t(i)] = platform::protectSecret(value + u'#' + QString::number(i), folder); });
    }
    for (auto& w : workers) {
        w.join();
    }
    for (const QString& s : stored) {
        std::cout << s.toStdString() << '\n';
    }
    std::cout.flush();
    return 0;
}

// core-dumps: "<soft limit> <hard limit> <dumpable>" before and after disableCoreDumps(),
// with the soft limit first raised as far as it goes.
int coreDumps()
{
    const auto report = [] {
        rlimit l{};
        ::getrlimit(RLIMIT_CORE, &l);
        std::cout << (l.rlim_cur == RLIM_INFINITY ? -1 : qint64(l.rlim_cur)) << ' '
                  << (l.rlim_max == RLIM_INFINITY ? -1 : qint64(l.rlim_max)) << ' ' << ::prctl(PR_GET_DUMPABLE)
                  << std::endl;
    };
    rlimit l{};
    ::getrlimit(RLIMIT_CORE, &l);
    l.rlim_cur = l.rlim_max;
    ::setrlimit(RLIMIT_CORE, &l);
    report();
    const bool ok = platform::disableCoreDumps();
    report();
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);
    if (command == u"create-instance") {
        return createInstance(args.mid(1));
    }
    if (command == u"core-dumps") {
        return coreDumps();
    }
    if (command == u"protect") {
        return protect(args.mid(1));
    }
    QTextStream(stderr) << "unknown command: " << command << Qt::endl;
    return 2;
}
