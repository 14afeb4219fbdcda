#pragma once

#include <QString>
#include <cstdint>

// Command and switch texts for the archiver libraries, built from the settings at each call (nothing cached,
// so a saved change acts at the next operation), and the few settings that steer archiver operations.
namespace ClassMdl {

QString GetUnlhaExtractCmd();
QString GetUnZipExtractCmd();
QString GetCabExtractCmd();
QString GetUnArjExtractCmd();
QString GetUnGcaExtractCmd();
QString GetBgaExtractCmd();
QString GetYz1ExtractCmd();
QString GetTarExtractCmd();

QString GetUnlhaListCmd();
QString GetUnZipListCmd();
QString GetUnArjListCmd();
QString GetCabListCmd();

int32_t GetListBufferSize();    // bytes of the list output buffer; 0 lets ClsArcCmd fall back to 256
int32_t GetLineCodeSetting();   // 0 CR LF, 1 as written, 2 CR (ZIP list files only)
int32_t GetDivDialogSetting();  // 1: join split sets without an owner window
int32_t GetArcDialogSetting();  // 1: RAR and ACE extraction without an owner window

}
