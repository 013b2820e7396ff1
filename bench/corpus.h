// The benchmark inputs, made the same on every run: a bulletin-board-style corpus and the two
// worst cases for the stripper.
#pragma once

#include <cstddef>
#include <vector>

// Which input to make.
enum class INPUT_KIND {
  CORPUS,  // lines of words about 70 bytes long, a colour code about every 12 bytes, half the
           // lines ending in CR LF and half in LF, a stray control byte now and then
  ALL_01,  // every byte 0x01: every byte is dropped on its own
  ALL_03,  // every byte 0x03: every byte starts a colour code or is one's code character
};

// The name the input goes by on the command line and in reports: corpus, all01, all03.
const char* INPUT_NAME(INPUT_KIND kind);

// The input of `kind` for a name from INPUT_NAME; false when the name is none of them.
bool INPUT_KIND_NAMED(const char* name, INPUT_KIND& kind);

// The first `size` bytes of the input of `kind`; the same bytes on every run and machine.
std::vector<unsigned char> MAKE_INPUT(INPUT_KIND kind, std::size_t size);
