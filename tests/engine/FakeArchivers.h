#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <dlfcn.h>

// Puts the fake archiver under the given library names in a private folder, points BRSK_ARCHIVER_PATH at it,
// and keeps the library loaded so that its recorded state outlives each operation's own load and release.
class FakeArchivers {
public:
    static QStringList AllNames()
    {
        return {"unlha32.so", "unzip32.so", "cab32.so", "bga32.so", "tar32.so", "unarj32j.so", "yz1.so",
                "ungca32.so", "zip32.so", "zip32j.so", "ish32.so", "unrar.so", "unace.so"};
    }

    explicit FakeArchivers(const QStringList& names = AllNames())
    {
        for (const QString& name : names)
            QFile::link(QStringLiteral(BRSK_ENGINE_FAKE), dir_.filePath(name));
        previous_ = qgetenv("BRSK_ARCHIVER_PATH");
        qputenv("BRSK_ARCHIVER_PATH", dir_.path().toUtf8());
        handle_ = dlopen(BRSK_ENGINE_FAKE, RTLD_NOW | RTLD_LOCAL);
        call<void (*)()>("FakeReset")();
        call<void (*)(int)>("FakeArchiveReset")(0);
    }
    ~FakeArchivers()
    {
        qputenv("BRSK_ARCHIVER_PATH", previous_);
        if (handle_)
            dlclose(handle_);
    }
    FakeArchivers(const FakeArchivers&) = delete;
    FakeArchivers& operator=(const FakeArchivers&) = delete;

    template <typename Fn> Fn call(const char* name) const { return reinterpret_cast<Fn>(dlsym(handle_, name)); }

    QString log() const { return QString::fromUtf8(call<const char* (*)()>("FakeLog")()); }
    QStringList logLines() const { return log().split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
    void reset() const { call<void (*)()>("FakeReset")(); }
    void setResult(int r) const { call<void (*)(int)>("FakeSetResult")(r); }
    void setReport(const QByteArray& r) const { call<void (*)(const char*)>("FakeSetReport")(r.constData()); }
    void setTarType(int t) const { call<void (*)(int)>("FakeSetTarType")(t); }
    intptr_t lastHwnd() const { return call<intptr_t (*)()>("FakeLastHwnd")(); }
    int owners() const { return call<int (*)()>("FakeOwners")(); }
    int callbackAnswer() const { return call<int (*)()>("FakeCallbackAnswer")(); }
    void archiveReset(int openResult = 0) const { call<void (*)(int)>("FakeArchiveReset")(openResult); }
    void archiveAdd(const char* name, uint32_t flags, uint32_t attributes, int testResult, int passwordResult = 0) const
    {
        call<void (*)(const char*, uint32_t, uint32_t, int, int)>("FakeArchiveAdd")(name, flags, attributes,
                                                                                   testResult, passwordResult);
    }
    int openArchives() const { return call<int (*)()>("FakeArchiveOpenCount")(); }
    QString folder() const { return dir_.path() + QLatin1Char('/'); }

private:
    QTemporaryDir dir_;
    QByteArray previous_;
    void* handle_ = nullptr;
};
