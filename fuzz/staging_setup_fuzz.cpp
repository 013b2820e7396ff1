// The staging setup on arbitrary command lines and "TEMP" values: the staging directory is none
// (always so for "-", standard output, or a device or FIFO as the output), the third argument
// itself, or the "TEMP" value from its first byte that is not a blank.
#include <fuzzer/FuzzedDataProvider.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "strip/staging.h"

namespace {

[[noreturn]] void FAIL(const char* what) {
  std::fprintf(stderr, "staging setup: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  const int argc = provider.ConsumeIntegralInRange<int>(0, 6);
  std::vector<std::string> words;
  for (int i = 0; i < argc; ++i) words.push_back(provider.ConsumeRandomLengthString(40));
  const bool temp_defined = provider.ConsumeBool();
  const std::string temp = provider.ConsumeRemainingBytesAsString();
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const char* temp_value = temp_defined ? temp.c_str() : nullptr;

  const char* staged = STAGING_DIRECTORY(argc, argv.data(), temp_value);

  if (argc >= 3 && std::strcmp(argv[2], "-") == 0) {
    // Standard output has no destination file to copy a staged output back to.
    if (staged != nullptr) FAIL("staging for standard output");
    return 0;
  }
  struct stat output {};
  if (argc >= 3 && stat(argv[2], &output) == 0 && !S_ISREG(output.st_mode) &&
      !S_ISDIR(output.st_mode)) {
    // Nor has a device or a FIFO (a name such as /dev/null).
    if (staged != nullptr) FAIL("staging for a device or FIFO");
    return 0;
  }
  if (argc >= 4) {
    // The program never sets a locale, so this comparison folds ASCII letters only, as "NORAM"
    // is to be matched.
    const bool no_staging = strcasecmp(argv[3], "NORAM") == 0;
    if (staged != (no_staging ? nullptr : argv[3])) FAIL("not the third argument's choice");
    return 0;
  }
  if (temp_value == nullptr) {
    if (staged != nullptr) FAIL("staging without a third argument or TEMP");
    return 0;
  }
  const char* const end = temp_value + std::strlen(temp_value);
  if (staged == nullptr || staged < temp_value || staged > end) FAIL("not a suffix of TEMP");
  for (const char* skipped = temp_value; skipped < staged; ++skipped) {
    if (*skipped != ' ') FAIL("more than the leading blanks removed");
  }
  if (*staged == ' ') FAIL("a leading blank left");
  return 0;
}
