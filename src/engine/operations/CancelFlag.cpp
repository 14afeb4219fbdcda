#include "engine/operations/MainMdl.h"

namespace MainMdl {
namespace {
// -1: stop the multi-file run before its next file.
int16_t g_cancelFlag = 0;
}

void SetCancelFlag(int16_t value) { g_cancelFlag = value; }
int16_t GetCancelFlag() { return g_cancelFlag; }

}
