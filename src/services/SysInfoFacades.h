#pragma once

#include <QString>
#include <cstdint>

// One-call routines over ClsSysInfo.
namespace ClassMdl {

QString GetWindowsVersionText();   // the distribution's name
QString GetIEVersionText();        // ""
int64_t GetFreeSpace(const QString& path);   // free megabytes of the volume holding path; -1 on any error
QString GetNowDateTimeText();      // "20260201063005"

}
