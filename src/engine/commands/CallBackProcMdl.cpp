#include "engine/commands/CallBackProcMdl.h"

#include "engine/operations/ExtractRunner.h"
#include "engine/commands/ProgbarMdl.h"
#include "engine/commands/ProgressWindow.h"
#include "platform/ArchiverLoader.h"
#include "platform/LibraryFieldText.h"

#include <QByteArray>
#include <QCoreApplication>

#include <algorithm>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <string>

namespace CallBackProcMdl {
namespace {

int16_t g_abortFlag = 0;
int16_t g_aceAbortFlag = 0;
int32_t g_callbackFileType = 0;
int64_t g_rarBytesDone = 0;

struct OwnerLibrary {
    const char* dll;
    const char* prefix;
};

// Owner number -> library whose SetOwnerWindowEx/KillOwnerWindowEx pair registers the callback.
const std::map<int32_t, OwnerLibrary> kOwners = {
    {1, {"Unlha32.dll", "Unlha"}}, {2, {"UnZip32.dll", "UnZip"}}, {3, {"Cab32.dll", "Cab"}},
    {4, {"Bga32.dll", "Bga"}},     {5, {"Tar32.dll", "Tar"}},     {6, {"UnArj32j.dll", "Unarj"}},
    {7, {"Yz1.dll", "Yz1"}},       {8, {"Ish32.dll", "Ish"}},
};

// The window and entry the prompt last asked for. The libraries ask for the same entry again only when the answer
// did not open it, so the next prompt says that the password was wrong. A registration starts afresh.
struct LastAsked {
    intptr_t hWnd = 0;
    std::string entry;
    bool valid = false;
};
LastAsked g_lastAsked;

// Libraries kept loaded while a registration lasts: unloading one would drop its registration with it.
std::map<std::pair<intptr_t, int32_t>, std::unique_ptr<platform::ArchiverLibrary>> g_registered;

void yield() { QCoreApplication::processEvents(); }

}

int16_t ArchiverCallback(intptr_t, uint32_t, uint32_t nState, ArcExtractInfo* info)
{
    // Nothing may be thrown back into the library: any failure is dropped and the next step runs.
    try {
        switch (nState) {
        case ARC_STATE_BEGIN:
            if (info) {
                SetProgressLabel(7, FieldText(info->SourceName));
                ProgbarMdl::SetProgressRange(ProgbarMdl::hProgressBar, 0, static_cast<int64_t>(info->FileSize));
            }
            break;
        case ARC_STATE_WRITING:
            if (info) {
                SetProgressLabel(9, QString::number(info->BytesWritten));
                ProgbarMdl::SetProgressPos(ProgbarMdl::hProgressBar, static_cast<int64_t>(info->BytesWritten));
            }
            break;
        case ARC_STATE_END:
            SetProgressLabel(7, QString());
            SetProgressLabel(9, QString());
            ProgbarMdl::SetProgressPos(ProgbarMdl::hProgressBar, 0);
            break;
        default:
            break;
        }
    } catch (const std::exception&) {
    }
    try {
        yield();
    } catch (const std::exception&) {
    }

    // ZIP and TAR libraries read a non-zero answer as "stop", the others a zero answer.
    const bool stopMeansTrue = g_callbackFileType == 2 || g_callbackFileType == 11;
    const int16_t goOn = stopMeansTrue ? 0 : -1;
    const int16_t stop = stopMeansTrue ? -1 : 0;
    if (g_abortFlag != -1)
        return goOn;
    try {
        for (int16_t i = 5; i <= 9; ++i)
            SetProgressLabel(i, QString());
        ProgbarMdl::SetProgressPos(ProgbarMdl::hProgressBar, 0);
    } catch (const std::exception&) {
    }
    g_abortFlag = 0;
    return stop;
}

int RarProcessDataCallback(unsigned char*, int32_t size)
{
    if (size > 0)
        g_rarBytesDone += size;
    yield();
    ProgbarMdl::SetProgressPos(ProgbarMdl::hProgressBar, g_rarBytesDone);
    return -1;
}

int AceProcessDataCallback(unsigned char*, int32_t)
{
    yield();
    return g_aceAbortFlag == -1 ? 0 : -1;
}

void SetProgressLabel(int16_t index, const QString& text)
{
    if (index < 0 || index > 9)
        return;
    ProgressWindow::Current().SetLabel(index, text);
}

int PasswordPrompt(intptr_t hWnd, const char* entry, char* buf, uint32_t bufSize)
{
    // Nothing may be thrown back into the library: a failure counts as a cancel.
    try {
        const std::string name = entry ? entry : "";
        const bool again = g_lastAsked.valid && g_lastAsked.hWnd == hWnd && g_lastAsked.entry == name;
        g_lastAsked = {hWnd, name, true};
        const QByteArray typed = ClassMdl::AskArchivePassword(again).toUtf8();
        if (typed.isEmpty() || !buf || bufSize == 0) {
            g_lastAsked.valid = false;   // a cancel ends the asking; nothing was wrong
            return 0;
        }
        const size_t n = std::min<size_t>(size_t(typed.size()), bufSize - 1);
        std::memcpy(buf, typed.constData(), n);
        buf[n] = '\0';
        return 1;
    } catch (const std::exception&) {
        return 0;
    }
}

namespace {

// Registers the password prompt, and the progress callback when `withProgress`, with the library of ownerNumber
// for hWnd. A library without the password entry point still takes the progress callback.
int32_t Register(intptr_t hWnd, int32_t ownerNumber, bool withProgress)
{
    g_lastAsked.valid = false;
    const auto it = kOwners.find(ownerNumber);
    if (it == kOwners.end())
        return 0;
    auto lib = std::make_unique<platform::ArchiverLibrary>(QLatin1String(it->second.dll));
    const auto entry = [&](const char* name) { return std::string(it->second.prefix) + name; };
    int32_t result = 1;
    if (withProgress) {
        const auto fn = lib->resolve<ArcSetOwnerWindowExFn>(entry("SetOwnerWindowEx").c_str());
        if (!fn)
            return 0;
        result = fn(hWnd, &ArchiverCallback);
    }
    const auto prompt = lib->resolve<ArcSetPasswordProcExFn>(entry("SetPasswordProcEx").c_str());
    if (prompt)
        prompt(hWnd, &PasswordPrompt);
    else if (!withProgress)
        return 0;
    g_registered[{hWnd, ownerNumber}] = std::move(lib);
    return result;
}

}

int32_t SetDllOwnerWindow(intptr_t hWnd, int32_t ownerNumber) { return Register(hWnd, ownerNumber, true); }

int32_t SetDllPasswordPrompt(intptr_t hWnd, int32_t ownerNumber) { return Register(hWnd, ownerNumber, false); }

int32_t KillDllOwnerWindow(intptr_t hWnd, int32_t ownerNumber)
{
    g_lastAsked.valid = false;
    const auto it = kOwners.find(ownerNumber);
    if (it == kOwners.end())
        return 0;
    // Release through the library object held since the registration (or a fresh load when there was none).
    const auto held = g_registered.find({hWnd, ownerNumber});
    std::unique_ptr<platform::ArchiverLibrary> lib;
    if (held != g_registered.end()) {
        lib = std::move(held->second);
        g_registered.erase(held);
    } else {
        lib = std::make_unique<platform::ArchiverLibrary>(QLatin1String(it->second.dll));
    }
    const std::string name = std::string(it->second.prefix) + "KillOwnerWindowEx";
    const auto fn = lib->resolve<ArcKillOwnerWindowExFn>(name.c_str());
    return fn ? fn(hWnd) : 0;
}

int16_t SetAbortFlag(int16_t value) { return g_abortFlag = value; }
int16_t GetAbortFlag() { return g_abortFlag; }
void SetAceAbortFlag(int16_t value) { g_aceAbortFlag = value; }
int16_t GetAceAbortFlag() { return g_aceAbortFlag; }
void SetCallbackFileType(int32_t value) { g_callbackFileType = value; }
int32_t GetCallbackFileType() { return g_callbackFileType; }
void ResetRarBytesDone() { g_rarBytesDone = 0; }
int64_t GetRarBytesDone() { return g_rarBytesDone; }

}
