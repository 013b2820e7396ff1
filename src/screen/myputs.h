// The colour-code writer and the formatter through which every message reaches the console.
#pragma once

// Writes a NUL-terminated message text, turning each 0x03 and its code character into a text
// attribute and each TAB into five blanks. A `count` above 0 stops once more than `count` output
// units (1 a byte, 5 a TAB) have been written; 0 or less writes the whole text.
void MYPUTS(const char* string, int count);

// Formats like snprintf into one static 512-byte buffer and returns it; each call replaces the
// previous result, and a longer result is cut at 511 characters.
char* FORMAT(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
