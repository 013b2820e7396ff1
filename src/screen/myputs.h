// The colour-code writer and the formatter through which every message reaches the console.
#pragma once

// Writes a NUL-terminated message text, turning each 0x03 and its code character into a text
// attribute and each TAB into five blanks. A `count` above 0 stops once more than `count` output
// units (1 a byte, 5 a TAB) have been written; 0 or less writes the whole text.
void MYPUTS(const char* string, int count);

// Writes the message text `line`, whose one conversion is a "%s", as MYPUTS(FORMAT(line, name), 0)
// would, except that `name` is shown for what it spells (SHOWN_NAME): no byte of it is taken for a
// colour code, a TAB or a control, and a name too long for the rest of its row is shortened to end
// before the row's last column, so that it never wraps into the next row.
void MYPUTS_NAME(const char* line, const char* name);

// Formats like snprintf into one static 512-byte buffer and returns it; each call replaces the
// previous result, and a longer result is cut at 511 characters.
char* FORMAT(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
