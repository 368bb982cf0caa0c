// The C locale, for the few calls of the C library whose results depend on
// the locale: strtod and printf, whose decimal point is the locale's.  The
// program itself never leaves the C locale, but its parts are also used by
// code that may (its tests, a program embedding the reader).
#ifndef FITREPORT_C_LOCALE_H
#define FITREPORT_C_LOCALE_H

#include <locale.h>

// Switches the calling thread to the C locale and returns what
// leave_c_locale needs to switch it back.  Where no C locale object can be
// made (no memory), the thread keeps its locale.
locale_t enter_c_locale();
void leave_c_locale(locale_t previous);

#endif
