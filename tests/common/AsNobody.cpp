#include "AsNobody.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <cstdlib>
#include <utility>
#include <unistd.h>

namespace AsNobody {
namespace {

constexpr int kNobody = 65534;   // nobody / nogroup
// Set in the child: a child that is still root must fail, never hand the case on again.
constexpr char kChildMark[] = "BRSK_CASE_AS_NOBODY";

}

bool IsRoot() { return ::geteuid() == 0; }

QString Unreachable()
{
    QStringList paths{QCoreApplication::applicationFilePath()};
    if (const QString libraries = qEnvironmentVariable("BRSK_ARCHIVER_PATH"); !libraries.isEmpty())
        paths << libraries;
    for (const QString& path : paths)
        for (QString p = QFileInfo(path).absoluteFilePath(); !p.isEmpty() && p != u"/"; p = QFileInfo(p).path())
            if (!(QFile::permissions(p) & QFileDevice::ExeOther))
                return p;
    return QString();
}

bool RunCase(QString* failure)
{
    if (qEnvironmentVariableIsSet(kChildMark)) {
        *failure = QStringLiteral("the unprivileged run is still root");
        return false;
    }
    // Below /tmp itself: the run's own private folders are closed to other users.
    QByteArray pattern("/tmp/brsk-nobody.XXXXXX");
    if (!::mkdtemp(pattern.data())) {
        *failure = QStringLiteral("no folder for the unprivileged run");
        return false;
    }
    const QString root = QString::fromLocal8Bit(pattern);
    const auto giveToNobody = [](const QString& path) {
        return ::chown(QFile::encodeName(path).constData(), kNobody, kNobody) == 0;
    };
    bool ready = giveToNobody(root);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const std::pair<const char*, const char*> folders[] = {
        {"HOME", "home"}, {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"}, {"XDG_CACHE_HOME", "cache"},
        {"XDG_RUNTIME_DIR", "runtime"}, {"TMPDIR", "tmp"}};
    for (const auto& [variable, name] : folders) {
        const QString path = root + u'/' + QLatin1String(name);
        ready = ready && QDir().mkpath(path) && giveToNobody(path);
        env.insert(QLatin1String(variable), path);
    }
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!ready) {
        QDir(root).removeRecursively();
        *failure = QStringLiteral("the unprivileged run's folders could not be made");
        return false;
    }

    env.insert(QLatin1String(kChildMark), QStringLiteral("1"));

    QString testCase = QString::fromLatin1(QTest::currentTestFunction());
    if (const char* tag = QTest::currentDataTag(); tag && *tag)
        testCase += u':' + QString::fromLocal8Bit(tag);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(root);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    const QString id = QString::number(kNobody);
    child.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id,
                                            QStringLiteral("--clear-groups"), QStringLiteral("--"),
                                            QCoreApplication::applicationFilePath(), testCase});
    const bool finished = child.waitForFinished(300000);
    const bool passed = finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    if (!finished) {
        child.kill();
        child.waitForFinished(5000);
    }
    if (!passed)
        *failure = QStringLiteral("%1 failed as nobody (%2)").arg(testCase,
                                                                  finished ? QString::number(child.exitCode())
                                                                           : child.errorString());
    QDir(root).removeRecursively();
    return passed;
}

}
