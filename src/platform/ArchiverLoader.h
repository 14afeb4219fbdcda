#pragma once

#include <QString>

// Finding and loading the archiver libraries. Logical names as the program knows them ("Unlha32.dll",
// "UnZip32.dll", "Unrar.dll", "lz32.dll") map to our shared objects (unlha32.so, ...). The search path is each
// folder of BRSK_ARCHIVER_PATH, then <program folder>/../lib/brosskandelar/archivers/, then
// <program folder>/archivers/; system library folders are never searched.
namespace platform {

QString ArchiverFileName(const QString& logicalName);          // "UnZip32.dll" -> "unzip32.so"
QString FindArchiverDll(const QString& logicalName);           // full path of the found file, "" when none
bool DllHasFunction(const QString& logicalName, const char* entryPoint);

// One loaded library for the length of one operation; released when it goes out of scope.
class ArchiverLibrary {
public:
    explicit ArchiverLibrary(const QString& logicalName);
    ~ArchiverLibrary();
    ArchiverLibrary(const ArchiverLibrary&) = delete;
    ArchiverLibrary& operator=(const ArchiverLibrary&) = delete;

    bool isLoaded() const { return handle_ != nullptr; }
    void* symbol(const char* entryPoint) const;                  // nullptr when absent
    template <typename Fn> Fn resolve(const char* entryPoint) const
    {
        return reinterpret_cast<Fn>(symbol(entryPoint));
    }

private:
    void* handle_ = nullptr;
};

}
