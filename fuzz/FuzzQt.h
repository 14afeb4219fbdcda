// The Qt side of a harness: an offscreen application, message boxes answered by a recorder, no archiver
// libraries unless given (so that only our own code reads the input), and a private folder for files the code
// wants by name.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

#include "platform/MessageBox.h"

// One-time allocations that libraries keep until exit and the leak checker reports then: without this every run
// ended with a "leak" and an empty crash file, so that a real finding could never show. (Each harness is one
// source file, so this is defined once.)
extern "C" __attribute__((used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

class FuzzQt {
public:
    static FuzzQt& Get()
    {
        static FuzzQt q;
        return q;
    }
    // Writes the input under name in the private folder and answers its path.
    QString Write(const QString& name, const uint8_t* data, size_t size) const
    {
        const QString path = dir_.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(reinterpret_cast<const char*>(data), qint64(size));
        return path;
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    // Empties the private folder between runs.
    void Clear() const
    {
        QDir d(dir_.path());
        for (const QString& n : d.entryList(QDir::Files | QDir::Hidden | QDir::System))
            d.remove(n);
    }

private:
    FuzzQt()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // A given BRSK_ARCHIVER_PATH is kept; it should name uninstrumented libraries, since libFuzzer does not
        // survive the unloading of an instrumented one.
        if (!qEnvironmentVariableIsSet("BRSK_ARCHIVER_PATH")) {
            QDir(dir_.path()).mkdir(QStringLiteral("noarchivers"));
            qputenv("BRSK_ARCHIVER_PATH", QFile::encodeName(dir_.filePath(QStringLiteral("noarchivers"))));
        }
        app_ = new QApplication(argc_, argv_);
        boxes_ = new platform::MessageBoxRecorder;
    }
    int argc_ = 1;
    char arg0_[5] = "fuzz";
    char* argv_[2] = {arg0_, nullptr};
    QTemporaryDir dir_;
    QApplication* app_ = nullptr;
    platform::MessageBoxRecorder* boxes_ = nullptr;
};
