#pragma once

#include "ArchiverCommon.h"

#include <QString>
#include <cstdint>

// Progress callbacks handed to the archiver libraries, their registration per library, the progress label
// setter and the program-wide abort flags (16-bit, -1 = requested).
namespace CallBackProcMdl {

// Common-interface progress callback; every call is taken as an extraction notification.
int16_t ArchiverCallback(intptr_t hWnd, uint32_t uMsg, uint32_t nState, ArcExtractInfo* info);
// RAR data callback: counts the bytes, lets events run, always answers "go on" (-1).
int RarProcessDataCallback(unsigned char* address, int32_t size);
// Handed to the ACE library for its extraction: lets window events run, and stops the entry in hand once the
// abort question asked to stop everything (AceAbortFlag -1, left for the extraction loop to clear).
int AceProcessDataCallback(unsigned char* address, int32_t size);
// Password prompt of the common-interface libraries: the archive password dialog; 0 when it was cancelled.
int PasswordPrompt(intptr_t hWnd, const char* entry, char* buf, uint32_t bufSize);

void SetProgressLabel(int16_t index, const QString& text);

// Owner numbers: 1 Unlha32, 2 UnZip32, 3 Cab32, 4 Bga32, 5 Tar32, 6 UnArj32j, 7 Yz1, 8 Ish32; others do nothing.
// The library stays loaded from the registration to its release, so that the registration lives as long.
// The registration also hands the library the password prompt, when the library takes one.
int32_t SetDllOwnerWindow(intptr_t hWnd, int32_t ownerNumber);
// The password prompt alone (no progress), released with KillDllOwnerWindow.
int32_t SetDllPasswordPrompt(intptr_t hWnd, int32_t ownerNumber);
int32_t KillDllOwnerWindow(intptr_t hWnd, int32_t ownerNumber);

int16_t SetAbortFlag(int16_t value);
int16_t GetAbortFlag();
void SetAceAbortFlag(int16_t value);
int16_t GetAceAbortFlag();
void SetCallbackFileType(int32_t value);
int32_t GetCallbackFileType();

// Bytes of the RAR entry in hand reported so far (64-bit: entries of 2 GB and more count true).
void ResetRarBytesDone();
int64_t GetRarBytesDone();

}
