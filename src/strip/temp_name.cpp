// The temporary-name serial, which lasts for the whole run.
#include "strip/temp_name.h"

#include <cstdint>
#include <cstdio>

#include "strip/temp_name_testing.h"

namespace {

uint16_t SERIAL = 0;

}  // namespace

char* NEXT_TEMP_NAME(char* name) {
  SERIAL = SERIAL == UINT16_MAX ? 1 : static_cast<uint16_t>(SERIAL + 1);
  std::snprintf(name, TEMP_NAME_SIZE, "TMP%u.$$$", static_cast<unsigned>(SERIAL));
  return name;
}

void RESET_TEMP_NAME_SERIAL() {
  SERIAL = 0;
}
